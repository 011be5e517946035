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
    float longestFrame = 0.1f;  // a longer gap (a hidden tab) counts as this
    int idleWaitMs = 250;       // how long an idle loop waits before looking again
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
