#ifdef __EMSCRIPTEN__

#include "platform/sdl/web_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <spdlog/spdlog.h>

#include "platform/frame_loop.h"
#include "platform/runtime.h"
#include "platform/sdl/desktop.h"

extern "C" {
int lp_web_open_url(const char* url);
void lp_web_vibrate(int ms);
void lp_web_announce(const char* text);
int lp_web_can_install();
void lp_web_install();
void lp_web_wake_after(int ms);
void lp_web_frame_drawn(double ms);
}

namespace lp {

namespace {

struct Loop {
    Desktop* desktop = nullptr;
    std::unique_ptr<FrameLoop> loop;
    WebLoopOptions options;
    double housekeepingDue = 0;
    bool dirty = true;      // the first frame and resizes draw even without a change
    bool paused = false;    // idle: no animation frames until an event or the wake-up
    bool woke = false;      // the frame after an idle pause
    bool restored = false;  // the graphics context came back: every texture is gone
    long draws = 0;
};

Loop gLoop;

double seconds() {
    return emscripten_get_now() / 1000.0;
}

void resume() {
    if (!gLoop.paused) return;
    gLoop.paused = false;
    gLoop.woke = true;
    emscripten_resume_main_loop();
}

// Any event SDL takes in (touch, mouse, resize) wakes an idle loop.
int wakeOnEvent(void*, SDL_Event*) {
    resume();
    return 0;
}

void handle(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                gLoop.desktop->syncSize();
                gLoop.dirty = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
                gLoop.dirty = true;
                break;
            default:
                break;
        }
        return;
    }
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        gLoop.dirty = true;
        return;
    }
    if (SdlInput* input = gLoop.desktop->input()) input->handle(e);
}

void frame() {
    FrameLoop& loop = *gLoop.loop;
    double now = seconds();
    // The clock catches up with the idle wait before the input that ended it.
    if (gLoop.woke) {
        gLoop.woke = false;
        loop.wake(now);
    }
    if (gLoop.options.housekeeping && now >= gLoop.housekeepingDue)
        gLoop.housekeepingDue = now + std::max(0.0, gLoop.options.housekeeping(now));
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (gLoop.restored) {
        gLoop.restored = false;
        if (Status s = gLoop.desktop->rebuildGraphics(); !s)
            debugLog().warn("cannot draw again after losing the graphics: {}", s.error());
        gLoop.dirty = true;
    }

    now = seconds();
    const bool draw = loop.frame(now) || gLoop.dirty;
    if (draw) {
        gLoop.desktop->draw();
        gLoop.desktop->present();
        loop.drawn();
        gLoop.dirty = false;
        ++gLoop.draws;
        lp_web_frame_drawn((seconds() - now) * 1000.0);
        return;
    }
    double idle = loop.idleSeconds(seconds());
    if (gLoop.options.housekeeping)
        idle = std::min(idle, std::max(0.0, gLoop.housekeepingDue - now));
    if (idle <= 0) return;
    // Nothing moves: no more animation frames until an event or the next deadline.
    gLoop.paused = true;
    emscripten_pause_main_loop();
    lp_web_wake_after(idle == FrameLoop::kForever ? -1
                                                  : static_cast<int>(std::ceil(idle * 1000.0)));
}

}  // namespace

void runInBrowser(Runtime& runtime, Desktop& desktop, const WebLoopOptions& options) {
    gLoop.desktop = &desktop;
    gLoop.options = options;
    gLoop.loop = std::make_unique<FrameLoop>(runtime, options.longestFrame);
    gLoop.loop->frame(seconds());  // starts the loop's clock
    SDL_AddEventWatch(wakeOnEvent, nullptr);
    // The first frame is drawn now, not at the next animation frame: the page composites it
    // at its next chance, one frame sooner.
    frame();
    // 0 frames per second: the browser's own animation frames. The C++ stack below stays.
    emscripten_set_main_loop(frame, 0, 1);
    __builtin_unreachable();
}

void webHousekeepingNow() {
    gLoop.housekeepingDue = 0;
    resume();
}

long webFramesDrawn() {
    return gLoop.draws;
}

bool WebUrlOpener::open(const std::string& url) {
    if (lp_web_open_url(url.c_str()) != 0) return true;
    debugLog().warn("cannot open '{}' in the browser", url);
    return false;
}

void WebFeedback::vibrate(int milliseconds) {
    lp_web_vibrate(milliseconds);
}

void WebFeedback::announce(const std::string& text) {
    lp_web_announce(text.c_str());
}

bool WebFeedback::canInstall() {
    return lp_web_can_install() != 0;
}

void WebFeedback::install() {
    lp_web_install();
}

}  // namespace lp

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_wake() {
    lp::resume();
}

// The page's canvas has its graphics context again (webglcontextrestored).
extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_graphics_restored() {
    lp::gLoop.restored = true;
    lp::resume();
}

#endif
