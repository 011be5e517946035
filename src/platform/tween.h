#pragma once
// Tweens, sequences and delayed calls, all owned by the runtime's TweenManager and advanced
// once per frame in virtual seconds.
//
// Game code holds weak handles (`Tween`, `Sequence`): a handle to a tween that has ended is
// harmless, every setter on it does nothing. A tween bound to a view reaches it through the
// view's generational handle, so a destroyed view silently ends its tweens (no completion).
//
// Each step is a small event simulation: starts, completions, sequence hand-overs and delayed
// calls run in time order at their exact moment, and anything a callback creates starts at
// that moment with the rest of the step still to run. Slicing the same span of time into
// different frames therefore leaves the same values and the same callback order. Tweens
// created outside a step (input, a component's start) first advance on the next step.
//
//     auto t = runtime().tweens().moveLocal(view, {0, 0, 0}, 0.5f)
//                  .setEase(Ease::easeInOutSine)
//                  .onComplete([] { ... });

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/easing.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Runtime;
class TweenManager;

enum class Axis { x, y, z };
enum class LoopMode {
    restart,  // each loop starts again from `from`
    // Each loop goes there and back, the way back being the way there played in reverse
    // (same curve); a ping-pong tween ends where it began.
    pingPong,
};

// Handle to a tween or a delayed call. Setters apply to the tween as it runs (change the
// easing of a tween that was just returned to you, for example) and chain.
class Tween {
  public:
    Tween() = default;

    // Pending (waiting for its delay or its turn in a sequence) or running.
    bool alive() const;
    void cancel();  // no completion; cancelling a sequence's step cancels the whole sequence

    Tween& setEase(Ease curve);
    // Scales the back curves' overshoot: 1 is the standard 1.70158.
    Tween& setOvershoot(float factor);
    // Seconds before the tween starts; only before it has started. In a sequence, the gap
    // between the previous step's end and this one's start.
    Tween& setDelay(float seconds);
    // Start value; without it the target's value at the moment the tween starts is used.
    Tween& setFrom(Vec3 value);
    Tween& setFrom(float value);
    // `count` passes of the duration each (negative: forever, never completes).
    Tween& setLoops(int count, LoopMode mode = LoopMode::restart);
    // There and back once; the completion runs after the return.
    Tween& setPingPong() { return setLoops(1, LoopMode::pingPong); }
    // Runs after every advance of a running tween (once per step at most).
    Tween& onUpdate(std::function<void()> fn);
    // Runs once when the tween ends normally (never when cancelled or its view is gone).
    // Replaces an earlier one. For a delayed call it runs right after the call's function.
    Tween& onComplete(std::function<void()> fn);
    // Destroys the target view when the tween completes (after the completion step).
    Tween& setDestroyOnComplete(bool value = true);

    bool operator==(const Tween&) const = default;

  protected:
    friend class TweenManager;
    Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}

    TweenManager* manager_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// Tweens that run one after another. Time left over when a step ends carries into the next
// step, and each step's "from" is read when that step begins. Delay and completion come
// from Tween; easing and loops do not apply to a sequence.
class Sequence : public Tween {
  public:
    Sequence() = default;
    // Takes a tween that has not started and belongs to no other sequence; it leaves
    // independent play and waits for its turn. Anything else is ignored.
    Sequence& append(Tween step);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);

  private:
    friend class TweenManager;
    using Tween::Tween;
};

class TweenManager {
  public:
    explicit TweenManager(Runtime& runtime);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances every tween and delayed call by `seconds` (negative or NaN counts as 0).
    void step(float seconds);
    // Whether anything is pending or running: the backend redraws while this holds.
    bool active() const { return live_ > 0; }
    std::size_t liveCount() const { return live_; }
    // Whether a running tween changes a value on every step (pending ones only wait).
    bool animating() const;
    // Seconds until the next pending start or delayed call (0 while anything animates);
    // infinity when nothing is pending.
    double secondsToNextEvent() const;
    // The manager's clock: the total of every step so far; inside a callback, the exact
    // moment that callback stands for.
    double time() const { return creationTime(); }

    // Property tweens of a view.
    Tween moveLocal(View& target, Vec3 to, float duration);
    Tween moveLocal(View& target, Axis axis, float to, float duration);
    Tween moveLocalX(View& target, float to, float duration) {
        return moveLocal(target, Axis::x, to, duration);
    }
    Tween moveLocalY(View& target, float to, float duration) {
        return moveLocal(target, Axis::y, to, duration);
    }
    Tween moveLocalZ(View& target, float to, float duration) {
        return moveLocal(target, Axis::z, to, duration);
    }
    Tween moveWorld(View& target, Vec3 to, float duration);
    Tween moveWorld(View& target, Axis axis, float to, float duration);
    Tween scale(View& target, Vec3 to, float duration);

    // A float read with `get` when the tween starts and written with `set` on every advance;
    // ends with `owner`. Image and fader opacity are thin helpers over this.
    Tween property(View& owner, std::function<float()> get, std::function<void(float)> set,
                   float to, float duration);
    // A plain value from `from` to `to`; `onValue` receives the eased value on every advance.
    // The owned form ends silently with its view.
    Tween value(float from, float to, float duration, std::function<void(float)> onValue);
    Tween value(View& owner, float from, float to, float duration,
                std::function<void(float)> onValue);

    // Runs `fn` after `seconds`. The owned form ends silently when its view is destroyed.
    Tween delayedCall(float seconds, std::function<void()> fn);
    Tween delayedCall(View& owner, float seconds, std::function<void()> fn);

    // An empty sequence, started at once unless delayed. The owned form is cancelled with its
    // view's tweens and ends silently with it, like its steps do with theirs.
    Sequence sequence();
    Sequence sequence(View& owner);

    // Every tween, sequence and delayed call bound to `view`; returns how many were ended.
    int cancelAll(const View& view);
    bool hasTweens(const View& view) const;
    // Everything, bound or not.
    void clear();

  private:
    friend class Tween;
    friend class Sequence;
    struct Item;
    enum class Kind : std::uint8_t;

    Item* resolve(const Tween& handle) const;
    Item& create(Kind kind, const View* owner);
    Tween handleOf(const Item& item);
    double creationTime() const { return stepping_ ? eventTime_ : now_; }
    double nextEvent(const Item& item) const;
    void process(Item& item, double when);
    void begin(Item& item, double when);
    void finish(Item& item, double when);
    void kill(Item& item);
    void killTree(Item& item);
    bool bound(const Item& item) const;
    void apply(Item& item, double when);
    void applyFinal(Item& item);
    Vec3 read(const Item& item, const View* target) const;
    void write(Item& item, Vec3 value);
    void syncTarget(const Item& starting, double when);
    void runUpdate(Item& item);
    void index(Item& item);
    void unindex(Item& item);
    void collect(bool always);
    void appendStep(const Tween& sequence, const Tween& step);
    void appendCall(const Tween& sequence, float delay, std::function<void()> fn);

    Runtime& runtime_;
    std::vector<std::unique_ptr<Item>> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> generations_;
    std::vector<Item*> order_;  // creation order: ties and updates go oldest first
    std::unordered_map<std::uint64_t, std::vector<Item*>> byTarget_;
    std::size_t live_ = 0;
    std::size_t deadInOrder_ = 0;
    std::vector<Item*> graveyard_;  // ended, freed at the next sweep
    bool stepping_ = false;
    double now_ = 0;
    double eventTime_ = 0;
};

}  // namespace lp
