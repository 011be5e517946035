/*
 * Runs value changes, delayed calls and sequences on a clock that step() advances. Creating one
 * puts an Item in a slot and in order_ and returns a handle of slot index and generation. step()
 * first handles starts and ends in time order through process(), begin() and finish(), then brings
 * the running tweens to their value at the end of the step. Ended items are only marked dead and
 * put in graveyard_; collect() frees them later, so pointers held by loops and callers stay valid
 * during a step.
 */
#include "platform/tween.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/device.h"
#include "platform/runtime.h"

namespace lp {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// Events this close after the end of a step still belong to it: decimal durations are not
// exact in float, and six 0.07 s steps must fit in one 0.42 s frame.
constexpr double kSlack = 1e-5;
// A callback that keeps scheduling zero-delay work would otherwise spin forever in one step.
constexpr int kMaxEventsPerStep = 100000;

// Negative, NaN and infinite times become 0, so event times stay finite and none comes before the
// item was scheduled.
float sanitise(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

// Index 5 with generation 2 gives 0x500000002. A view that reuses index 5 has another generation
// and so another key, and does not inherit the old view's items.
std::uint64_t keyOf(ViewHandle h) {
    return (static_cast<std::uint64_t>(h.index) << 32) | h.generation;
}

}  // namespace

enum class TweenManager::Kind : std::uint8_t {
    // Tweens with a duration and a value, in the order isTween() relies on.
    localPosition,
    localAxis,
    worldPosition,
    worldAxis,
    localScale,
    property,
    value,
    // Instant items.
    call,
    // Once started, a sequence has no timed event of its own; its last step finishes it.
    sequence,
};

// One struct serves all kinds, each using part of the fields. The slot owns it through a pointer,
// so its address survives the growth of slots_, and order_, byTarget_, parent and steps can hold
// raw pointers.
struct TweenManager::Item {
    Kind kind{};
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    ViewHandle target;  // the view it is bound to, if any
    int axis = 0;
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    // While false, begin() reads the start value from the target when the tween starts, not when
    // it is created.
    bool hasFrom = false;
    float duration = 0;
    float delay = 0;
    Ease curve = Ease::linear;
    float overshoot = 1;
    int loops = 1;  // negative: forever
    bool pingPong = false;
    bool destroyOnComplete = false;

    bool scheduled = true;  // false while waiting for its turn in a sequence
    bool started = false;
    // Set by kill(). The memory stays until collect(), so every walk over order_ has to test this
    // first.
    bool dead = false;
    double scheduleTime = 0;  // start = scheduleTime + delay
    double startTime = 0;

    std::function<float()> get;
    std::function<void(float)> set;
    std::function<void()> action;  // a delayed call's function
    std::function<void()> update;
    std::function<void()> complete;

    Item* parent = nullptr;  // the sequence it is a step of
    // A finished step becomes null here, since its memory may be freed while the sequence goes on.
    std::vector<Item*> steps;
    std::size_t current = 0;

