#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <spdlog/logger.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/device.h"
#include "platform/sdl/image.h"
#include "platform/sdl/x11_size.h"

#ifdef __EMSCRIPTEN__
// Deleting a WebGL context makes Emscripten drop every DOM handler registered on its canvas,
// SDL's touch, mouse and key handlers among them: a renderer made again would draw but never
// hear the player. The handlers are kept across the remake and put back.
// clang-format off
EM_JS(void, lp_keep_canvas_handlers, (), {
    if (typeof JSEvents !== 'object' || !Module['canvas']) return;
    const canvas = Module['canvas'];
    Module['lpKeptHandlers'] = JSEvents.eventHandlers.filter(h => h.target === canvas);
});
EM_JS(void, lp_restore_canvas_handlers, (), {
    const kept = Module['lpKeptHandlers'];
    Module['lpKeptHandlers'] = null;
    if (!kept || typeof JSEvents !== 'object') return;
    for (const h of kept)
        if (!JSEvents.eventHandlers.includes(h)) JSEvents.registerOrRemoveHandler(h);
});
// clang-format on
#endif

namespace lp {

namespace {

std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "no details from SDL";
}

// Offscreen still wants the video and event subsystems for the frame loop, but must work
// where no display exists: try the drivers that need none.
bool initHeadlessVideo() {
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        for (const char* driver : {"offscreen", "dummy"}) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        }
        return false;
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void show(SDL_Window* window, int timeoutMs) {
    switch (X11MapWindow(window, timeoutMs)) {
        case X11Map::notX11:
        case X11Map::mapped:
            // Mapped already, SDL does not wait: it only records the window as shown.
            SDL_ShowWindow(window);
            break;
        case X11Map::late:
            // SDL marks it shown when the map arrives; the game runs on meanwhile.
            debugLog().warn(
                "the window manager has not shown the window after {} ms; going on without "
                "waiting for it",
                timeoutMs);
            break;
    }
}

}  // namespace

Color PixelBuffer::at(int px, int py) const {
    if (px < 0 || py < 0 || px >= width || py >= height) return {0, 0, 0, 0};
    const std::uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Status PixelBuffer::savePng(const std::string& path) const {
    if (width <= 0 || height <= 0) return Status::failure("no pixels to save to '" + path + "'");
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return Status::failure("cannot save screenshot '" + path + "': " + sdlError());
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return Status::failure("cannot write screenshot '" + path + "': " + sdlError());
    return {};
}

Status SdlWindow::startVideo() {
#ifdef __EMSCRIPTEN__
    // Keys go to the game while it has the focus (a touch or click gives it); the rest of
    // the page keeps the browser's own keys.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Status::failure("no display available (" + sdlError() +
                               "); run with a display, or headless with --screenshot FILE.png");
    return {};
}

Result<std::unique_ptr<SdlWindow>> SdlWindow::create(const WindowConfig& config) {
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    const int width = std::max(config.width, 1);
    const int height = std::max(config.height, 1);

    if (config.offscreen) {
        w->videoInit_ = initHeadlessVideo();  // optional: the software target needs none
    } else {
        if (Status s = startVideo(); !s) return s;
        w->videoInit_ = true;
#ifdef __EMSCRIPTEN__
        // SDL's renderer draws without a depth test: a canvas without a depth buffer has
        // nothing to clear after every frame (set after the start of video, which resets it).
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
        // With no display SDL quietly picks its invisible drivers; a window nobody can see is
        // no window, unless someone asked for that driver by name.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") &&
            SDL_getenv("SDL_VIDEODRIVER") == nullptr)
            return Result<std::unique_ptr<SdlWindow>>::failure(
                "no display available (only the '" + driver +
                "' video driver); run with a display, or headless with --screenshot FILE.png");
    }
    if (TTF_Init() != 0)
        return Result<std::unique_ptr<SdlWindow>>::failure("cannot start SDL_ttf: " + sdlError());
    w->ttfInit_ = true;
    IMG_Init(IMG_INIT_PNG);
    // Textures that are scaled ask for filtering themselves. The software renderer's copy of
    // its frame to the window is 1:1, and filtering it would cost a third of its frame.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    if (config.offscreen) {
        w->target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!w->target_)
            return Result<std::unique_ptr<SdlWindow>>::failure(
                "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                " offscreen target: " + sdlError());
        w->renderer_ = SDL_CreateSoftwareRenderer(w->target_);
        if (!w->renderer_)
            return Result<std::unique_ptr<SdlWindow>>::failure(
                "cannot make the software renderer: " + sdlError());
    } else {
        // Made hidden and shown here: SDL's own show waits for the window manager without
        // a time limit. A window for OpenGL from the start: a GL renderer on any other has
        // SDL hide, remake and show it again, each time waiting for the manager, and paying
        // for a second window.
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        const bool gl = !driver || !*driver || std::string_view(driver).starts_with("opengl");
        w->window_ =
            SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, flags | (gl ? SDL_WINDOW_OPENGL : 0));
        if (!w->window_ && gl)  // no OpenGL here: the software renderer needs none
            w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!w->window_)
            return Result<std::unique_ptr<SdlWindow>>::failure("cannot open the window: " +
                                                               sdlError());
        show(w->window_, config.mapTimeoutMs);
        if (config.shown) config.shown();
        SDL_SetWindowMinimumSize(w->window_, 180, 320);
        w->iconPath_ = config.iconPath;  // set after the first frame: it is not in it
        w->vsync_ = config.vsync;
        if (driver && SDL_strcasecmp(driver, "software") == 0)
            // Else SDL makes a hidden OpenGL window and context (loading the whole driver)
            // only to ask its vendor before it draws in software.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (config.rendererLater) return w;
        if (Status s = w->remakeRenderer(); !s) return s;
    }
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    return w;
}

