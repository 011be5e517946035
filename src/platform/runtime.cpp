/*
 * Drives one frame as a fixed sequence and owns the view tree that the frame works on. A new
 * component passes through awake (at once, or when the outermost batch closes), then start, then
 * update for as long as it is active and wants it. Views queued for destruction are only marked at
 * first and freed after the tweens, so callbacks earlier in the frame do not lose the objects they
 * hold. The awake and start queues hold raw pointers, so destroyTree() must take a component out
 * of them before its view is freed.
 */
#include "platform/runtime.h"

#include <algorithm>

#include "platform/ads_sdk.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/services.h"
#include "platform/tween.h"

namespace lp {

Runtime::Runtime(Services& services)
    : services_(services),
      tweens_(std::make_unique<TweenManager>(*this)),
      input_(std::make_unique<InputSystem>(*this)),
      camera_(std::make_unique<Camera>()),
      audio_(std::make_unique<AudioSystem>(services.audioDevice)) {}

Runtime::~Runtime() {
    tearingDown_ = true;
    // Persistent views too: every component gets its onDisable / onDestroy.
    while (!roots_.empty()) {
        destroyTree(*roots_.back());
        roots_.pop_back();
    }
}

void Runtime::step(float seconds) {
    input_->dispatch();
    if (services_.ads) services_.ads->pump();  // SDK events arrive here, on the main loop
    runStarts();
    runUpdates(seconds);
    tweens_->step(seconds);
    flushDestroys();
    switchScene();
    // Advanced last: in step(0.5) from time 2.0, everything called above still reads 2.0.
    time_ += seconds;
    ++frame_;
}

View& Runtime::createRoot(std::string name) {
    roots_.push_back(std::unique_ptr<View>(new View(*this, std::move(name))));
    redraw_ = true;
    return *roots_.back();
}

View& Runtime::createCanvas(std::string name) {
    View& v = createRoot(std::move(name));
    v.setLocalPosition({0.0f, 0.0f, kCanvasPlaneZ});
    v.setLocalScale(Vec3(1.0f / kCanvasUnitsPerWorldUnit));
    v.setSize({kCanvasWidth, kCanvasHeight});
    return v;
}

std::vector<View*> Runtime::rootsInDrawOrder() const {
    std::vector<View*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_) out.push_back(r.get());
    // Stable, so roots with equal sort orders stay in creation order.
    std::stable_sort(out.begin(), out.end(),
                     [](View* a, View* b) { return a->sortOrder() < b->sortOrder(); });
    return out;
}

