#include "platform/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace lp {

View* ScrollView::content() const {
    // Unset: the viewport's first child (scene builders add it after the component).
    if (!content_) return view().child(0);
    return runtime().resolve(content_);
}

void ScrollView::setContent(View* content) {
    content_ = content ? content->handle() : ViewHandle{};
    velocity_ = 0;
}

void ScrollView::awake() {
    if (!view().getComponent<RectMask>()) view().addComponent<RectMask>();
}

float ScrollView::contentHeight() const {
    const View* c = content();
    return c ? c->size().y * c->localScale().y : 0.0f;
}

float ScrollView::topAlignedY() const {
    const View* c = content();
    const Rect vr = view().localRect();
    if (!c) return 0.0f;
    return vr.y + vr.height - (1.0f - c->pivot().y) * contentHeight();
}

float ScrollView::maxScrollOffset() const {
    return std::max(0.0f, contentHeight() - view().size().y);
}

float ScrollView::scrollOffset() const {
    const View* c = content();
    return c ? c->localPosition().y - topAlignedY() : 0.0f;
}

void ScrollView::setScrollOffset(float offset) {
    View* c = content();
    if (!c || !std::isfinite(offset)) return;
    offset = std::clamp(offset, 0.0f, maxScrollOffset());
    Vec3 p = c->localPosition();
    const float y = topAlignedY() + offset;
    if (p.y == y) return;
    p.y = y;
    c->setLocalPosition(p);
    runtime().requestRedraw();
    onScrolled.raise(offset);
}

float ScrollView::normalizedPosition() const {
    const float m = maxScrollOffset();
    return m > 0 ? scrollOffset() / m : 0.0f;
}

void ScrollView::setNormalizedPosition(float t) {
    setScrollOffset(std::clamp(t, 0.0f, 1.0f) * maxScrollOffset());
}

bool ScrollView::pointerLocalY(Vec2 screenPx, float& y) const {
    const Vec3 w = runtime().camera().screenToWorld(screenPx, 0.0f);
    Vec2 local;
    if (!worldPointToLocal(view().worldMatrix(), {w.x, w.y}, local)) return false;
    y = local.y;
    return true;
}

void ScrollView::OnInitializePotentialDrag(PointerEventData&) {
    // A finger on a coasting list stops it.
    velocity_ = 0;
}

void ScrollView::OnBeginDrag(PointerEventData& data) {
    float y;
    if (!content() || !pointerLocalY(data.position, y)) return;
    dragging_ = true;
    velocity_ = 0;
    // From the press, so that the threshold's few pixels are not lost.
    float pressY;
    dragStartPointer_ = pointerLocalY(data.pressPosition, pressY) ? pressY : y;
    dragStartOffset_ = scrollOffset();
    samples_.clear();
    setWantsUpdate(true);
    OnDrag(data);
}

namespace {
// How far back the finger's samples count for the speed of a throw, and how long it may rest
// before letting go still throws.
constexpr double kThrowWindow = 0.1;
}  // namespace

void ScrollView::sample() {
    const double now = runtime().time();
    if (!samples_.empty() && samples_.back().time == now) samples_.pop_back();
    samples_.push_back({now, scrollOffset()});
    while (samples_.size() > 2 && samples_[1].time < now - kThrowWindow - 1e-6)
        samples_.erase(samples_.begin());
}

void ScrollView::OnDrag(PointerEventData& data) {
    float y;
    if (!dragging_ || !pointerLocalY(data.position, y)) return;
    setScrollOffset(dragStartOffset_ + (y - dragStartPointer_));
    sample();
}

void ScrollView::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    velocity_ = 0;
    // The speed over the last tenth of a second of movement, from when each sample was taken,
    // not per frame: the throw is the same whatever the frame rate.
    if (inertia_ && samples_.size() >= 2 &&
        runtime().time() - samples_.back().time <= kThrowWindow + 1e-6) {
        const Sample& last = samples_.back();
        std::size_t i = 0;
        while (i + 1 < samples_.size() && samples_[i].time < last.time - kThrowWindow - 1e-6) ++i;
        const Sample& first = samples_[i];
        if (last.time > first.time)
            velocity_ = static_cast<float>((last.offset - first.offset) / (last.time - first.time));
    }
    samples_.clear();
}

void ScrollView::OnScroll(float notches) {
    if (dragging_ || !content() || !std::isfinite(notches) || notches == 0) return;
    // Coasting from velocity v covers v / -ln(rate): pick v so a notch covers wheelDistance.
    const float rate = std::clamp(deceleration_, 0.001f, 0.999f);
    const float perNotch = wheelDistance_ * -std::log(rate);
    const float throwVelocity = -notches * perNotch;
    // A turn against the coasting direction stops it first, as a finger would.
    if (velocity_ * throwVelocity < 0) velocity_ = 0;
    velocity_ += throwVelocity;
    if (!inertia_) {
        setScrollOffset(scrollOffset() - notches * wheelDistance_);
        velocity_ = 0;
        return;
    }
    setWantsUpdate(true);
    runtime().requestRedraw();
}

void ScrollView::scrollToShow(const View& target) {
    if (!content()) return;
    const Mat4 world = view().worldMatrix();
    if (std::abs(glm::determinant(world)) < 1e-12f) return;
    const Mat4 toViewport = glm::inverse(world) * target.worldMatrix();
    const Rect r = target.localRect();
    float low = 0, high = 0;
    bool first = true;
    for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y + r.height}}) {
        const float y = (toViewport * glm::vec4(corner.x, corner.y, 0.0f, 1.0f)).y;
        low = first ? y : std::min(low, y);
        high = first ? y : std::max(high, y);
        first = false;
    }
    const Rect vr = view().localRect();
    const float margin = std::min(24.0f, vr.height * 0.05f);
    velocity_ = 0;
    if (high > vr.y + vr.height - margin)
        setScrollOffset(scrollOffset() - (high - (vr.y + vr.height - margin)));
    else if (low < vr.y + margin)
        setScrollOffset(scrollOffset() + (vr.y + margin - low));
}

void ScrollView::update(float seconds) {
    if (seconds <= 0) return;
    if (dragging_) return;
    if (velocity_ != 0) {
        // v(t) = v0 r^t, integrated exactly over the step: the distance does not depend on
        // how the time is sliced into frames.
        const float rate = std::clamp(deceleration_, 0.0f, 1.0f);
        float next = scrollOffset();
        if (rate <= 0.0f) {
            velocity_ = 0;
        } else if (rate >= 1.0f) {
            next += velocity_ * seconds;
        } else {
            const float k = std::log(rate);
            const float decay = std::exp(k * seconds);
            next += velocity_ * (decay - 1.0f) / k;
            velocity_ *= decay;
        }
        setScrollOffset(next);
        const bool atBound = next <= 0.0f || next >= maxScrollOffset();
        if (std::abs(velocity_) < 1.0f || atBound) velocity_ = 0;
    }
    if (velocity_ == 0) setWantsUpdate(false);
}

}  // namespace lp