    bool isTween() const { return kind <= Kind::value; }
    // A duration of 0.5 s with 3 ping-pong loops lasts 0.5 * 3 * 2 = 3 s. Endless loops are
    // negative and would give a negative length, so callers test loops first.
    double totalDuration() const {
        if (duration <= 0) return 0;
        return static_cast<double>(duration) * loops * (pingPong ? 2 : 1);
    }
    Item& root() {
        Item* r = this;
        while (r->parent) r = r->parent;
        return *r;
    }
};

// ---- handles ----

bool Tween::alive() const {
    return manager_ && manager_->resolve(*this);
}

// Cancelling a step ends the whole sequence around it, because killing starts at the root. No
// completion callback runs. Inside step() nothing is freed here, as the loop there may still be
// using the item.
void Tween::cancel() {
    if (!manager_) return;
    if (auto* it = manager_->resolve(*this)) {
        manager_->killTree(it->root());
        if (!manager_->stepping_) manager_->collect(false);
    }
}

Tween& Tween::setEase(Ease curve) {
    if (auto* it = manager_ ? manager_->resolve(*this) : nullptr) it->curve = curve;
    return *this;
}

Tween& Tween::setOvershoot(float factor) {
    if (auto* it = manager_ ? manager_->resolve(*this) : nullptr) {
        it->overshoot = std::isfinite(factor) ? factor : 1.0f;
    }
    return *this;
}

// Ignored after the start, when the delay has already been spent.
Tween& Tween::setDelay(float seconds) {
    auto* it = manager_ ? manager_->resolve(*this) : nullptr;
    if (it && !it->started) it->delay = sanitise(seconds);
    return *this;
}

Tween& Tween::setFrom(Vec3 value) {
    if (auto* it = manager_ ? manager_->resolve(*this) : nullptr) {
        it->from = value;
        it->hasFrom = true;
    }
    return *this;
}

// The number fills all three components: single-value kinds use x, and a scale becomes uniform.
Tween& Tween::setFrom(float value) {
    return setFrom(Vec3(value));
}

// A count of 0 means 1, and a negative count runs for ever. One ping-pong loop is a leg out and a
// leg back, so it takes twice the duration.
Tween& Tween::setLoops(int count, LoopMode mode) {
    if (auto* it = manager_ ? manager_->resolve(*this) : nullptr) {
        it->loops = count == 0 ? 1 : count;
        it->pingPong = mode == LoopMode::pingPong;
    }
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
    if (auto* it = manager_ ? manager_->resolve(*this) : nullptr) it->update = std::move(fn);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    if (auto* it = manager_ ? manager_->resolve(*this) : nullptr) it->complete = std::move(fn);
    return *this;
}

Tween& Tween::setDestroyOnComplete(bool value) {
    if (auto* it = manager_ ? manager_->resolve(*this) : nullptr) it->destroyOnComplete = value;
    return *this;
}

Sequence& Sequence::append(Tween step) {
    if (manager_) manager_->appendStep(*this, step);
    return *this;
}

// A pause is a delayed call without a function: when its delay is over, begin() has nothing to run
// and finishes it, which moves the sequence on.
Sequence& Sequence::appendInterval(float seconds) {
    if (manager_) manager_->appendCall(*this, seconds, nullptr);
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (manager_) manager_->appendCall(*this, 0.0f, std::move(fn));
    return *this;
}

// ---- manager ----

TweenManager::TweenManager(Runtime& runtime) : runtime_(runtime) {}

TweenManager::~TweenManager() = default;

// A handle is good only while its slot holds a live item of the same generation. Setters on an
// ended tween therefore do nothing, and a reused slot is not taken for the old item.
TweenManager::Item* TweenManager::resolve(const Tween& handle) const {
    if (handle.index_ >= slots_.size()) return nullptr;
    Item* it = slots_[handle.index_].get();
    if (!it || it->generation != handle.generation_ || it->dead) return nullptr;
    return it;
}

Tween TweenManager::handleOf(const Item& item) {
    return Tween(this, item.index, item.generation);
}

// Reuses a freed slot if there is one. The item joins the back of order_, which keeps that list in
// creation order; step() relies on this to break ties.
TweenManager::Item& TweenManager::create(Kind kind, const View* owner) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        generations_.push_back(1);
    }
    slots_[slot] = std::make_unique<Item>();
    Item& it = *slots_[slot];
    it.kind = kind;
    it.index = slot;
    it.generation = generations_[slot];
    if (owner) it.target = owner->handle();
    it.scheduleTime = creationTime();
    order_.push_back(&it);
    ++live_;
    index(it);
    return it;
}

Tween TweenManager::moveLocal(View& target, Vec3 to, float duration) {
    Item& it = create(Kind::localPosition, &target);
    it.to = to;
    it.duration = sanitise(duration);
    return handleOf(it);
}

// The number travels in x, and write() changes only the chosen axis with it.
Tween TweenManager::moveLocal(View& target, Axis axis, float to, float duration) {
    Item& it = create(Kind::localAxis, &target);
    it.axis = static_cast<int>(axis);
    it.to = Vec3(to);
    it.duration = sanitise(duration);
    return handleOf(it);
}

