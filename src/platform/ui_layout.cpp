/*
 * Estimates text sizes, places children in stacks or grids, and resizes views to their content.
 * rebuildLayout() drives the work: it goes down the active subtree, finishes the children first,
 * then in each view runs the fitters before the layouts. That order matters because arrange()
 * reads the view's own size and its children's sizes. Local y grows upward, so layouts start at
 * the top edge of the rectangle and count down. Enabling or starting a layout or a fitter runs the
 * same pass from its view.
 */
#include "platform/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/runtime.h"
#include "platform/services.h"

namespace lp {

// ---- text measuring

namespace {

// Widths in ems of the pieces of one line: code points, with "<sprite=N>" one square icon.
std::vector<float> glyphWidths(std::string_view line, bool bold) {
    std::vector<float> out;
    const float letter = bold ? 0.6f : 0.55f;
    for (std::size_t i = 0; i < line.size();) {
        // compare() stops at the end of the line, so a short tail simply does not match. A tag
        // with no closing '>' is measured as ordinary letters.
        if (line.compare(i, 8, "<sprite=") == 0) {
            const auto close = line.find('>', i);
            if (close != std::string_view::npos) {
                out.push_back(1.12f);  // the icon and its gap
                i = close + 1;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(line[i]);
        // Length of the UTF-8 sequence, read from its first byte: 0x41 gives 1, 0xC3 gives 2, 0xE2
        // gives 3. A sequence cut off at the end of the line pushes i past the size, which ends
        // the loop.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        out.push_back(line[i] == ' ' ? 0.3f : letter);
        i += len;
    }
    return out;
}

}  // namespace

Vec2 EstimatingTextMeasurer::measure(const Text& text, float maxWidth) const {
    const float em = text.fontSize();
    const std::string& s = text.text();
    // Empty text takes no height at all, while a lone "\n" counts as two lines.
    if (s.empty()) return {0, 0};
    float widest = 0;
    int lines = 0;
    std::size_t start = 0;
    while (true) {
        const auto nl = s.find('\n', start);
        const std::string_view line(s.data() + start,
                                    (nl == std::string::npos ? s.size() : nl) - start);
        const std::vector<float> widths = glyphWidths(line, text.bold());
        // Greedy by glyph: good enough for an estimate (the backend wraps by words).
        float width = 0;
        ++lines;
        for (float w : widths) {
            // The test on width keeps a glyph wider than maxWidth on a line of its own instead of
            // leaving an empty line before it. At font size 20 a plain letter is 11 units, so with
            // maxWidth 30 two fit (22) and the third (33) starts a new line.
            if (maxWidth > 0 && width > 0 && (width + w) * em > maxWidth) {
                widest = std::max(widest, width);
                width = 0;
                ++lines;
            }
            width += w;
        }
        widest = std::max(widest, width);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return {widest * em, static_cast<float>(lines) * 1.2f * em};
}

const TextMeasurer& textMeasurerOf(const Runtime& runtime) {
    static const EstimatingTextMeasurer estimate;  // stateless: safe to share
    const TextMeasurer* m = runtime.services().textMeasurer;
    return m ? *m : estimate;
}

// ---- layout groups

namespace {
std::vector<View*> activeChildren(const View& v) {
    std::vector<View*> out;
    for (const auto& c : v.children()) {
        // Only the child's own flag counts, so a layout under an inactive ancestor still measures
        // its content. Views waiting to be destroyed are still in the list and must not take up
        // space.
        if (c->activeSelf() && !c->destroyPending()) out.push_back(c.get());
    }
    return out;
}

float top(const Rect& r) {
    return r.y + r.height;
}

// The rectangle grows around the pivot; children are placed afterwards from its new top.
void setHeight(View& v, float height) {
    const Vec2 s = v.size();
    // An unchanged height asks for no redraw.
    if (s.y == height) return;
    v.setSize({s.x, height});
    v.runtime().requestRedraw();
}
}  // namespace

void LayoutGroup::onEnable() {
    rebuildLayout(view());
}

// Repeats the pass of onEnable() to pick up children added or resized in between.
void LayoutGroup::start() {
    rebuildLayout(view());
}

// Returns where the pivot goes, not the left edge. With r.x -100, width 200, padding 10 on both
// sides and a centred child 50 wide with pivot 0.5: left is -90, inner 180, x -25, result 0.
float LayoutGroup::alignedX(const Rect& r, float width, float pivotX) const {
    const float left = r.x + padding_.left;
    const float inner = r.width - padding_.left - padding_.right;
    float x = left;
    if (align_ == HAlign::Center) x = left + (inner - width) * 0.5f;
    if (align_ == HAlign::Right) x = left + inner - width;
    return x + pivotX * width;
}

Vec2 VerticalLayout::preferredSize() const {
    const auto kids = activeChildren(view());
    const Padding p = padding();
    float w = 0, h = 0;
    for (View* c : kids) {
        w = std::max(w, c->size().x);
        h += c->size().y;
    }
    // Gaps lie only between children. The check also keeps the unsigned size() - 1 from wrapping
    // when there are none.
    if (!kids.empty()) h += spacing_ * static_cast<float>(kids.size() - 1);
    return {p.left + w + p.right, p.top + h + p.bottom};
}

void VerticalLayout::arrange() {
    // Must come before localRect() is read, since the height grows around the pivot: with pivot
    // 0.5, going from 100 to 160 moves the top from 50 to 80.
    if (resizeToFit()) setHeight(view(), preferredSize().y);
    const Rect r = view().localRect();
    const Padding p = padding();
    float cursor = top(r) - p.top;
    for (View* c : activeChildren(view())) {
        const Vec2 s = c->size();
        const Vec2 pv = c->pivot();
        const float z = c->localPosition().z;
        // The cursor is the child's top edge. From 80, a child 40 high with pivot 0.5 lands at y
        // 60, and with spacing 10 the next one starts at 30.
        c->setLocalPosition({alignedX(r, s.x, pv.x), cursor - (1.0f - pv.y) * s.y, z});
        cursor -= s.y + spacing_;
    }
    view().runtime().requestRedraw();
}

// The result is at least 1, which the callers rely on when they divide by it.
int GridLayout::columnCount() const {
    if (columns_ > 0) return columns_;
    const Padding p = padding();
    const float inner = view().size().x - p.left - p.right;
    const float step = cell_.x + spacing_.x;
    if (step <= 0) return 1;
    // n cells have n - 1 gaps, so one spacing is added before dividing: inner 320, cell 100 and
    // spacing 10 give 330 / 110 = 3. The small term stops a rounding error from dropping a column
    // that fits exactly.
    return std::max(1, static_cast<int>(std::floor((inner + spacing_.x) / step + 1e-4f)));
}

Vec2 GridLayout::preferredSize() const {
    const int n = static_cast<int>(activeChildren(view()).size());
    const int cols = columnCount();
    // Rounds up: 7 children in 3 columns need 3 rows, and no children need 0. The width below
    // still covers every column, filled or not.
    const int rows = (n + cols - 1) / cols;
    const Padding p = padding();
    const float w = static_cast<float>(cols) * cell_.x + static_cast<float>(cols - 1) * spacing_.x;
    const float h =
        rows > 0 ? static_cast<float>(rows) * cell_.y + static_cast<float>(rows - 1) * spacing_.y
                 : 0.0f;
    return {p.left + w + p.right, p.top + h + p.bottom};
}

void GridLayout::arrange() {
    if (resizeToFit()) setHeight(view(), preferredSize().y);
    const auto kids = activeChildren(view());
    const Rect r = view().localRect();
    const Padding p = padding();
    const int cols = columnCount();
    // Aligns only the columns in use, so two children in a five-column grid are centred as a pair.
    // A shorter last row still starts at the block's left edge.
    const int used = std::min<int>(cols, static_cast<int>(kids.size()));
    const float blockW =
        static_cast<float>(used) * cell_.x + static_cast<float>(std::max(0, used - 1)) * spacing_.x;
    const float left = alignedX(r, blockW, 0.0f);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        View* c = kids[i];
        const int col = static_cast<int>(i) % cols;
        const int row = static_cast<int>(i) / cols;
        const float cellLeft = left + static_cast<float>(col) * (cell_.x + spacing_.x);
        const float cellTop = top(r) - p.top - static_cast<float>(row) * (cell_.y + spacing_.y);
        c->setSize(cell_);
        const Vec2 pv = c->pivot();
        const float z = c->localPosition().z;
        c->setLocalPosition({cellLeft + pv.x * cell_.x, cellTop - (1.0f - pv.y) * cell_.y, z});
    }
    view().runtime().requestRedraw();
}

// ---- size fitter

void SizeFitter::fit() {
    View& v = view();
    Vec2 preferred;
    bool known = false;
    // The first enabled layout decides the size; text is measured only when there is none.
    for (const auto& c : v.components()) {
        auto* g = dynamic_cast<LayoutGroup*>(c.get());
        if (g && g->enabled()) {
            preferred = g->preferredSize();
            known = true;
            break;
        }
    }
    if (!known) {
        if (auto* t = v.getComponent<Text>()) {
            // Wraps at the current width only if this fitter leaves the width alone. Otherwise the
            // new width would depend on the old one, so 0 asks for unwrapped lines.
            const bool wrapAtWidth = t->wrap() && horizontal_ == FitMode::Unconstrained;
            preferred = textMeasurerOf(v.runtime()).measure(*t, wrapAtWidth ? v.size().x : 0.0f);
            known = true;
        }
    }
    if (!known) return;
    Vec2 s = v.size();
    if (horizontal_ == FitMode::PreferredSize) s.x = preferred.x;
    if (vertical_ == FitMode::PreferredSize) s.y = preferred.y;
    if (s == v.size()) return;
    v.setSize(s);
    v.runtime().requestRedraw();
}

void SizeFitter::onEnable() {
    rebuildLayout(view());
}

void SizeFitter::start() {
    rebuildLayout(view());
}

// Works downward only: a parent of v is not arranged again when v changes size.
void rebuildLayout(View& v) {
    if (!v.activeSelf() || v.destroyPending()) return;
    // Children go first because the preferred size of a layout is computed from their sizes.
    for (std::size_t i = 0; i < v.childCount(); ++i) rebuildLayout(*v.child(i));
    // A group arranges with the size its fitter gives it: fit first, then arrange, then a
    // fitter that follows the text (no group) is already done.
    for (const auto& c : v.components()) {
        auto* f = dynamic_cast<SizeFitter*>(c.get());
        if (f && f->enabled()) f->fit();
    }
    for (const auto& c : v.components()) {
        auto* g = dynamic_cast<LayoutGroup*>(c.get());
        if (g && g->enabled()) g->arrange();
    }
}

}  // namespace lp
