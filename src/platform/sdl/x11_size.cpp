#include "platform/sdl/x11_size.h"

#include <SDL.h>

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
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XWindowAttributes attributes;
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
    if (!window || width <= 0 || height <= 0) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XResizeWindow(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XFlush(info.info.x11.display);
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

}  // namespace lp