Tween TweenManager::moveWorld(View& target, Vec3 to, float duration) {
    Item& it = create(Kind::worldPosition, &target);
    it.to = to;
    it.duration = sanitise(duration);
    return handleOf(it);
}

Tween TweenManager::moveWorld(View& target, Axis axis, float to, float duration) {
    Item& it = create(Kind::worldAxis, &target);
    it.axis = static_cast<int>(axis);
    it.to = Vec3(to);
    it.duration = sanitise(duration);
    return handleOf(it);
}

Tween TweenManager::scale(View& target, Vec3 to, float duration) {
    Item& it = create(Kind::localScale, &target);
    it.to = to;
    it.duration = sanitise(duration);
    return handleOf(it);
}

Tween TweenManager::property(View& owner, std::function<float()> get,
                             std::function<void(float)> set, float to, float duration) {
    Item& it = create(Kind::property, &owner);
    it.get = std::move(get);
    it.set = std::move(set);
    it.to = Vec3(to);
    it.duration = sanitise(duration);
    return handleOf(it);
}

Tween TweenManager::value(float from, float to, float duration,
                          std::function<void(float)> onValue) {
    Item& it = create(Kind::value, nullptr);
    it.from = Vec3(from);
    it.hasFrom = true;
    it.to = Vec3(to);
    it.duration = sanitise(duration);
    it.set = std::move(onValue);
    return handleOf(it);
}

Tween TweenManager::value(View& owner, float from, float to, float duration,
                          std::function<void(float)> onValue) {
    Tween t = value(from, to, duration, std::move(onValue));
    Item& it = *resolve(t);
    it.target = owner.handle();
    // create() saw no view and left the item out of byTarget_, so it is indexed once the owner is
    // known.
    index(it);
    return t;
}

Tween TweenManager::delayedCall(float seconds, std::function<void()> fn) {
    Item& it = create(Kind::call, nullptr);
    it.delay = sanitise(seconds);
    it.action = std::move(fn);
    return handleOf(it);
}

Tween TweenManager::delayedCall(View& owner, float seconds, std::function<void()> fn) {
    Item& it = create(Kind::call, &owner);
    it.delay = sanitise(seconds);
    it.action = std::move(fn);
    return handleOf(it);
}

Sequence TweenManager::sequence() {
    Item& it = create(Kind::sequence, nullptr);
    return Sequence(this, it.index, it.generation);
}

Sequence TweenManager::sequence(View& owner) {
    Item& it = create(Kind::sequence, &owner);
    return Sequence(this, it.index, it.generation);
}

// Does nothing if either item has ended, or if the step has started, has a parent or belongs to
// another manager. An accepted step loses its own schedule: it has no event until the sequence
// reaches it, and its delay counts from that moment.
void TweenManager::appendStep(const Tween& sequence, const Tween& step) {
    if (step.manager_ != this) return;
    Item* seq = resolve(sequence);
    Item* s = resolve(step);
    if (!seq || !s || seq->kind != Kind::sequence || s->started || s->parent) return;
    for (Item* p = seq; p; p = p->parent) {
        if (p == s) return;  // a sequence cannot contain itself
    }
    s->parent = seq;
    s->scheduled = false;
    seq->steps.push_back(s);
}

void TweenManager::appendCall(const Tween& sequence, float delay, std::function<void()> fn) {
    // Without this, the call would be created, refused by appendStep() and then run on its own.
    if (!resolve(sequence)) return;
    Item& call = create(Kind::call, nullptr);
    call.delay = sanitise(delay);
    call.action = std::move(fn);
    appendStep(sequence, handleOf(call));
}

// Ends the sequences these items belong to as well, without completion callbacks. Items that die
// along with an earlier one are not counted: a sequence and two of its steps bound to this view
// count as 1.
int TweenManager::cancelAll(const View& view) {
    auto found = byTarget_.find(keyOf(view.handle()));
    if (found == byTarget_.end()) return 0;
    const std::vector<Item*> items = found->second;  // killing edits the index
    int ended = 0;
    for (Item* it : items) {
        if (it->dead) continue;  // went with a sequence cancelled a moment ago
        ++ended;
        killTree(it->root());
    }
    if (!stepping_) collect(false);
    return ended;
}

