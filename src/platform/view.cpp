/*
 * Keeps the view tree and the life cycle of its components consistent while views are switched,
 * moved, filled and destroyed. Each view is owned by its parent's list or, for a root, by the
 * runtime's, and parent_ must match that list. onEnable() and onDisable() are sent from here when
 * the effective state changes, with enableNotified_ keeping them paired, while awake, start and
 * destruction are handed to the runtime's queues. World transforms are not cached but computed up
 * the parent chain on each call.
 */
#include "platform/view.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <spdlog/spdlog.h>

#include "platform/device.h"
#include "platform/runtime.h"

namespace lp {

// Needs the view that attach() sets, so a component's constructor must not call it.
Runtime& Component::runtime() const {
    return view_->runtime();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && view_ && view_->activeInHierarchy();
}

void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The new flag is stored but nobody is notified yet; propagateActive() reads it when the view
    // becomes active.
    if (!awoken_ || destroyed_ || !view_->activeInHierarchy()) return;
    if (value && !enableNotified_) {
        // Set before the callback, so an onEnable() that disables its own component again gets its
        // matching onDisable().
        enableNotified_ = true;
        onEnable();
        if (!started_) view_->runtime().queueStart(this);
    } else if (!value && enableNotified_) {
        enableNotified_ = false;
        onDisable();
    }
    view_->runtime().requestRedraw();
}

void Component::setWantsUpdate(bool value) {
    if (wantsUpdate_ == value) return;
    wantsUpdate_ = value;
    // Before attach() there is no view to reach the runtime through; attach() then counts a flag
    // set in the constructor.
    if (view_ && !destroyed_) view_->runtime().countUpdater(value);
}

View::View(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {
    handle_ = runtime_->allocateHandle(this);
}

View::~View() {
    // Its subscriptions end first, then children and components; the handle last, so tweens
    // of the subtree end.
    connections_.clear();
    children_.clear();
    components_.clear();
    runtime_->releaseHandle(handle_);
}

bool View::activeInHierarchy() const {
    for (const View* v = this; v; v = v->parent_) {
        if (!v->active_) return false;
    }
    return true;
}

void View::setActive(bool value) {
    if (active_ == value) return;
    // Taken before the flag changes. Under an inactive parent both readings are false, so only the
    // flag changes and no callback runs.
    const bool was = activeInHierarchy();
    active_ = value;
    const bool now = activeInHierarchy();
    if (was != now) propagateActive(now);
    runtime_->requestRedraw();
}

void View::propagateActive(bool becameActive) {
    // Snapshot: a handler may add components or children while we walk.
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->destroyed_ || !c->awoken_ || !c->enabled_) continue;
        if (becameActive && !c->enableNotified_) {
            c->enableNotified_ = true;
            c->onEnable();
            if (!c->started_) runtime_->queueStart(c);
        } else if (!becameActive && c->enableNotified_) {
            c->enableNotified_ = false;
            c->onDisable();
        }
    }
    // Walks by index and reads the size again each time, so a handler that adds children does not
    // invalidate the loop.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        View* ch = children_[i].get();
        // A child switched off itself was inactive before and stays so, and its subtree needs no
        // callbacks.
        if (ch->active_) ch->propagateActive(becameActive);
    }
}

Mat4 View::localMatrix() const {
    const Vec3 r = glm::radians(localEuler_);
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    // A point is scaled first, then turned about z, x and y in that order, then moved.
    m = m * glm::eulerAngleYXZ(r.y, r.x, r.z);
    return glm::scale(m, localScale_);
}

Mat4 View::worldMatrix() const {
    return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 View::worldPosition() const {
    if (!parent_) return localPosition_;
    // The position lives in the parent's space, so this view's own rotation and scale play no
    // part.
    return Vec3(parent_->worldMatrix() * glm::vec4(localPosition_, 1.0f));
}

void View::setWorldPosition(Vec3 p) {
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    // Needs nonzero scales on all ancestors, or the matrix has no inverse.
    localPosition_ = Vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(p, 1.0f));
}

Vec3 View::worldScale() const {
    Vec3 s = localScale_;
    for (const View* v = parent_; v; v = v->parent_) s *= v->localScale_;
    return s;
}

View* View::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

View* View::findChild(std::string_view name) const {
    for (const auto& ch : children_) {
        if (ch->name_ == name) return ch.get();
    }
    return nullptr;
}

View* View::findPath(std::string_view path) const {
    const View* v = this;
    while (v && !path.empty()) {
        const auto slash = path.find('/');
        // Without a slash, substr() takes the whole rest. An empty path gives this view itself,
        // and a missing name ends the walk with null.
        v = v->findChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<View*>(v);
}

std::size_t View::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : runtime_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return i;
    }
    return 0;
}

void View::setAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : runtime_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    // Moves this view to the end and keeps the order of the others: moving b in a, b, c, d gives
    // a, c, d, b.
    std::rotate(it, it + 1, list.end());
    runtime_->requestRedraw();
}

View& View::createChild(std::string name) {
    children_.push_back(std::unique_ptr<View>(new View(*runtime_, std::move(name))));
    View& v = *children_.back();
    v.parent_ = this;
    runtime_->requestRedraw();
    // The reference stays valid when the list grows, because the list holds pointers and not the
    // views themselves.
    return v;
}

void View::setParent(View* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    // Under itself or its own descendant the subtree would own itself and leave the tree.
    for (const View* p = parent; p; p = p->parent_) {
        if (p != this) continue;
#ifndef NDEBUG
        debugLog().error("view '{}' cannot move under '{}': it would make a cycle", name_,
                         parent->name_);
#endif
        return;
    }
    // Both values must be read through the old parent, before the move.
    const bool wasActive = activeInHierarchy();
    const Vec3 world = worldPosition();
    auto& from = parent_ ? parent_->children_ : runtime_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    // Ownership is taken out first, since erasing the entry would otherwise destroy this view.
    std::unique_ptr<View> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    auto& to = parent ? parent->children_ : runtime_->roots_;
    to.push_back(std::move(self));
    // Converts through the new parent, so parent_ must already be set. Only the position is kept;
    // rotation and scale now apply relative to the new parent.
    if (keepWorldPosition) setWorldPosition(world);
    if (active_ && activeInHierarchy() != wasActive) propagateActive(!wasActive);
    runtime_->requestRedraw();
}

void View::markPersistent() {
    // Has to become a root, because persistent() reads only the flag of the topmost view.
    if (parent_) setParent(nullptr, true);
    persistent_ = true;
}

bool View::persistent() const {
    const View* v = this;
    while (v->parent_) v = v->parent_;
    return v->persistent_;
}

void View::destroy() {
    // Queues a view once, however often it is called. Its children do not get the flag.
    if (destroyPending_) return;
    destroyPending_ = true;
    runtime_->queueDestroy(this);
}

void View::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Set before the component reaches the runtime, so that its view() and runtime() work from
    // then on.
    c->view_ = this;
    if (c->wantsUpdate_) runtime_->countUpdater(true);
    components_.push_back(std::move(component));
    runtime_->queueAwake(c);
}

}  // namespace lp
