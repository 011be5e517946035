#pragma once
// Pointer input. Backends queue raw pointer events; dispatch() (the first thing of every frame)
// hit-tests them against the view tree and calls the handler interfaces that components
// implement. Only the primary pointer (the first one pressed while none was down) drives
// anything. A press captures: release, click and the drag events go to where it began, while
// enter/exit follow whatever the pointer crosses. Views are held by handle across frames, so a
// view destroyed mid-gesture simply receives nothing more.

#include <memory>
#include <vector>

#include "platform/keyboard.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Runtime;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.0f};       // screen pixels, top-left origin
    Vec2 pressPosition{0.0f};  // where the press began
    Vec2 delta{0.0f};          // movement since the previous event of this pointer
    bool dragging = false;
    ViewHandle pressed;  // the view that received the press (null when none)
};

// One interface per event; a component implements those it needs. Every enabled component of a
// view that implements the interface is called.
class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent at the press to the view that would receive the drag (a scroll view stops coasting).
class InitializePotentialDragHandler {
  public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class PointerEnterHandler {
  public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
  public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

// The scroll wheel or a touchpad's two-finger swipe over the view: `notches` of wheel travel,
// positive away from the player (the content should move down, showing what is above).
class ScrollHandler {
  public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(float notches) = 0;
};

// Whether an active, enabled component of the view implements handler H.
template <class H>
bool hasHandler(const View& view) {
    for (const auto& c : view.components()) {
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
    }
    return false;
}

// The nearest view from `from` upwards that has handler H, or null.
template <class H>
View* findHandler(View* from) {
    for (View* v = from; v; v = v->parent()) {
        if (!v->destroyPending() && hasHandler<H>(*v)) return v;
    }
    return nullptr;
}

// Whether the view or an ancestor carries any pointer handler.
View* findAnyHandler(View* from);

class InputSystem {
  public:
    explicit InputSystem(Runtime& runtime);

    // Raw input from the backend, queued until the next dispatch(). Screen pixels.
    void pointerDown(int pointerId, Vec2 screenPx);
    void pointerMove(int pointerId, Vec2 screenPx);
    void pointerUp(int pointerId, Vec2 screenPx);
    // A wheel turn at the primary pointer's position, in notches (fractions from touchpads).
    void scroll(float notches);
    Keyboard& keyboard() { return *keyboard_; }
    const Keyboard& keyboard() const { return *keyboard_; }

    // Delivers the queued events in order. Events queued by handlers wait for the next frame.
    void dispatch();
    // A pointer is held or events wait: the frame loop should keep running.
    bool active() const { return down_ || !queue_.empty() || keyboard_->pending(); }

    // The primary pointer's last screen position (hover moves too).
    Vec2 primaryPosition() const { return position_; }
    bool pointerHeld() const { return down_; }
    // The view the held press went to; only it can show a pressed control.
    ViewHandle pressTarget() const { return pressTarget_; }

    // Movement in pixels before a press turns into a drag; the backend scales it by density.
    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float px) { dragThreshold_ = px; }

  private:
    enum class Kind { Down, Move, Up, Scroll };
    struct Raw {
        Kind kind;
        int id;
        Vec2 pos;
        float notches = 0;
    };
    void handleScroll(const Raw& e);
    void handleDown(const Raw& e);
    void handleMove(const Raw& e);
    void handleUp(const Raw& e);
    void updateHover(View* hit);
    View* hitAt(Vec2 screenPx) const;
    PointerEventData makeData() const;
    template <class H, class F>
    void send(ViewHandle target, F&& call);

    Runtime& runtime_;
    std::vector<Raw> queue_;
    std::unique_ptr<Keyboard> keyboard_;

    bool down_ = false;
    int primaryId_ = 0;
    Vec2 position_{0.0f};
    Vec2 pressPosition_{0.0f};
    Vec2 delta_{0.0f};
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    float dragThreshold_ = 10.0f;

    ViewHandle pressTarget_;           // receives up (and is the view that got the down)
    ViewHandle clickTarget_;           // nearest click handler of the press
    ViewHandle dragTarget_;            // nearest drag handler of the press
    std::vector<ViewHandle> hovered_;  // the entered view and its ancestors, deepest first
};

}  // namespace lp