bool TweenManager::hasTweens(const View& view) const {
    // unindex() removes empty lists, so the key alone is proof of a live item. Delayed calls and
    // sequences bound to the view count too.
    return byTarget_.count(keyOf(view.handle())) != 0;
}

void TweenManager::clear() {
    for (Item* it : order_) kill(*it);
    if (!stepping_) collect(true);
}

// ---- the step ----

void TweenManager::step(float seconds) {
    if (stepping_) return;  // a callback stepping the clock it runs on would corrupt it
    seconds = sanitise(seconds);
    const double end = now_ + seconds;
    stepping_ = true;

    // Starts, completions and delayed calls in time order, ties oldest first.
    int events = 0;
    for (;; ++events) {
        // Searched afresh after each event, because a callback may add, cancel or start items. The
        // strict comparison below keeps the oldest of equal times.
        Item* next = nullptr;
        double when = kNever;
        for (Item* it : order_) {
            if (it->dead) continue;
            const double t = nextEvent(*it);
            if (t < when) {
                when = t;
                next = it;
            }
        }
        if (!next || when > end + kSlack) break;
        // The waiting events keep their times, which the clock will have passed, so the next step
        // takes them up first.
        if (events == kMaxEventsPerStep) {
            debugLog().warn("tweens: more than {} events in one step; the rest waits", events);
            break;
        }
        // Events run at their own time, not the frame's. In a step from 1.0 to 1.5 s, a sequence
        // step ending at 1.3 hands over at 1.3, and the next one, without a delay, is shown 0.2 s
        // in.
        eventTime_ = when;
        process(*next, when);
        // Long chains of short-lived items would make every scan slower; items stay
        // allocated until the step ends, only the list forgets them.
        if (deadInOrder_ > 64 && deadInOrder_ * 2 > order_.size()) {
            std::erase_if(order_, [](const Item* it) { return it->dead; });
            deadInOrder_ = 0;
        }
    }

    // Everything still running shows its value at the end of the step.
    now_ = end;
    eventTime_ = end;
    const std::size_t count = order_.size();  // tweens made by these callbacks wait
    for (std::size_t i = 0; i < count; ++i) {
        Item& it = *order_[i];
        if (it.dead) continue;
        // Reaches items that are not due yet, too: if the view of a waiting step is gone, its
        // whole sequence ends now.
        if (!bound(it)) {
            killTree(it.root());
            continue;
        }
        if (!it.started || !it.isTween()) continue;
        apply(it, end);
        // The setter called by apply() may have cancelled this tween.
        if (!it.dead) runUpdate(it);
    }

    stepping_ = false;
    collect(true);
}

bool TweenManager::animating() const {
    if (live_ == 0) return false;
    for (const Item* it : order_) {
        if (!it->dead && it->started && it->isTween()) return true;
    }
    return false;
}

// 0 while a tween runs, as it needs every frame; otherwise the wait for the nearest start, or
// infinity when nothing is due. An overdue event gives 0, not a negative wait.
double TweenManager::secondsToNextEvent() const {
    if (live_ == 0) return kNever;
    double when = kNever;
    for (const Item* it : order_) {
        if (it->dead) continue;
        if (it->started && it->isTween()) return 0;
        when = std::min(when, nextEvent(*it));
    }
    return std::max(0.0, when - now_);
}

// Each item has one next event: its start, then, for a tween that is not endless, its end.
// Scheduled at 2.0 with a delay of 0.5, a duration of 0.25 and 2 loops, it starts at 2.5 and ends
// at 3.0.
double TweenManager::nextEvent(const Item& it) const {
    if (!it.scheduled) return kNever;
    if (!it.started) return it.scheduleTime + it.delay;
    if (!it.isTween() || it.loops < 0) return kNever;
    return it.startTime + it.totalDuration();
}

void TweenManager::process(Item& it, double when) {
    if (!bound(it)) {
        killTree(it.root());  // its view is gone: end without a word
        return;
    }
    if (!it.started) {
        begin(it, when);
    } else {
        // The final value is written before the completion callback, which thus sees the view in
        // its end state. The setter may cancel the tween, and then finish() is skipped.
        applyFinal(it);
        if (!it.dead) finish(it, when);
    }
}

