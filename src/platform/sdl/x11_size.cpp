/*
 * Talks to the X server past SDL to read a window's size, resize it or show it. Each function
 * first asks SDL for the native handles and gives up with its "not X11" answer when the window has
 * none. The calls share SDL's own display connection, so they leave its queued events alone.
 */
#include "platform/sdl/x11_size.h"

#include <SDL.h>

#include <algorithm>

#if defined(LP_HAVE_X11)
// After SDL's headers: Xlib's macros (Status, None) must not meet the project's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace lp {

std::optional<Vec2> X11WindowSize(SDL_Window* window) {
#if defined(LP_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    if (!window) return std::nullopt;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XWindowAttributes attributes;
    // Waits until the server has handled all earlier requests, such as a resize just sent. False
    // keeps the queued events for SDL.
    XSync(info.info.x11.display, False);
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return std::nullopt;
    return Vec2{static_cast<float>(attributes.width), static_cast<float>(attributes.height)};
#else
    (void)window;
    return std::nullopt;
#endif
}

bool X11ResizeWindow(SDL_Window* window, int width, int height) {
#if defined(LP_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    // The sizes are cast to unsigned below, where a negative one would become huge, and X refuses
    // a zero size.
    if (!window || width <= 0 || height <= 0) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XResizeWindow(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    // Sends the request without waiting for an answer, so true means asked, not resized.
    XFlush(info.info.x11.display);
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

X11Map X11MapWindow(SDL_Window* window, int timeoutMs) {
#if defined(LP_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    if (!window) return X11Map::notX11;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return X11Map::notX11;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    XMapRaised(display, xwindow);
    XFlush(display);
    // Each look is one round trip to the server; the MapNotify stays queued for SDL, which
    // marks the window shown when its loop reads it.
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(timeoutMs, 0));
    // The window is looked at before the clock, so a timeout of 0 still gets one look.
    for (;;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, xwindow, &attributes) &&
            attributes.map_state != IsUnmapped)
            return X11Map::mapped;
        if (SDL_GetTicks64() >= until) return X11Map::late;
        SDL_Delay(2);
    }
#else
    (void)window;
    (void)timeoutMs;
    return X11Map::notX11;
#endif
}

}  // namespace lp