Status SdlWindow::remakeRenderer() {
    if (!window_) return {};  // the offscreen target never loses its pixels
#ifdef __EMSCRIPTEN__
    const bool again = renderer_ != nullptr;
    if (again) lp_keep_canvas_handlers();
#endif
    if (renderer_) SDL_DestroyRenderer(renderer_);
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
#ifdef __EMSCRIPTEN__
    if (again) lp_restore_canvas_handlers();
#endif
    if (!renderer_) {
        // No OpenGL to speak of: SDL's look at its vendor would only fail slowly.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) return Status::failure("cannot make a renderer: " + sdlError());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return {};
}

SdlWindow::~SdlWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
    if (window_) SDL_DestroyWindow(window_);
    if (ttfInit_) TTF_Quit();
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::applyIcon(const std::string& path) {
    // SDL keeps its own copy for the window's whole life, and the window manager scales it:
    // 128 pixels is as large as a title bar or task bar shows one.
    constexpr int kIconPixels = 128;
    SDL_Surface* icon = nullptr;
    if (!path.empty()) {
        auto loaded = loadImageSurface(path, kIconPixels, kIconPixels);
        if (loaded) {
            icon = *loaded;
        } else {
            debugLog().warn("{}; using the generated icon", loaded.error());
        }
    }
    if (!icon) icon = makeFallbackIcon(kIconPixels);
    if (icon) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
}

Vec2 SdlWindow::outputSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 && target_) {
        w = target_->w;
        h = target_->h;
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindow::windowSize() const {
    if (!window_) return outputSize();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::beginFrame(Color clear) {
    auto c = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    SDL_SetRenderDrawColor(renderer_, c(clear.r), c(clear.g), c(clear.b), 255);
    SDL_RenderClear(renderer_);
}

void SdlWindow::present() {
    SDL_RenderPresent(renderer_);
    if (window_ && !iconSet_) {
        iconSet_ = true;
        applyIcon(iconPath_);
    }
}

Result<PixelBuffer> SdlWindow::readPixels() const {
    PixelBuffer buf;
    const Vec2 size = outputSize();
    buf.width = static_cast<int>(size.x);
    buf.height = static_cast<int>(size.y);
    buf.rgba.resize(static_cast<size_t>(buf.width) * buf.height * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, buf.rgba.data(),
                             buf.width * 4) != 0)
        return Result<PixelBuffer>::failure("cannot read the output back: " + sdlError());
    return buf;
}

Status SdlWindow::saveScreenshot(const std::string& path) const {
    auto pixels = readPixels();
    if (!pixels) return pixels.status();
    return pixels->savePng(path);
}

SDL_Surface* makeFallbackIcon(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return nullptr;
    const float c = size * 0.5f;
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Rounded night-blue tile with a warm glowing disc in its middle.
            const float tile =
                std::clamp(c - std::max(std::fabs(dx), std::fabs(dy)) + 0.5f, 0.0f, 1.0f);
            const float glow = std::clamp(size * 0.3f - d + 0.5f, 0.0f, 1.0f);
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(30 + glow * 225);
            p[1] = static_cast<Uint8>(40 + glow * 170);
            p[2] = static_cast<Uint8>(90 - glow * 40);
            p[3] = static_cast<Uint8>(tile * 255);
        }
    }
    return s;
}

}  // namespace lp
