#pragma once
// The browser's frame loop: the shared FrameLoop, one frame per animation frame
// (requestAnimationFrame). While nothing moves the animation frames stop altogether, until the
// next event or the runtime's next deadline, like the desktop's sleep.

#ifdef __EMSCRIPTEN__

#include <functional>
#include <string>

#include "platform/device.h"

namespace lp {

class Runtime;
class Desktop;

struct WebLoopOptions {
    double longestFrame = 0.1;  // a longer gap (a hidden tab) counts as this
    // Runs before every frame; returns the seconds until it wants to run again (see
    // FrameLoopOptions: the audio device's idle pause).
    std::function<double(double now)> housekeeping;
};

// Hands the loop to the browser and does not return.
[[noreturn]] void runInBrowser(Runtime& runtime, Desktop& desktop, const WebLoopOptions& options);

// The housekeeping runs again on the next frame (it has more to do: a device just opened).
void webHousekeepingNow();

// Frames drawn so far (for the page's tests and benchmarks).
long webFramesDrawn();

// Mail links open the mail program, web links a new tab; nothing else opens.
class WebUrlOpener final : public UrlOpener {
  public:
    bool open(const std::string& url) override;
};

// The page's vibration, its live region for screen readers and its install offer.
class WebFeedback final : public DeviceFeedback {
  public:
    void vibrate(int milliseconds) override;
    void announce(const std::string& text) override;
    bool canInstall() override;
    void install() override;
};

}  // namespace lp

#endif
