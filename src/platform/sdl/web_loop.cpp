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
#include "platform/sdl/web_storage.h"

extern "C" {
int lp_web_open_url(const char* url);
void lp_web_wake_after(int ms);
void lp_web_frame_drawn(double ms);
}

namespace lp {

namespace {

struct Loop {
    Runtime* runtime = nullptr;
    Desktop* desktop = nullptr;
    WebLoopOptions options;
    std::unique_ptr<FrameLoop> clock;  // the step and wait policy the desktop uses too
    bool dirty = true;                 // the first frame and resizes draw even without a change
    bool paused = false;               // idle: no animation frames until an event or the wake-up
    bool waited = false;               // the frame after an idle pause
    long draws = 0;
};

Loop gLoop;

void resume() {
    if (!gLoop.paused) return;
    gLoop.paused = false;
    gLoop.waited = true;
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
    // The game goes on only once the last save is in storage (a few milliseconds).
    if (webStorageBusy()) return;
    const double now = emscripten_get_now() / 1000.0;
    // After an idle pause the clock first catches up with the time slept, so delayed calls and
    // ad timers keep real time; the input that woke the loop then starts its work from now.
    if (gLoop.waited) gLoop.clock->wake(now);
    gLoop.waited = false;
    SDL_Event e;
    bool events = false;
    while (SDL_PollEvent(&e)) {
        handle(e);
        events = true;
    }
    const bool changed = gLoop.clock->frame(now);

    if (gLoop.dirty || changed) {
        gLoop.desktop->draw();
        gLoop.desktop->present();
        gLoop.clock->drawn();
        gLoop.dirty = false;
        ++gLoop.draws;
        lp_web_frame_drawn(emscripten_get_now() - now * 1000.0);
        return;
    }
    const double idle = gLoop.clock->idleSeconds(emscripten_get_now() / 1000.0);
    if (!events && idle > 0) {
        // Nothing moves: no more animation frames until an event or the next deadline.
        gLoop.paused = true;
        emscripten_pause_main_loop();
        const double wait = std::min(idle, gLoop.options.idleWaitMs / 1000.0);
        lp_web_wake_after(static_cast<int>(std::ceil(wait * 1000.0)));
    }
}

}  // namespace

void runInBrowser(Runtime& runtime, Desktop& desktop, const WebLoopOptions& options) {
    gLoop.runtime = &runtime;
    gLoop.desktop = &desktop;
    gLoop.options = options;
    gLoop.clock = std::make_unique<FrameLoop>(runtime, options.longestFrame);
    gLoop.clock->frame(emscripten_get_now() / 1000.0);  // starts the clock; no time passes
    SDL_AddEventWatch(wakeOnEvent, nullptr);
    // 0 frames per second: the browser's own animation frames. The C++ stack below stays.
    emscripten_set_main_loop(frame, 0, 1);
    __builtin_unreachable();
}

long webFramesDrawn() {
    return gLoop.draws;
}

bool WebUrlOpener::open(const std::string& url) {
    if (lp_web_open_url(url.c_str()) != 0) return true;
    debugLog().warn("cannot open '{}' in the browser", url);
    return false;
}

}  // namespace lp

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_wake() {
    lp::resume();
}

#endif
