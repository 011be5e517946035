#pragma once
// What the X server itself says about a window, for where SDL's own idea can be wrong: a
// fullscreen switch that no window manager carried out leaves SDL believing the window
// covers the display while it kept its size. And showing a window without SDL's wait for its
// map, which has no time limit.

#include <optional>

#include "platform/types.h"

struct SDL_Window;

namespace lp {

// The window's size as the X server has it, in window units; none where the window does
// not live on X11 (Wayland, the browser) or the build has no X11.
std::optional<Vec2> X11WindowSize(SDL_Window* window);
// Resizes the window on the X server directly, for when SDL already believes it has that
// size and would do nothing; false where the window is not on X11.
bool X11ResizeWindow(SDL_Window* window, int width, int height);

enum class X11Map { notX11, mapped, late };
// Asks the X server to map the window (a window manager maps it in its own time) and waits
// for that at most `timeoutMs`: `late` when the manager has not done it by then. SDL's own
// show waits for the map for ever, and a busy manager has kept it waiting that long.
X11Map X11MapWindow(SDL_Window* window, int timeoutMs);

}  // namespace lp