// A handle outlives its view harmlessly: once slot 3 of generation 1 is released the slot holds
// generation 2, so {3, 1} gives null even after another view has taken the slot.
View* Runtime::resolve(ViewHandle handle) const {
    if (handle.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[handle.index];
    return s.generation == handle.generation ? s.view : nullptr;
}

namespace {
View* findIn(View* v, std::string_view name) {
    // An inactive or dying view hides its whole subtree from the search.
    if (!v->activeSelf() || v->destroyPending()) return nullptr;
    if (v->name() == name) return v;
    for (std::size_t i = 0; i < v->childCount(); ++i) {
        if (View* hit = findIn(v->child(i), name)) return hit;
    }
    return nullptr;
}
}  // namespace

View* Runtime::find(std::string_view name) const {
    for (View* r : rootsInDrawOrder()) {
        if (View* hit = findIn(r, name)) return hit;
    }
    return nullptr;
}

View& Runtime::instantiate(const Template& tmpl, View* parent) {
    // Opened before the root exists, so components awake only after build has filled the subtree.
    // Inside a caller's batch the depth falls from 2 to 1 here and they keep waiting.
    beginBatch();
    View& root = parent ? parent->createChild(tmpl.name) : createRoot(tmpl.name);
    if (tmpl.build) tmpl.build(root);
    endBatch();
    return root;
}

void Runtime::registerScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

void Runtime::loadScene(const std::string& name) {
    // An unknown name is ignored. A later call in the same frame replaces an earlier one, and
    // naming the current scene rebuilds it.
    if (scenes_.count(name)) pendingScene_ = name;
}

void Runtime::endBatch() {
    if (--batchDepth_ > 0) return;
    // Swap out: awakes may create more (nested batches flush their own queue).
    std::vector<Component*> queue;
    // The depth is already 0 here, so a component that an awake adds outside a batch wakes at
    // once, ahead of the rest of this queue.
    queue.swap(awakeQueue_);
    for (Component* c : queue) awakeNow(c);
}

// step() never resets redraw_; it stays set until clearRedraw() is called.
bool Runtime::needsRedraw() const {
    return redraw_ || anyUpdating_ || tweens_->animating() || input_->active();
}

bool Runtime::moving() const {
    return anyUpdating_ || tweens_->animating();
}

double Runtime::secondsToNextDeadline() const {
    if (needsRedraw() || !startQueue_.empty() || !destroyQueue_.empty() || !pendingScene_.empty())
        return 0;
    // With a tween event due in 0.8 s and an ad timer in 0.3 s, the answer is 0.3.
    double wait = tweens_->secondsToNextEvent();
    if (services_.ads) wait = std::min(wait, services_.ads->secondsToNextEvent());
    return wait;
}

void Runtime::countUpdater(bool wants) {
    if (wants) {
        ++updaters_;
    } else if (updaters_ > 0) {
        // The guard keeps the unsigned count from wrapping to a huge value, which would defeat the
        // shortcut in runUpdates().
        --updaters_;
    }
}

ViewHandle Runtime::allocateHandle(View* view) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].view = view;
    return {index, slots_[index].generation};
}

void Runtime::releaseHandle(ViewHandle handle) {
    if (handle.index >= slots_.size()) return;
    Slot& s = slots_[handle.index];
    // A second release of the same handle stops here; otherwise the index would enter freeSlots_
    // twice and two views would share a slot.
    if (s.generation != handle.generation) return;
    s.view = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 is the null handle
    freeSlots_.push_back(handle.index);
}

void Runtime::queueAwake(Component* component) {
    if (batchDepth_ > 0) {
        awakeQueue_.push_back(component);
    } else {
        awakeNow(component);
    }
}

void Runtime::awakeNow(Component* c) {
    // A view destroyed before its components woke (a duplicate singleton) initialises nothing.
    if (c->destroyed_ || c->awoken_ || c->view_->destroyPending()) return;
    c->awoken_ = true;
    c->awake();
    // awake() may have destroyed its own view, which must then get neither onEnable nor start.
    if (c->destroyed_ || c->view_->destroyPending()) return;
    if (c->enabled_ && c->view_->activeInHierarchy() && !c->enableNotified_) {
        c->enableNotified_ = true;
        c->onEnable();
        queueStart(c);
    }
    redraw_ = true;
}

void Runtime::queueStart(Component* c) {
    if (c->startQueued_ || c->started_) return;
    c->startQueued_ = true;
    startQueue_.push_back(c);
}

void Runtime::runStarts() {
    // Starts may create components whose starts also belong before this frame.
    while (!startQueue_.empty()) {
        std::vector<Component*> queue;
        queue.swap(startQueue_);
        for (Component* c : queue) {
            // Cleared before the checks, because queueStart() refuses a component still flagged as
            // queued and a skipped one could never come back.
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_ || c->view_->destroyPending()) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again by its next onEnable
            c->started_ = true;
            c->start();
        }
    }
}

void Runtime::updateTree(View& v, float seconds, bool& any) {
    if (!v.active_ || v.destroyPending_) return;
    // By index, since an update may add components and reallocate the vector. One added now has
    // not started, so its first update comes in a later frame.
    for (std::size_t i = 0; i < v.components_.size(); ++i) {
        Component* c = v.components_[i].get();
        if (!c->wantsUpdate_ || !c->started_ || !c->isActiveAndEnabled()) continue;
        any = true;
        c->update(seconds);
    }
    for (std::size_t i = 0; i < v.children_.size(); ++i) updateTree(*v.children_[i], seconds, any);
}