void TweenManager::begin(Item& it, double when) {
    it.started = true;
    it.startTime = when;
    switch (it.kind) {
        case Kind::call: {
            std::function<void()> fn = std::move(it.action);
            it.action = nullptr;
            if (fn) fn();
            if (!it.dead) finish(it, when);
            break;
        }
        case Kind::sequence:
            if (it.steps.empty()) {
                // An empty sequence completes the moment it starts.
                finish(it, when);
            } else {
                Item& first = *it.steps.front();
                first.scheduled = true;
                first.scheduleTime = when;
            }
            break;
        default:
            if (!it.hasFrom) {
                syncTarget(it, when);  // other tweens of the view catch up to this moment
                View* view = it.target ? runtime_.resolve(it.target) : nullptr;
                it.from = read(it, view);
                it.hasFrom = true;
            }
            break;
    }
}

// The item is killed first, so its handle is already dead inside the completion callback and
// cancelling the view there cannot end it again. Its memory outlasts the callbacks, because
// collect() waits for the end of the step.
void TweenManager::finish(Item& it, double when) {
    kill(it);
    if (it.complete) {
        std::function<void()> fn = std::move(it.complete);
        it.complete = nullptr;
        fn();
    }
    if (it.destroyOnComplete) {
        if (View* v = runtime_.resolve(it.target)) v->destroy();
    }
    Item* seq = it.parent;
    // The callback may have cancelled the sequence, which must not go on then.
    if (!seq || seq->dead || seq->steps[seq->current] != &it) return;
    seq->steps[seq->current] = nullptr;  // freed with the next clean-up; never touched again
    if (++seq->current < seq->steps.size()) {
        Item& next = *seq->steps[seq->current];
        next.scheduled = true;
        next.scheduleTime = when;  // the time left over goes on to the next step
    } else {
        // A sequence that is itself a step passes the same moment on to its parent.
        finish(*seq, when);
    }
}

void TweenManager::kill(Item& it) {
    // An item must enter graveyard_ only once, or its slot would be freed twice and handed to two
    // new items.
    if (it.dead) return;
    it.dead = true;
    --live_;
    ++deadInOrder_;
    unindex(it);
    graveyard_.push_back(&it);
}

void TweenManager::killTree(Item& it) {
    kill(it);
    for (Item* s : it.steps) {
        // Null entries are steps that finished earlier.
        if (s) killTree(*s);
    }
}

// Checks the views of the item and of every sequence around it; an item with no view anywhere in
// that chain is always bound.
bool TweenManager::bound(const Item& it) const {
    for (const Item* p = &it; p; p = p->parent) {
        if (!p->target) continue;
        const View* v = runtime_.resolve(p->target);
        if (!v) return false;
        // A destroyed view marks only itself until the frame ends; its subtree goes too.
        for (const View* up = v; up; up = up->parent()) {
            if (up->destroyPending()) return false;
        }
    }
    return true;
}

void TweenManager::apply(Item& it, double when) {
    // Also keeps the divisions below from dividing by zero.
    if (it.duration <= 0) {
        applyFinal(it);
        return;
    }
    const double local = std::max(0.0, when - it.startTime);
    if (it.loops >= 0 && local >= it.totalDuration()) {
        applyFinal(it);
        return;
    }
    // With a duration of 0.5 and 0.7 s elapsed, leg is 1 and f is 0.4. In ping-pong an odd leg
    // runs backwards, so f becomes 0.6.
    const double leg = std::floor(local / it.duration);
    float f = static_cast<float>((local - leg * it.duration) / it.duration);
    if (it.pingPong && std::fmod(leg, 2.0) != 0.0) f = 1.0f - f;  // the way back
    const float e = ease(it.curve, f, it.overshoot);
    // std::lerp is exact at both ends and extrapolates for the back curves' overshoot.
    write(it, {std::lerp(it.from.x, it.to.x, e), std::lerp(it.from.y, it.to.y, e),
               std::lerp(it.from.z, it.to.z, e)});
}

