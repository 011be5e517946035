/*
 * Turns queued raw pointer events into calls on component handlers. A press walks up from the hit
 * view and fixes a press, a click and a drag target; later moves and the release use those stored
 * handles. send() resolves the handle and builds the event data from the current pointer state, so
 * that state must be updated before sending and cleared only afterwards. Hover is kept apart, as
 * the chain of views from the hit one up to the root, and is compared with the previous chain to
 * find enters and exits.
 */
#include "platform/input.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace lp {

// A view awaiting destruction is passed over, but its ancestors still count. Scroll and
// potential-drag handlers are not among the types checked, so a view with only those is not found.
View* findAnyHandler(View* from) {
    for (View* v = from; v; v = v->parent()) {
        if (v->destroyPending()) continue;
        if (hasHandler<PointerDownHandler>(*v) || hasHandler<PointerUpHandler>(*v) ||
            hasHandler<PointerClickHandler>(*v) || hasHandler<BeginDragHandler>(*v) ||
            hasHandler<DragHandler>(*v) || hasHandler<EndDragHandler>(*v) ||
            hasHandler<PointerEnterHandler>(*v) || hasHandler<PointerExitHandler>(*v)) {
            return v;
        }
    }
    return nullptr;
}

InputSystem::InputSystem(Runtime& runtime)
    : runtime_(runtime), keyboard_(std::make_unique<Keyboard>(runtime)) {}

void InputSystem::pointerDown(int pointerId, Vec2 screenPx) {
    queue_.push_back({Kind::Down, pointerId, screenPx});
}
void InputSystem::pointerMove(int pointerId, Vec2 screenPx) {
    queue_.push_back({Kind::Move, pointerId, screenPx});
}
void InputSystem::pointerUp(int pointerId, Vec2 screenPx) {
    queue_.push_back({Kind::Up, pointerId, screenPx});
}

void InputSystem::scroll(float notches) {
    queue_.push_back({Kind::Scroll, primaryId_, position_, notches});
}

void InputSystem::dispatch() {
    std::vector<Raw> batch;
    // Handlers that queue events push into the emptied queue_, so the vector being looped over
    // cannot change under the loop.
    batch.swap(queue_);
    for (const Raw& e : batch) {
        switch (e.kind) {
            case Kind::Down:
                handleDown(e);
                break;
            case Kind::Move:
                handleMove(e);
                break;
            case Kind::Up:
                handleUp(e);
                break;
            case Kind::Scroll:
                handleScroll(e);
                break;
        }
    }
    if (!batch.empty()) runtime_.requestRedraw();
    // Keys come after the whole pointer batch, so they meet the tree as the clicks left it.
    keyboard_->dispatch();
}

View* InputSystem::hitAt(Vec2 screenPx) const {
    const Vec3 w = runtime_.camera().screenToWorld(screenPx, 0.0f);
    return raycast(runtime_, {w.x, w.y});
}

PointerEventData InputSystem::makeData() const {
    return {primaryId_, position_, pressPosition_, delta_, dragging_, pressTarget_};
}

template <class H, class F>
void InputSystem::send(ViewHandle target, F&& call) {
    // A null or stale handle ends here, so callers may send to a target without checking that it
    // was ever set.
    View* v = runtime_.resolve(target);
    if (!v || v->destroyPending()) return;
    // Snapshot: a handler may add components to the view it runs on.
    std::vector<Component*> comps;
    for (const auto& c : v->components()) comps.push_back(c.get());
    for (Component* c : comps) {
        auto* h = dynamic_cast<H*>(c);
        if (!h) continue;
        // An earlier handler may have switched this one off or destroyed the view.
        if (runtime_.resolve(target) != v || v->destroyPending() || !c->isActiveAndEnabled()) {
            continue;
        }
        // Built anew for each handler: what one handler changes in the data does not reach the
        // next.
        PointerEventData data = makeData();
        call(*h, data);
    }
}

namespace {
ViewHandle handleOf(View* v) {
    return v ? v->handle() : ViewHandle{};
}
}  // namespace

void InputSystem::handleDown(const Raw& e) {
    if (down_) return;  // further fingers wait until the primary one lifts
    down_ = true;
    primaryId_ = e.id;
    delta_ = e.pos - position_;
    position_ = e.pos;
    pressPosition_ = e.pos;
    dragging_ = false;
    eligibleForClick_ = true;

    View* hit = hitAt(e.pos);
    updateHover(hit);
    View* press = findHandler<PointerDownHandler>(hit);
    // A view that handles clicks but not downs still becomes the press target, so pressTarget()
    // can report it as held.
    if (!press) press = findHandler<PointerClickHandler>(hit);
    pressTarget_ = handleOf(press);
    clickTarget_ = handleOf(findHandler<PointerClickHandler>(hit));
    dragTarget_ = handleOf(findHandler<DragHandler>(hit));
    // The drag target hears of the press before the pressed view gets its down. All three targets
    // are already stored, so the data's pressed field is valid in both calls.
    send<InitializePotentialDragHandler>(dragTarget_,
                                         [](auto& h, auto& d) { h.OnInitializePotentialDrag(d); });
    send<PointerDownHandler>(pressTarget_, [](auto& h, auto& d) { h.OnPointerDown(d); });
}

