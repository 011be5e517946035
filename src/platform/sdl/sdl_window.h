#pragma once
// The desktop window and its renderer, or an offscreen software target of a given size for
// screenshots on a machine without a display. Owns the SDL, SDL_ttf and SDL_image set-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/result.h"
#include "platform/types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace lp {

struct WindowConfig {
    std::string title = "Lumo Path";
    int width = 540;  // window units; portrait like the canvas
    int height = 960;
    bool fullscreen = false;
    // Offscreen: no window, a software renderer drawing into width x height pixels.
    bool offscreen = false;
    bool vsync = true;
    std::string iconPath;  // SVG or PNG; empty or missing -> a generated icon
    // How long the window manager may take to put the window on screen before the game goes
    // on without waiting (the window shows when the manager gets to it).
    int mapTimeoutMs = 1500;
    // Called as soon as the window is on screen, before its renderer exists (start-up timing).
    std::function<void()> shown;
    // The window without its renderer: the caller makes it with remakeRenderer() (a start
    // split into short steps).
    bool rendererLater = false;

    // The game's window: its icon from assetsDir/images/icon.svg.
    static WindowConfig forAssets(const std::string& assetsDir) {
        WindowConfig c;
        c.iconPath = assetsDir + "/images/icon.svg";
        return c;
    }
};

// RGBA8 pixels read back from the output, row by row from the top.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    Color at(int px, int py) const;
    Status savePng(const std::string& path) const;
};

class SdlWindow {
  public:
    // Fails with a clear message when there is no display (and offscreen was not asked for),
    // or when SDL cannot make a renderer.
    static Result<std::unique_ptr<SdlWindow>> create(const WindowConfig& config);
    // Starts SDL's video for a window (create does it too; SDL counts the starts, and a
    // window's end undoes its own). A start in steps calls it first, in a step of its own,
    // and keeps the video for the program's life; the window's start is then quick.
    static Status startVideo();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }  // null offscreen
    bool offscreen() const { return window_ == nullptr; }

    // Output in pixels (the drawable: twice the window on a 2x screen), window in the units
    // mouse events use.
    Vec2 outputSize() const;
    Vec2 windowSize() const;
    Letterbox letterbox() const { return Letterbox::fit(outputSize(), windowSize()); }

    // Drops the renderer and makes a new one on the same window (the old one's graphics
    // context is gone); every texture of the old one must be destroyed first.
    Status remakeRenderer();

    // Clears the whole output (canvas and bars) to the camera's clear colour.
    void beginFrame(Color clear);
    void present();

    // The current output, as drawn so far this frame.
    Result<PixelBuffer> readPixels() const;
    Status saveScreenshot(const std::string& path) const;

  private:
    SdlWindow() = default;
    void applyIcon(const std::string& path);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // offscreen pixels
    bool vsync_ = true;
    std::string iconPath_;
    bool iconSet_ = false;
    bool videoInit_ = false;
    bool ttfInit_ = false;
};

// A generated stand-in for the app icon: a lit disc on the game's night blue.
SDL_Surface* makeFallbackIcon(int size);

}  // namespace lp
