#include "platform/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace lp {

FrameLoop::FrameLoop(Runtime& runtime, double longestFrame)
    : runtime_(runtime), longestFrame_(std::max(longestFrame, 0.0)) {}

double FrameLoop::advance(double now, double allowance) {
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0;
    }
    const double elapsed = now - last_;
    last_ = now;
    if (!(elapsed > 0)) return 0;
    return std::min(elapsed, allowance);
}

void FrameLoop::wake(double now) {
    // The planned sleep counts in full; only a gap beyond it is a stall.
    const double dt = advance(now, std::max(0.0, sleepUntil_ - last_) + longestFrame_);
    lastStep_ = dt;
    if (dt > 0) runtime_.step(static_cast<float>(dt));
}

bool FrameLoop::frame(double now) {
    const double dt = advance(now, longestFrame_);
    lastStep_ = dt;
    runtime_.step(static_cast<float>(dt));
    return runtime_.needsRedraw();
}

void FrameLoop::drawn() {
    runtime_.clearRedraw();
}

double FrameLoop::idleSeconds(double now) {
    // The runtime's clock stands at the last frame; the time since then is already spent.
    const double since = started_ ? std::max(0.0, now - last_) : 0.0;
    const double idle = std::max(0.0, runtime_.secondsToNextDeadline() - since);
    sleepUntil_ = now + idle;
    return idle;
}

LoopStats runFrameLoop(Runtime& runtime, LoopHost& host, const FrameLoopOptions& options) {
    LoopStats stats;
    FrameLoop loop(runtime, options.longestFrame);
    const double began = host.now();
    double housekeepingDue = 0;
    auto remaining = [&](double now) {
        return options.maxSeconds > 0 ? options.maxSeconds - (now - began) : FrameLoop::kForever;
    };
    auto housekeep = [&](double now) {
        if (options.housekeeping) housekeepingDue = now + std::max(0.0, options.housekeeping(now));
    };
    bool drawNext = true;  // the first frame always shows
    loop.frame(began);
    for (;;) {
        double now = host.now();
        if (remaining(now) <= 0) break;
        double idle = drawNext ? 0.0 : loop.idleSeconds(now);
        if (idle > 0) {
            // Nothing moves: sleep to the next deadline, the next event, or the housekeeping.
            if (options.housekeeping) idle = std::min(idle, std::max(0.0, housekeepingDue - now));
            idle = std::min(idle, remaining(now));
            ++stats.sleeps;
            host.waitForEvent(idle);
            now = host.now();
            loop.wake(now);
            if (options.afterStep && loop.lastStep() > 0) options.afterStep(loop.lastStep());
            if (remaining(now) <= 0) break;
        }
        housekeep(now);
        if (!host.pumpEvents()) break;
        const double frameStart = host.now();
        drawNext = loop.frame(frameStart) || drawNext;
        if (options.afterStep) options.afterStep(loop.lastStep());
        ++stats.steps;
        if (!drawNext) continue;
        host.draw();
        loop.drawn();
        drawNext = false;
        ++stats.draws;
        // Vsync paces most displays; the target frame rate caps the rest.
        const double budget = 1.0 / std::max(runtime.targetFrameRate(), 1);
        const double spent = host.now() - frameStart;
        if (spent < budget) host.sleep(budget - spent);
    }
    return stats;
}

}  // namespace lp