void InputSystem::handleMove(const Raw& e) {
    if (!down_) {
        // Hover: a mouse moving with no button held.
        delta_ = e.pos - position_;
        position_ = e.pos;
        updateHover(hitAt(e.pos));
        return;
    }
    // Other fingers must not touch position_ or delta_ while the primary one is held.
    if (e.id != primaryId_) return;
    delta_ = e.pos - position_;
    position_ = e.pos;

    // The drag begins before this move's enters, so a first move that jumps straight onto a
    // neighbour enters it as part of the drag (a quick flick keeps its second letter).
    if (!dragging_ && runtime_.resolve(dragTarget_) &&
        glm::length(e.pos - pressPosition_) >= dragThreshold_) {
        // The distance is measured from the press point, so small moves add up. At the default
        // threshold of 10, a press at (100, 100) and a move to (106, 108) are exactly 10 px apart,
        // which starts the drag.
        dragging_ = true;
        // When one view takes both press and drag, the press stays alive, and a release over the
        // click target still clicks after dragging.
        if (!(pressTarget_ == dragTarget_)) {
            // The drag belongs to an ancestor (a scroll view): the press is over and won't click.
            send<PointerUpHandler>(pressTarget_, [](auto& h, auto& d) { h.OnPointerUp(d); });
            // With the target cleared, the real release later sends no second up.
            pressTarget_ = {};
            eligibleForClick_ = false;
        }
        send<BeginDragHandler>(dragTarget_, [](auto& h, auto& d) { h.OnBeginDrag(d); });
    }
    updateHover(hitAt(e.pos));
    // The move that starts a drag also delivers a drag event, after the begin and any enters and
    // exits.
    if (dragging_) send<DragHandler>(dragTarget_, [](auto& h, auto& d) { h.OnDrag(d); });
}

void InputSystem::handleUp(const Raw& e) {
    if (down_ && e.id != primaryId_) return;
    delta_ = e.pos - position_;
    position_ = e.pos;
    View* hit = hitAt(e.pos);
    if (!down_) {
        updateHover(hit);
        return;
    }
    // The order is up, click, end of drag, and dragging_ stays true throughout, so handlers can
    // tell that a drag was under way.
    send<PointerUpHandler>(pressTarget_, [](auto& h, auto& d) { h.OnPointerUp(d); });
    View* clickHere = findHandler<PointerClickHandler>(hit);
    // The nearest click handler under the release must be the one found at the press. Sliding off
    // a button and back still clicks, unless an ancestor's drag took the press over.
    if (eligibleForClick_ && clickHere && clickHere->handle() == clickTarget_) {
        send<PointerClickHandler>(clickTarget_, [](auto& h, auto& d) { h.OnPointerClick(d); });
    }
    if (dragging_) send<EndDragHandler>(dragTarget_, [](auto& h, auto& d) { h.OnEndDrag(d); });

    // Cleared before the last hover update, so its enters and exits report no press and no drag.
    down_ = false;
    dragging_ = false;
    eligibleForClick_ = false;
    pressTarget_ = clickTarget_ = dragTarget_ = {};
    // Handlers may have changed the tree: hover what is under the pointer now.
    updateHover(hitAt(e.pos));
}

void InputSystem::handleScroll(const Raw& e) {
    // Whatever lies under the pointer now (a moving pointer queued its position first).
    View* target = findHandler<ScrollHandler>(hitAt(position_));
    if (!target) return;
    for (const auto& c : target->components()) {
        if (auto* h = dynamic_cast<ScrollHandler*>(c.get()); h && c->isActiveAndEnabled())
            h->OnScroll(e.notches);
    }
}

// Going from the chain [A, Panel, Root] to [B, Panel, Root] sends an exit to A and an enter to B;
// Panel and Root hear nothing. A null hit gives an empty chain, so all hovered views get an exit.
// Exits go out before enters.
void InputSystem::updateHover(View* hit) {
    std::vector<ViewHandle> now;
    for (View* v = hit; v; v = v->parent()) now.push_back(v->handle());
    auto contains = [](const std::vector<ViewHandle>& list, ViewHandle h) {
        return std::find(list.begin(), list.end(), h) != list.end();
    };
    const std::vector<ViewHandle> before = std::move(hovered_);
    // Stored before any handler runs, so the new chain is already in place during the calls.
    hovered_ = now;
    for (ViewHandle h : before) {
        if (!contains(now, h)) {
            send<PointerExitHandler>(h, [](auto& x, auto& d) { x.OnPointerExit(d); });
        }
    }
    for (ViewHandle h : now) {
        if (!contains(before, h)) {
            send<PointerEnterHandler>(h, [](auto& x, auto& d) { x.OnPointerEnter(d); });
        }
    }
}

}  // namespace lp
