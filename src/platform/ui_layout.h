#pragma once
// Layout: text measuring, size fitters and the vertical and grid layouts of the level select.
// Nothing here runs per frame. A layout is rebuilt when its component is switched on or starts,
// or when a size fitter is switched on (so that builders can switch a fitter off, clone many
// children and switch it on again to lay them out once); rebuildLayout() does it on demand.

#include "platform/types.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace lp {

// Measures text as the renderer will draw it. The desktop backend puts one backed by its fonts
// into its runtime's services; without one, fitters estimate from the font size.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Size of the text in local units; maxWidth > 0 wraps at that width.
    virtual Vec2 measure(const Text& text, float maxWidth) const = 0;
};

class EstimatingTextMeasurer : public TextMeasurer {
  public:
    Vec2 measure(const Text& text, float maxWidth) const override;
};

// The measurer of this runtime's services, or the estimate when it has none.
const TextMeasurer& textMeasurerOf(const Runtime& runtime);

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
  public:
    Padding padding() const { return padding_; }
    void setPadding(Padding p) { padding_ = p; }
    // Horizontal placement of the children (or of the grid's block) inside the padding.
    HAlign childAlignment() const { return align_; }
    void setChildAlignment(HAlign a) { align_ = a; }
    // Grow or shrink this view's height to its content.
    bool resizeToFit() const { return resizeToFit_; }
    void setResizeToFit(bool value) { resizeToFit_ = value; }

    // Size the content needs, padding included.
    virtual Vec2 preferredSize() const = 0;
    // Positions the active children (and resizes this view when resizeToFit).
    virtual void arrange() = 0;

  protected:
    LayoutGroup() = default;
    void onEnable() override;
    void start() override;
    float alignedX(const Rect& r, float width, float pivotX) const;

  private:
    Padding padding_;
    HAlign align_ = HAlign::Center;
    bool resizeToFit_ = false;
};

// Children stacked from the top, in tree order.
class VerticalLayout : public LayoutGroup {
  public:
    float spacing() const { return spacing_; }
    void setSpacing(float s) { spacing_ = s; }

    Vec2 preferredSize() const override;
    void arrange() override;

  private:
    float spacing_ = 0;
};

// Children in rows of equal cells, left to right then top to bottom; each child gets the cell's
// size. columns <= 0: as many as fit in the width.
class GridLayout : public LayoutGroup {
  public:
    Vec2 cellSize() const { return cell_; }
    void setCellSize(Vec2 s) { cell_ = s; }
    Vec2 spacing() const { return spacing_; }
    void setSpacing(Vec2 s) { spacing_ = s; }
    int columns() const { return columns_; }
    void setColumns(int c) { columns_ = c; }
    int columnCount() const;  // the columns actually used

    Vec2 preferredSize() const override;
    void arrange() override;

  private:
    Vec2 cell_{100, 100};
    Vec2 spacing_{0, 0};
    int columns_ = 0;
};

enum class FitMode { Unconstrained, PreferredSize };

// Resizes its view to the preferred size of its layout, or else of its text.
class SizeFitter : public Component {
  public:
    explicit SizeFitter(FitMode horizontal = FitMode::Unconstrained,
                        FitMode vertical = FitMode::PreferredSize)
        : horizontal_(horizontal), vertical_(vertical) {}

    // Fits this view alone (its children as they are now).
    void fit();

  protected:
    void onEnable() override;
    void start() override;

  private:
    FitMode horizontal_;
    FitMode vertical_;
};

// Lays out the view's active subtree bottom-up: every enabled layout arranges its children and
// every enabled size fitter fits, children before their parents.
void rebuildLayout(View& view);

}  // namespace lp
