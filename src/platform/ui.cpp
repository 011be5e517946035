/*
 * Holds the state changes of the UI controls and one depth-first walk that works out each view's
 * matrices, opacity and input flags. Setters of plain values return early when nothing changes and
 * otherwise lead to a redraw request. Pointer handlers keep held and hovered flags, which the walk
 * turns into the pressed look. The hit test uses the same walk as the drawing, so the last view
 * hit is the one on top.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/draw_list.h"
#include "platform/runtime.h"

namespace lp {

void Graphic::setColor(Color c) {
    if (color_ == c) return;
    color_ = c;
    changed();
}

void Graphic::changed() {
    ++revision_;
    runtime().requestRedraw();
}

void Image::setSprite(std::string name) {
    if (sprite_ == name) return;
    sprite_ = std::move(name);
    changed();
}

void Image::setShape(ImageShape s) {
    if (shape_ == s) return;
    shape_ = s;
    changed();
}

void Image::setCornerRadius(float r) {
    // Clamped before the comparison, so -5 on a radius of 0 is no change. NaN also becomes 0,
    // because std::max keeps its first argument when the comparison fails.
    r = std::max(0.0f, r);
    if (cornerRadius_ == r) return;
    cornerRadius_ = r;
    changed();
}

void Image::setRingThickness(float t) {
    t = std::max(0.0f, t);
    if (ringThickness_ == t) return;
    ringThickness_ = t;
    changed();
}

void Image::setFillAmount(float f) {
    // Infinity becomes 0 here, not 1. A stored NaN would never compare equal, so every later call
    // would count as a change.
    f = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
    if (fillAmount_ == f) return;
    fillAmount_ = f;
    changed();
}

void Image::setPreserveAspect(bool value) {
    if (preserveAspect_ == value) return;
    preserveAspect_ = value;
    changed();
}

void Text::setText(std::string value) {
    if (text_ == value) return;
    text_ = std::move(value);
    changed();
}

void Text::setFont(std::string name) {
    if (font_ == name) return;
    font_ = std::move(name);
    changed();
}

void Text::setFontSize(float size) {
    size = std::max(0.0f, size);
    if (fontSize_ == size) return;
    fontSize_ = size;
    changed();
}

void Text::setBold(bool value) {
    if (bold_ == value) return;
    bold_ = value;
    changed();
}

void Text::setHorizontalAlignment(HAlign a) {
    if (hAlign_ == a) return;
    hAlign_ = a;
    changed();
}

void Text::setVerticalAlignment(VAlign a) {
    if (vAlign_ == a) return;
    vAlign_ = a;
    changed();
}

void Text::setWrap(bool value) {
    if (wrap_ == value) return;
    wrap_ = value;
    changed();
}

// ---- group faders

void GroupFader::setAlpha(float value) {
    value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    if (alpha_ == value) return;
    alpha_ = value;
    // Only a redraw is requested: the graphics below keep their revisions, because opacity is
    // folded in afresh on each walk.
    runtime().requestRedraw();
}

void GroupFader::setInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    runtime().requestRedraw();
}

void GroupFader::setBlocksInput(bool value) {
    if (blocksInput_ == value) return;
    blocksInput_ = value;
    runtime().requestRedraw();
}

namespace {
// Faders of one view (normally one) folded into the running state.
void applyFaders(const View& v, float& opacity, bool& interactable, bool& blocks) {
    // Folds into the caller's values, so a disabled fader changes nothing and the order does not
    // matter: 0.5 over 0.5 gives 0.25.
    for (const auto& c : v.components()) {
        auto* f = dynamic_cast<const GroupFader*>(c.get());
        if (!f || !f->enabled()) continue;
        opacity *= f->alpha();
        interactable = interactable && f->interactable();
        blocks = blocks && f->blocksInput();
    }
}

struct FaderState {
    float opacity = 1.0f;
    bool interactable = true;
    bool blocks = true;
};

// Climbs from the view itself to its root, so its own fader counts. The walk below reaches the
// same state from the top down; this serves callers that have only a view.
FaderState fadersAbove(const View& view) {
    FaderState s;
    for (const View* v = &view; v; v = v->parent()) {
        applyFaders(*v, s.opacity, s.interactable, s.blocks);
    }
    return s;
}
}  // namespace

float effectiveOpacity(const View& view) {
    return fadersAbove(view).opacity;
}
bool effectiveInteractable(const View& view) {
    return fadersAbove(view).interactable;
}
bool effectiveBlocksInput(const View& view) {
    return fadersAbove(view).blocks;
}

// ---- selectables

void Selectable::setInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    // Dropping the press here keeps the control from looking pressed again if it is switched back
    // on while the pointer is still down.
    if (!value) held_ = false;
    runtime().requestRedraw();
}

bool Selectable::isInteractable() const {
    return interactable_ && isActiveAndEnabled() && effectiveInteractable(view());
}

void Selectable::OnPointerDown(PointerEventData&) {
    // Decided at the moment of the press: a control that becomes interactable later, with the
    // pointer already down, stays unheld.
    held_ = isInteractable();
    runtime().requestRedraw();
}

void Selectable::OnPointerUp(PointerEventData&) {
    held_ = false;
    runtime().requestRedraw();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    // Hovering alone changes nothing on screen. Leaving keeps held_, so coming back during the
    // same press restores the look.
    if (held_) runtime().requestRedraw();  // the press shows again
}

void Selectable::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    if (held_) runtime().requestRedraw();
}

// Clears both flags so that a control enabled again does not start out with a stale press or
// hover.
void Selectable::onDisable() {
    held_ = false;
    hovered_ = false;
}

void Button::OnPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    onClick.raise();
}

void Toggle::setIsOn(bool value) {
    if (isOn_ == value) return;
    // The value is stored and the looks are switched before listeners run, so a listener that
    // reads isOn() sees the new state.
    setIsOnWithoutNotify(value);
    onValueChanged.raise(value);
}

void Toggle::setIsOnWithoutNotify(bool value) {
    if (isOn_ == value) return;
    isOn_ = value;
    applyLook();
    runtime().requestRedraw();
}

void Toggle::setOnLook(View* v) {
    // Null clears the link. The view linked before keeps the active state it last had.
    onLook_ = v ? v->handle() : ViewHandle{};
    applyLook();
}

void Toggle::setOffLook(View* v) {
    offLook_ = v ? v->handle() : ViewHandle{};
    applyLook();
}

void Toggle::applyLook() {
    if (View* v = runtime().resolve(onLook_)) v->setActive(isOn_);
    if (View* v = runtime().resolve(offLook_)) v->setActive(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!toggleOnClick_ || !isInteractable()) return;
    setIsOn(!isOn_);
}

// ---- walking and hitting

float pressScale(const View& v) {
    for (const auto& c : v.components()) {
        // The wheel's letters are toggles driven by the drag; they show selection instead.
        if (auto* t = dynamic_cast<const Toggle*>(c.get()); t && !t->toggleOnClick()) continue;
        auto* s = dynamic_cast<const Selectable*>(c.get());
        if (s && s->pressed()) return kPressedScale;
    }
    return 1.0f;
}

namespace {
// Visits a view before its children. Each call builds its own state from the parent's, so siblings
// cannot affect one another, and an inactive view cuts off its whole subtree.
void visitTree(View& v, const DrawVisit& parent, bool isRoot, const View* held,
               const std::function<void(const DrawVisit&)>& visit) {
    if (!v.activeSelf() || v.destroyPending()) return;
    DrawVisit here{&v,
                   isRoot ? v.localMatrix() : parent.world * v.localMatrix(),
                   isRoot ? 1.0f : parent.opacity,
                   isRoot ? true : parent.interactable,
                   isRoot ? true : parent.blocksInput,
                   isRoot ? 0 : parent.depth + 1,
                   isRoot ? v.localMatrix() : parent.drawn * v.localMatrix()};
    here.shade = isRoot ? 1.0f : parent.shade;
    if (const float s = &v == held ? pressScale(v) : 1.0f; s != 1.0f) {
        // Multiplied on the right, the scale acts in the view's own space, and children inherit it
        // through parent.drawn: at 0.92, a child 100 units from the origin is drawn at 92. The
        // world matrix stays unscaled for hits.
        here.drawn = here.drawn * glm::scale(Mat4(1.0f), Vec3(s, s, 1.0f));
        here.shade *= kPressedShade;
    }
    // Folded in before the visit, so a view's own fader applies to itself as well as to its
    // children.
    applyFaders(v, here.opacity, here.interactable, here.blocksInput);
    visit(here);
    // By index: a visitor may add children (they are visited too) but must not remove any.
    for (std::size_t i = 0; i < v.childCount(); ++i)
        visitTree(*v.child(i), here, false, held, visit);
}
}  // namespace

void visitDrawOrder(const Runtime& runtime, const std::function<void(const DrawVisit&)>& visit) {
    // Only fills the parameter: with isRoot set, visitTree reads none of these values.
    const DrawVisit none{nullptr, Mat4(1.0f), 1.0f, true, true, -1};
    // Only the view a held press went to can be drawn pressed: one lookup per walk.
    const View* held = runtime.resolve(runtime.input().pressTarget());
    for (View* root : runtime.rootsInDrawOrder()) visitTree(*root, none, true, held, visit);
}

bool worldPointToLocal(const Mat4& world, Vec2 worldXY, Vec2& local) {
    // A matrix with no volume has no usable inverse. A uniform scale of 0.01 gives 1e-6 and
    // passes; a zero scale on one axis fails.
    if (std::abs(glm::determinant(world)) < 1e-12f) return false;
    const Mat4 inv = glm::inverse(world);
    // The camera looks along +z: the pick ray is (x, y, t).
    const glm::vec4 o = inv * glm::vec4(worldXY.x, worldXY.y, 0.0f, 1.0f);
    // With w at 0 this transforms as a direction, so translation drops out.
    const glm::vec4 d = inv * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    if (std::abs(d.z) < 1e-6f) return false;
    // Solves o.z + d.z * t = 0, where the ray meets the view's plane. For a view at (5, 0, 90)
    // scaled by 0.01, world x 6 gives o.z -9000, d.z 100, t 90 and local x 100.
    const float t = -o.z / d.z;
    local = {o.x + d.x * t, o.y + d.y * t};
    return true;
}

bool hitsRect(const Mat4& world, const Rect& localRect, Vec2 worldXY) {
    Vec2 local;
    return worldPointToLocal(world, worldXY, local) && localRect.contains(local);
}

namespace {
// The first eligible graphic decides for the view; later ones on the same view are not tried.
const Graphic* raycastGraphic(const View& v) {
    for (const auto& c : v.components()) {
        auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->raycastTarget() && g->isActiveAndEnabled()) return g;
    }
    return nullptr;
}

// A round image answers only inside the circle it draws: the largest one its rectangle
// holds, about the rectangle's centre.
bool hitsGraphic(const Mat4& world, const View& v, const Graphic& g, Vec2 worldXY) {
    const auto* image = dynamic_cast<const Image*>(&g);
    const bool round =
        image && (image->shape() == ImageShape::Circle || image->shape() == ImageShape::Ring);
    if (!round) return hitsRect(world, v.localRect(), worldXY);
    Vec2 local;
    if (!worldPointToLocal(world, worldXY, local)) return false;
    const Rect r = v.localRect();
    // A 200 by 100 rectangle gives radius 50, so a point 60 to the right of the centre misses. A
    // ring's hole still counts as a hit, since only the outer circle is tested.
    const float radius = std::min(std::fabs(r.width), std::fabs(r.height)) * 0.5f;
    const Vec2 d = local - r.center();
    return glm::dot(d, d) <= radius * radius;
}
}  // namespace

bool insideMasks(const View& v, Vec2 worldXY) {
    // Starts at the parent: a mask clips what is below its view, not the view itself.
    for (const View* p = v.parent(); p; p = p->parent()) {
        auto* mask = p->getComponent<RectMask>();
        if (mask && mask->enabled() && !hitsRect(p->worldMatrix(), p->localRect(), worldXY)) {
            return false;
        }
    }
    return true;
}

View* raycast(const Runtime& runtime, Vec2 worldXY) {
    // The last hit in drawing order is the one on top.
    View* top = nullptr;
    visitDrawOrder(runtime, [&](const DrawVisit& d) {
        // The interactable flag is not looked at, so a switched-off control still takes the hit
        // and covers what lies beneath it.
        if (!d.blocksInput) return;
        const Graphic* g = raycastGraphic(*d.view);
        if (!g) return;
        // The mask test climbs the tree and inverts matrices, so it runs only once the graphic
        // itself is hit.
        if (hitsGraphic(d.world, *d.view, *g, worldXY) && insideMasks(*d.view, worldXY)) {
            top = d.view;
        }
    });
    return top;
}

void Image::emitDraw(DrawEmitter& out) const {
    out.image(*this);
}

void Text::emitDraw(DrawEmitter& out) const {
    out.text(*this);
}

}  // namespace lp
