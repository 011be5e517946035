#pragma once
// The UI controls: images, text labels, buttons, toggles and group faders, plus the walk in
// drawing order that the renderer, the hit test and the tree dump share.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/event.h"
#include "platform/input.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

// Something drawn in a view's rectangle: the base of Image and Text.
class Graphic : public Component {
  public:
    Color color() const { return color_; }
    void setColor(Color c);
    // Whether a press on its rectangle hits this view.
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool value) { raycastTarget_ = value; }
    // Bumped on every visible change, so a renderer can keep caches (glyph runs) until it moves.
    std::uint32_t revision() const { return revision_; }

  protected:
    Graphic(Color c, bool raycast) : color_(c), raycastTarget_(raycast) {}
    void changed();

  private:
    Color color_;
    bool raycastTarget_;
    std::uint32_t revision_ = 0;
};

enum class ImageShape { Rectangle, RoundedRectangle, Circle, Ring };

class Image : public Graphic {
  public:
    explicit Image(Color c = {}) : Graphic(c, true) {}
    void emitDraw(DrawEmitter& out) const override;

    // A name under assets/images/ without extension ("coin"); empty draws the plain shape.
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name);
    ImageShape shape() const { return shape_; }
    void setShape(ImageShape s);
    float cornerRadius() const { return cornerRadius_; }  // rounded rectangle, local units
    void setCornerRadius(float r);
    float ringThickness() const { return ringThickness_; }  // ring, local units
    void setRingThickness(float t);
    // Radial fill from the top, clockwise: 1 draws all of it, 0.25 the top-right quarter.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);
    // Draw a rectangle shape as the largest square centred in the view's rectangle, so a
    // stretched cell still shows a square tile.
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool value);

  private:
    std::string sprite_;
    ImageShape shape_ = ImageShape::Rectangle;
    float cornerRadius_ = 0.0f;
    float ringThickness_ = 10.0f;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A label. UTF-8; "\n" breaks lines and "<sprite=N>" draws inline icon N (0: the coin).
class Text : public Graphic {
  public:
    explicit Text(std::string text = {}, Color c = {})
        : Graphic(c, false), text_(std::move(text)) {}
    void emitDraw(DrawEmitter& out) const override;

    const std::string& text() const { return text_; }
    void setText(std::string value);
    const std::string& font() const { return font_; }  // "display" or "text"
    void setFont(std::string name);
    float fontSize() const { return fontSize_; }  // local units
    void setFontSize(float size);
    bool bold() const { return bold_; }
    void setBold(bool value);
    HAlign horizontalAlignment() const { return hAlign_; }
    void setHorizontalAlignment(HAlign a);
    VAlign verticalAlignment() const { return vAlign_; }
    void setVerticalAlignment(VAlign a);
    // Wrap at the rectangle's width; without it only "\n" breaks lines.
    bool wrap() const { return wrap_; }
    void setWrap(bool value);

  private:
    std::string text_;
    std::string font_ = "text";
    float fontSize_ = 48.0f;
    bool bold_ = false;
    HAlign hAlign_ = HAlign::Center;
    VAlign vAlign_ = VAlign::Middle;
    bool wrap_ = false;
};

// Opacity and input switch of a view and its subtree. Opacities multiply down the tree; one
// non-interactable fader makes its whole subtree non-interactable; blocksInput false makes the
// subtree invisible to hits. A disabled fader has no effect.
class GroupFader : public Component {
  public:
    explicit GroupFader(float alpha = 1.0f, bool interactable = true, bool blocksInput = true)
        : alpha_(alpha), interactable_(interactable), blocksInput_(blocksInput) {}

    float alpha() const { return alpha_; }
    void setAlpha(float value);
    bool interactable() const { return interactable_; }
    void setInteractable(bool value);
    bool blocksInput() const { return blocksInput_; }
    void setBlocksInput(bool value);

  private:
    float alpha_;
    bool interactable_;
    bool blocksInput_;
};

// Effective state of a view after every group fader from it up to its root.
float effectiveOpacity(const View& view);
bool effectiveInteractable(const View& view);
bool effectiveBlocksInput(const View& view);

// A control that can be switched off: base of Button and Toggle.
class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
  public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool value);
    // Interactable, active, enabled and allowed by every group fader above.
    bool isInteractable() const;
    // Held down by the pointer (and the pointer over it): the renderer's press feedback.
    bool pressed() const { return held_ && hovered_ && isInteractable(); }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    Selectable() = default;
    void onDisable() override;

  private:
    bool interactable_ = true;
    bool held_ = false;
    bool hovered_ = false;
};

