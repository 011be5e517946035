#ifdef __EMSCRIPTEN__

#include "platform/sdl/web_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>

#include <spdlog/spdlog.h>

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
    double last = 0;
    bool dirty = true;    // the first frame and resizes draw even without a change
    bool paused = false;  // idle: no animation frames until an event or the wake-up
    bool waited = false;  // the frame after an idle pause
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
    Runtime& runtime = *gLoop.runtime;
    SDL_Event e;
    bool events = false;
    while (SDL_PollEvent(&e)) {
        handle(e);
        events = true;
    }
    const double now = emscripten_get_now() / 1000.0;
    double dt = now - gLoop.last;
    gLoop.last = now;
    // The game goes on only once the last save is in storage (a few milliseconds); the wait
    // is no animation time.
    if (webStorageBusy()) return;
    const int fps = std::max(runtime.targetFrameRate(), 1);
    // Idle time is no animation time, as on the desktop.
    if (gLoop.waited) dt = std::min(dt, 1.0 / fps);
    gLoop.waited = false;
    dt = std::clamp(dt, 0.0, static_cast<double>(gLoop.options.longestFrame));
    runtime.step(static_cast<float>(dt));

    if (gLoop.dirty || runtime.needsRedraw()) {
        gLoop.desktop->draw();
        gLoop.desktop->present();
        runtime.clearRedraw();
        gLoop.dirty = false;
        ++gLoop.draws;
        lp_web_frame_drawn(emscripten_get_now() - now * 1000.0);
        return;
    }
    if (!events && !runtime.needsRedraw()) {
        // Nothing moves: no more animation frames until an event or the wait is over.
        gLoop.paused = true;
        emscripten_pause_main_loop();
        lp_web_wake_after(gLoop.options.idleWaitMs);
    }
}

}  // namespace

void runInBrowser(Runtime& runtime, Desktop& desktop, const WebLoopOptions& options) {
    gLoop.runtime = &runtime;
    gLoop.desktop = &desktop;
    gLoop.options = options;
    gLoop.last = emscripten_get_now() / 1000.0;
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