void Runtime::runUpdates(float seconds) {
    // Most frames of a still screen have no updating component: skip the walk of the tree.
    if (updaters_ == 0) {
        anyUpdating_ = false;
        return;
    }
    bool any = false;
    for (View* r : rootsInDrawOrder()) updateTree(*r, seconds, any);
    anyUpdating_ = any;
}

void Runtime::queueDestroy(View* view) {
    destroyQueue_.push_back(view);
    redraw_ = true;
}

void Runtime::flushDestroys() {
    while (!destroyQueue_.empty()) {
        std::vector<View*> queue;
        // Destroys requested by the callbacks below land in the emptied member queue, and the
        // outer loop handles them in this same flush.
        queue.swap(destroyQueue_);
        // Views under another pending view go with it.
        std::vector<View*> tops;
        for (View* v : queue) {
            bool covered = false;
            for (View* p = v->parent(); p; p = p->parent()) {
                if (p->destroyPending()) {
                    covered = true;
                    break;
                }
            }
            // If a parent and its child are both queued, only the parent is kept: freeing it frees
            // the child, whose pointer would then dangle.
            if (!covered) tops.push_back(v);
        }
        for (View* v : tops) {
            destroyTree(*v);
            auto& list = v->parent() ? v->parent()->children_ : roots_;
            // Erasing the owning pointer is what frees the view, so it follows the callbacks.
            std::erase_if(list, [&](auto& p) { return p.get() == v; });
        }
    }
}

namespace {
void collectComponents(View& v, std::vector<Component*>& out) {
    for (auto& c : v.components()) out.push_back(c.get());
    for (std::size_t i = 0; i < v.childCount(); ++i) collectComponents(*v.child(i), out);
}
}  // namespace

void Runtime::markTree(View& v) {
    v.destroyPending_ = true;
    for (auto& ch : v.children_) markTree(*ch);
}

// Marking comes first so that searches, starts and updates skip the subtree while callbacks run.
// All onDisable calls finish before the first onDestroy, and the flat list keeps the walk
// independent of changes to the tree.
void Runtime::destroyTree(View& view) {
    markTree(view);
    std::vector<Component*> comps;
    collectComponents(view, comps);
    for (Component* c : comps) {
        if (c->enableNotified_ && !c->destroyed_) {
            c->enableNotified_ = false;
            c->onDisable();
        }
    }
    for (Component* c : comps) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        // Keeps updaters_ matched to live components; a leftover count would make every later
        // frame walk the tree.
        if (c->wantsUpdate_) countUpdater(false);
        // A component that never awoke has nothing to undo and gets no onDestroy.
        if (c->awoken_) c->onDestroy();
        forget(c);
    }
}

void Runtime::forget(Component* c) {
    std::erase(startQueue_, c);
    std::erase(awakeQueue_, c);
}

void Runtime::switchScene() {
    if (pendingScene_.empty()) return;
    const std::string name = std::move(pendingScene_);
    // A moved-from string has no guaranteed content. Clearing it before any callback also lets a
    // loadScene() made during the switch stand as the request for the next step.
    pendingScene_.clear();
    // Leave the old scene: every root that does not survive goes now.
    for (std::size_t i = roots_.size(); i-- > 0;) {
        // Walking backwards, an erase shifts only roots already visited: of A, P (persistent), B,
        // first B goes, then A, and P stays.
        if (roots_[i]->persistent_) continue;
        destroyTree(*roots_[i]);
        roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Finishes destroys queued by the teardown callbacks before the new scene is built.
    flushDestroys();
    // Set before the builder runs, so the builder and the awakes it causes read the new name.
    sceneName_ = name;
    beginBatch();
    scenes_[name](*this);
    endBatch();
    // The scene's starts set its starting state (an intro's first pose); the frame drawn after
    // this step must show that, not the layout the builder left.
    runStarts();
    redraw_ = true;
}

}  // namespace lp