class Button : public Selectable, public PointerClickHandler {
  public:
    Button() = default;
    Event<> onClick;
    void OnPointerClick(PointerEventData& data) override;
};

class Toggle : public Selectable, public PointerClickHandler {
  public:
    explicit Toggle(bool isOn = false) : isOn_(isOn) {}

    bool isOn() const { return isOn_; }
    void setIsOn(bool value);               // notifies onValueChanged when it changes
    void setIsOnWithoutNotify(bool value);  // only the look
    Event<bool> onValueChanged;

    // Views shown only while on / only while off (either may be null).
    void setOnLook(View* view);
    void setOffLook(View* view);
    // Whether a click flips it; toggles driven only by code (the wheel's letters) say no.
    bool toggleOnClick() const { return toggleOnClick_; }
    void setToggleOnClick(bool value) { toggleOnClick_ = value; }

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void awake() override { applyLook(); }

  private:
    void applyLook();
    bool isOn_;
    bool toggleOnClick_ = true;
    ViewHandle onLook_;
    ViewHandle offLook_;
};

// Children of this view are drawn and hit only inside its rectangle (a scroll view's viewport).
class RectMask : public Component {};

// Marks a subtree that changes seldom (a chapter card with its buttons): a renderer may draw it
// once into a texture and composite that while nothing inside it changes, however it moves.
// Anything inside changing (a text, a colour, a child added, a tween on a child) redraws it.
// A moving layer sits on whole pixels, so its texture moves with it as it is; one built `still`
// (a bar that stays put) keeps its place to the fraction of a pixel and looks exactly as drawn
// directly; while it slides its texture moves to the nearest whole pixel, and it is drawn again
// where it stops.
class CachedLayer : public Component {
  public:
    CachedLayer() = default;
    explicit CachedLayer(bool still) : still_(still) {}
    bool still() const { return still_; }

  private:
    bool still_ = false;
};

// The view's own images reach past the canvas to the window's edges (a background, a
// dimmer, a full-screen overlay), on a tall phone, a tablet or a landscape window alike.
// Only the drawing grows, along the axes asked for: the layout, its children and hits keep
// the canvas.
class WindowFill : public Component {
  public:
    explicit WindowFill(bool horizontal = true, bool vertical = true)
        : horizontal_(horizontal), vertical_(vertical) {}
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }

  private:
    bool horizontal_;
    bool vertical_;
};

// One step of the walk in drawing order.
struct DrawVisit {
    View* view;
    Mat4 world;         // the view's world matrix
    float opacity;      // after every group fader above
    bool interactable;  // every group fader above allows interaction
    bool blocksInput;   // every group fader above lets hits through to it
    int depth;          // 0 for a root
    // The world matrix as drawn: a held control and its subtree shrink slightly about its
    // pivot. Hits keep using `world`, so the press does not slip off the shrunken edge.
    Mat4 drawn{1.0f};
    // Colour multiplier as drawn: a held control and its subtree darken a little.
    float shade = 1.0f;
};

// How much a held button (or a toggle that flips on click) shrinks and darkens while pressed.
constexpr float kPressedScale = 0.92f;
constexpr float kPressedShade = 0.82f;
// kPressedScale while the view carries a control that is pressed, else 1.
float pressScale(const View& view);

// Every active view that is not on its way out: roots by sort order, each view before its
// children, children in tree order (later ones draw on top).
void visitDrawOrder(const Runtime& runtime, const std::function<void(const DrawVisit&)>& visit);

// Whether the world point (x, y) seen along the camera's axis falls inside the view rectangle
// under this world matrix. A view seen edge-on or scaled to nothing is never hit.
bool hitsRect(const Mat4& world, const Rect& localRect, Vec2 worldXY);
// The point of the view's plane under the world point (x, y), in the view's local units; false
// when the view is seen edge-on or scaled to nothing.
bool worldPointToLocal(const Mat4& world, Vec2 worldXY, Vec2& local);

// Whether every RectMask above the view lets the world point through (hits are clipped as the
// drawing is).
bool insideMasks(const View& view, Vec2 worldXY);

// The topmost raycast target (an active, enabled Image or Text with raycastTarget under faders
// that block input) at the world point, or null.
View* raycast(const Runtime& runtime, Vec2 worldXY);

}  // namespace lp
