#pragma once
// The real-time frame loop, split so every host can drive it: FrameLoop::frame() is one whole
// frame at the host's clock, FrameLoop::idleSeconds() says how long the host may then sleep.
// A desktop host sleeps on its event queue (runFrameLoop); a browser host calls frame() from its
// animation callback and skips the sleep.
//
// When nothing animates, the host sleeps until the runtime's next deadline (a tween's start, a
// delayed call, an ad timer) or an event; the clock then follows real time, so timers stay on
// time. A gap longer than the planned sleep (a dragged window, a sleeping machine) is clamped,
// so running animations carry on instead of jumping to their ends.

#include <functional>
#include <limits>

namespace lp {

class Runtime;

class FrameLoop {
  public:
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    // `longestFrame`: the most a single frame advances beyond a planned sleep.
    explicit FrameLoop(Runtime& runtime, double longestFrame = 0.1);

    // Brings the runtime's clock up to `now` after a sleep that idleSeconds() allowed, before
    // the input that woke the host is fed, so a tap's animation starts at the tap rather than
    // at the start of the sleep.
    void wake(double now);
    // One whole frame at `now` (seconds on the host's monotonic clock), with the input since the
    // last frame already fed to the runtime. Returns whether the frame must be drawn.
    bool frame(double now);
    // After drawing.
    void drawn();
    // How long the host may sleep at `now` after this frame: 0 while anything animates, the time
    // to the runtime's next deadline otherwise, kForever when nothing is pending.
    double idleSeconds(double now);

    // The seconds the last frame (or wake) advanced the runtime.
    double lastStep() const { return lastStep_; }

  private:
    double advance(double now, double allowance);

    Runtime& runtime_;
    double longestFrame_;
    double last_ = 0;
    bool started_ = false;
    double sleepUntil_ = 0;  // the end of the sleep idleSeconds() last allowed
    double lastStep_ = 0;
};

// What a host gives the loop below: its clock, its sleep and its event queue.
class LoopHost {
  public:
    virtual ~LoopHost() = default;
    virtual double now() = 0;
    // Sleeps for up to `seconds` (kForever: until an event) or until an event is queued;
    // leaves the event queued.
    virtual void waitForEvent(double seconds) = 0;
    // Sleeps `seconds` whatever arrives (frame pacing).
    virtual void sleep(double seconds) = 0;
    // Feeds every queued event to the runtime; false when the program should end.
    virtual bool pumpEvents() = 0;
    // Draws and presents the frame.
    virtual void draw() = 0;
};

struct FrameLoopOptions {
    double maxSeconds = 0;      // seconds of the host's clock before the loop ends; 0: never
    double longestFrame = 0.1;  // see FrameLoop
    // Runs before every frame with the host's time; returns the seconds until it wants to run
    // again (kForever: not before the next event). The audio device's idle pause lives here.
    std::function<double(double now)> housekeeping;
    std::function<void(double)> afterStep;  // after each step, with its length
};

struct LoopStats {
    long steps = 0;
    long draws = 0;
    long sleeps = 0;  // idle waits on the event queue
};

LoopStats runFrameLoop(Runtime& runtime, LoopHost& host, const FrameLoopOptions& options);

}  // namespace lp
