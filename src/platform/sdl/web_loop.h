#pragma once
// The browser's frame loop: the page calls a frame on each animation frame
// (requestAnimationFrame); while nothing moves the loop stops altogether and starts again on
// the next event or after a short wait, like the desktop's idle wait.

#ifdef __EMSCRIPTEN__

#include <string>

#include "platform/device.h"

namespace lp {

class Runtime;
class Desktop;

struct WebLoopOptions {
    double longestFrame = 0.1;  // a longer gap beyond a planned sleep (a hidden tab) is clamped
    // The longest idle pause before the loop looks again; it wakes sooner for the runtime's
    // next deadline (a delayed call, an ad timer) or an event.
    int idleWaitMs = 1000;
};

// Hands the loop to the browser and does not return.
[[noreturn]] void runInBrowser(Runtime& runtime, Desktop& desktop, const WebLoopOptions& options);

// Frames drawn so far (for the page's tests and benchmarks).
long webFramesDrawn();

// Mail links open the mail program, web links a new tab; nothing else opens.
class WebUrlOpener final : public UrlOpener {
  public:
    bool open(const std::string& url) override;
};

}  // namespace lp

#endif
