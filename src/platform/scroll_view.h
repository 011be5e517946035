#pragma once
// A vertical scroll view: sits on the viewport view (which it masks) and moves its content
// child up and down. Dragging moves the content with the finger; after release it coasts and
// slows down; it never leaves its bounds (the content's top stays at or above the viewport's
// top, its bottom at or below the viewport's bottom; shorter content stays at the top). It
// only asks for per-frame updates while dragged or coasting, so a resting list costs nothing.
// The scroll wheel throws the list as a short flick would, so it coasts the same way. The glide
// is a function of time alone: the throw's speed comes from the finger's timed samples and the
// coasting is integrated exactly, so 30, 60 and 120 frames a second travel the same distance.

#include <vector>

#include "platform/event.h"
#include "platform/input.h"
#include "platform/view.h"

namespace lp {

class ScrollView : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
  public:
    ScrollView() = default;

    View* content() const;
    void setContent(View* content);

    // Fraction of the velocity left after one second of coasting (0: stops at once).
    float decelerationRate() const { return deceleration_; }
    void setDecelerationRate(float r) { deceleration_ = r; }
    bool inertia() const { return inertia_; }
    void setInertia(bool value) { inertia_ = value; }
    float velocity() const { return velocity_; }  // local units per second, + moves content up
    // Raised with the new offset whenever the content moves.
    Event<float> onScrolled;
    bool dragging() const { return dragging_; }

    // How far the content has moved up from its top position, 0..maxScrollOffset().
    float scrollOffset() const;
    float maxScrollOffset() const;
    void setScrollOffset(float offset);  // clamped
    // 0 at the top, 1 at the bottom.
    float normalizedPosition() const;
    void setNormalizedPosition(float t);

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(float notches) override;

    // Local units of coasting one wheel notch gives (before the deceleration stops it).
    float wheelDistance() const { return wheelDistance_; }
    void setWheelDistance(float units) { wheelDistance_ = units; }
    // Scrolls just far enough that the view (inside the content) lies within the viewport.
    void scrollToShow(const View& target);

  protected:
    void awake() override;
    void update(float seconds) override;

  private:
    bool pointerLocalY(Vec2 screenPx, float& y) const;
    float topAlignedY() const;  // content's local y at offset 0
    float contentHeight() const;

    ViewHandle content_;
    float deceleration_ = 0.135f;
    bool inertia_ = true;
    float velocity_ = 0;
    bool dragging_ = false;
    float dragStartPointer_ = 0;
    float dragStartOffset_ = 0;
    void sample();
    struct Sample {
        double time;
        float offset;
    };
    std::vector<Sample> samples_;  // the drag's recent positions, for the throw's speed
    float wheelDistance_ = 192.0f;
};

}  // namespace lp