void TweenManager::applyFinal(Item& it) {
    if (!it.isTween()) return;
    // A ping-pong ends with a way back, hence at its start value.
    write(it, it.pingPong ? it.from : it.to);
}

// Single values fill all three components, so apply() can treat every kind alike. Without a view,
// a scale reads as 1 and a position as 0.
Vec3 TweenManager::read(const Item& it, const View* view) const {
    switch (it.kind) {
        case Kind::localPosition:
            return view ? view->localPosition() : Vec3(0.0f);
        case Kind::localAxis:
            return Vec3(view ? view->localPosition()[it.axis] : 0.0f);
        case Kind::worldPosition:
            return view ? view->worldPosition() : Vec3(0.0f);
        case Kind::worldAxis:
            return Vec3(view ? view->worldPosition()[it.axis] : 0.0f);
        case Kind::localScale:
            return view ? view->localScale() : Vec3(1.0f);
        case Kind::property:
            return Vec3(it.get ? it.get() : 0.0f);
        default:
            return it.from;
    }
}

void TweenManager::write(Item& it, Vec3 v) {
    if (it.kind == Kind::property || it.kind == Kind::value) {
        if (it.set) it.set(v.x);
        return;
    }
    View* view = runtime_.resolve(it.target);
    if (!view) return;
    switch (it.kind) {
        case Kind::localPosition:
            view->setLocalPosition(v);
            break;
        case Kind::localAxis: {
            // The other axes are read at the time of writing, so an x tween and a y tween can run
            // on one view together.
            Vec3 p = view->localPosition();
            p[it.axis] = v.x;
            view->setLocalPosition(p);
            break;
        }
        case Kind::worldPosition:
            view->setWorldPosition(v);
            break;
        case Kind::worldAxis: {
            Vec3 p = view->worldPosition();
            p[it.axis] = v.x;
            view->setWorldPosition(p);
            break;
        }
        case Kind::localScale:
            view->setLocalScale(v);
            break;
        default:
            break;
    }
}

// Without this, a tween starting in mid-step would read the view as the last step left it. If one
// starts at 1.3 while another has been moving the view since 1.0, it begins from the other's value
// at 1.3.
void TweenManager::syncTarget(const Item& starting, double when) {
    if (!starting.target) return;
    auto found = byTarget_.find(keyOf(starting.target));
    if (found == byTarget_.end()) return;
    const std::vector<Item*> items = found->second;  // setters may cancel
    for (Item* other : items) {
        if (other == &starting || other->dead || !other->started || !other->isTween()) continue;
        apply(*other, when);
    }
}

void TweenManager::runUpdate(Item& it) {
    if (!it.update) return;
    // Moved out so that the hook may replace itself while it runs.
    std::function<void()> fn = std::move(it.update);
    it.update = nullptr;
    fn();
    if (!it.update) it.update = std::move(fn);
}

void TweenManager::index(Item& it) {
    if (it.target) byTarget_[keyOf(it.target)].push_back(&it);
}

void TweenManager::unindex(Item& it) {
    if (!it.target) return;
    auto found = byTarget_.find(keyOf(it.target));
    if (found == byTarget_.end()) return;
    std::erase(found->second, &it);
    if (found->second.empty()) byTarget_.erase(found);
}

void TweenManager::collect(bool always) {
    if (graveyard_.empty()) return;
    // Outside a step, cancelling stays a cheap lookup: the sweep waits until it pays.
    if (!always && (deadInOrder_ < 64 || deadInOrder_ * 2 < order_.size())) return;
    // order_ has to forget the dead before their slots are freed, or it would keep dangling
    // pointers.
    if (deadInOrder_ > 0) std::erase_if(order_, [](const Item* it) { return it->dead; });
    deadInOrder_ = 0;
    for (Item* it : graveyard_) {
        const std::uint32_t i = it->index;
        slots_[i].reset();
        // The new generation makes old handles fail in resolve(). On overflow it skips 0 and goes
        // on from 1.
        if (++generations_[i] == 0) generations_[i] = 1;
        freeSlots_.push_back(i);
    }
    graveyard_.clear();
}

}  // namespace lp
