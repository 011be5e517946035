#include "platform/sdl/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <future>
#include <iterator>

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/sdl/x11_size.h"
#include "platform/services.h"

namespace lp {

namespace {

std::atomic<bool> gQuit{false};

extern "C" void onQuitSignal(int) {
    gQuit.store(true);
}

// Drag threshold in window units; scaled to output pixels so it feels the same at any density.
constexpr float kDragThresholdWindowUnits = 8.0f;

}  // namespace

void installQuitSignals() {
    // Closing the terminal (SIGHUP) ends the game as Ctrl-C and SIGTERM do: after the save.
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGHUP, onQuitSignal);
}

bool quitRequested() {
    return gQuit.load();
}

void requestQuit() {
    gQuit.store(true);
}

DesktopOpening::DesktopOpening(DesktopConfig config)
    : config_(std::move(config)), desktop_(new Desktop()) {
    required_ = config_.requiredImages;
    if (!config_.textIcon.empty()) {
        const auto path = config_.assetsDir / "images" / (config_.textIcon + ".svg");
        required_.push_back(path);
        icon_ = path.string();
    }
}

DesktopOpening::~DesktopOpening() {
    if (checked_.valid()) checked_.wait();  // the worker reads required_
}

bool DesktopOpening::done() const {
    return failed_ || next_ > 3;
}

Status DesktopOpening::step() {
    if (done()) return {};
    Status status = [this]() -> Status {
        Desktop& d = *desktop_;
        switch (next_++) {
            case 0: {
#ifdef __EMSCRIPTEN__
                // The browser's images come in the program's own package: that each is there
                // is enough here. Decoding one would hold the start, and one that does not
                // decode is drawn without (the coin drawn by hand) when its turn comes.
                checked_ = std::async(std::launch::deferred, [this] {
                    std::error_code error;
                    for (const auto& path : required_)
                        if (std::filesystem::file_size(path, error) == 0 || error)
                            return "cannot read the image '" + path.string() + "'";
                    return std::string();
                });
                // SDL's video on its own: the window's step is then short.
                if (!config_.window.offscreen) return SdlWindow::startVideo();
#else
                // The images are checked on a worker while the window opens. A small raster is
                // enough to know a file decodes. SDL works out the CPU's features on first use
                // without a lock, and a thread that reads them half-made keeps slower blitters
                // (with other rounding) for the whole run: have them made before the worker.
                SDL_HasSSE2();
                checked_ = std::async(std::launch::async, [this] {
                    for (const auto& path : required_) {
                        auto loaded = loadImageSurface(path.string(), 16, 16);
                        if (!loaded) return loaded.error();
                        SDL_FreeSurface(*loaded);
                    }
                    return std::string();
                });
#endif
                return {};
            }
            case 1: {
                WindowConfig window = config_.window;
                window.rendererLater = true;
                auto made = SdlWindow::create(window);
                if (!made) return made.status();
                d.window_ = std::move(*made);
                return {};
            }
            case 2:
                return d.window_->remakeRenderer();
            default: {
                d.fonts_ = std::make_unique<FontLibrary>();
                if (Status s = d.fonts_->addDefaultFaces((config_.assetsDir / "fonts").string());
                    !s)
                    return s;
                if (const std::string broken = checked_.get(); !broken.empty())
                    return Status::failure(broken);
                d.imagesDir_ = config_.assetsDir / "images";
                d.iconPath_ = icon_;
                d.makeDrawing();
                if (config_.window.fullscreen) {
                    // F11 brings the window asked for, wherever SDL puts a window that starts
                    // fullscreen.
                    d.restoreW_ = config_.window.width;
                    d.restoreH_ = config_.window.height;
                    d.restoreCentred_ = true;
                    d.coverDisplayIfTheSwitchFailed();
                }
                return {};
            }
        }
    }();
    if (!status) failed_ = true;
    return status;
}

std::unique_ptr<Desktop> DesktopOpening::take() {
    if (failed_ || next_ <= 3) return nullptr;
    return std::move(desktop_);
}

Result<std::unique_ptr<Desktop>> Desktop::create(const DesktopConfig& config) {
    DesktopOpening opening(config);
    while (!opening.done())
        if (Status s = opening.step(); !s) return s;
    return opening.take();
}

void Desktop::makeDrawing() {
    images_ = std::make_unique<ImageLibrary>(window_->renderer());
    painter_ = std::make_unique<Painter>(window_->renderer(), images_.get());
    text_ = std::make_unique<TextRenderer>(window_->renderer(), *fonts_, iconPath_);
    tree_ = std::make_unique<TreeRenderer>(*painter_, *images_, *text_, imagesDir_);
    measurer_ = std::make_unique<FontTextMeasurer>(*text_);
    painter_->setLetterbox(window_->letterbox());
    if (runtime_) runtime_->services().textMeasurer = measurer_.get();
}

bool Desktop::prepareFrame(const Runtime& runtime, double seconds) {
    const Uint64 until =
        SDL_GetPerformanceCounter() +
        static_cast<Uint64>(seconds * static_cast<double>(SDL_GetPerformanceFrequency()));
    SDL_Renderer* renderer = window_->renderer();
    if (!preparing_) {
        preparing_ = std::make_unique<Preparing>();
        DrawListOptions options;
        options.letterbox = painter_->letterbox();
        options.clear = runtime.camera().clearColor();
        preparing_->emitter.build(runtime, options, preparing_->list);
        // Drawn into one pixel off screen: the screen is not touched before its frame. The
        // target stays until the last step (each switch waits for the graphics process).
        preparing_->before = SDL_GetRenderTarget(renderer);
        preparing_->target =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
        if (!preparing_->target || SDL_SetRenderTarget(renderer, preparing_->target) != 0) {
            stopPreparing();
            return true;  // the frame makes it all itself
        }
        painter_->setBatching(false);  // each draw goes out at once, to the tiny target
        return false;                  // the listing was this step's share
    }
    Preparing& p = *preparing_;
    // SDL links a GL program on its first use, which waits for the graphics process: the
    // shapes' and the two texture layouts' (images, texts and layers), a step each here, and
    // not all in the first frame.
    constexpr Uint32 kTextureLayouts[] = {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888};
    if (p.programsLinked == 0) {
        ++p.programsLinked;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer, nullptr);
        SDL_RenderFlush(renderer);
        return false;
    }
    if (p.programsLinked <= std::size(kTextureLayouts)) {
        const Uint32 layout = kTextureLayouts[p.programsLinked++ - 1];
        if (SDL_Texture* t = SDL_CreateTexture(renderer, layout, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
            SDL_RenderCopy(renderer, t, nullptr, nullptr);
            SDL_RenderFlush(renderer);
            SDL_DestroyTexture(t);
        }
        return false;
    }
    const auto& items = p.list.items;
    while (p.next < items.size() && SDL_GetPerformanceCounter() < until) {
        const DrawItem& item = items[p.next++];
        if (!item.name || item.name->empty()) continue;
        // As the tree renderer draws them, for the same sizes.
        if (item.kind == DrawKind::Image) {
            Rect box = item.box;
            if (item.color.a <= 0 || item.fill < 1 || box.width == 0 || box.height == 0) continue;
            if (item.preserveAspect) {
                const Vec2 centre = box.center();
                const float r = std::min(std::fabs(box.width), std::fabs(box.height)) * 0.5f;
                box = {centre.x - r, centre.y - r, r * 2, r * 2};
            }
            const SpriteId id = tree_->sprite(*item.name);
            if (!id) continue;
            painter_->setTransform(item.transform);
            painter_->setOpacity(item.opacity);
            painter_->drawSprite(id, box, item.color);
        } else if (item.kind == DrawKind::Text && item.font) {
            TextStyle style;
            style.font = *item.font == "text" && item.bold ? "text-bold" : *item.font;
            style.size = item.fontSize;
            style.color = item.color;
            style.halign = item.halign;
            style.valign = item.valign;
            style.wrap = item.wrap;
            painter_->setTransform(item.transform);
            painter_->setOpacity(item.opacity);
            text_->draw(*painter_, *item.name, item.box, style);
        }
    }
    if (p.next < items.size()) return false;
    stopPreparing();
    return true;
}

void Desktop::stopPreparing() {
    if (!preparing_) return;
    if (SDL_Texture* target = preparing_->target) {
        SDL_Renderer* renderer = window_->renderer();
        if (SDL_GetRenderTarget(renderer) == target)
            SDL_SetRenderTarget(renderer, preparing_->before);
        SDL_DestroyTexture(target);
    }
    preparing_.reset();
}

Status Desktop::rebuildGraphics() {
    // Textures belong to the renderer they were made on: all of them go before it does.
    stopPreparing();
    tree_.reset();
    text_.reset();
    painter_.reset();
    images_.reset();
    const Status made = window_->remakeRenderer();
    makeDrawing();
    syncSize();
    return made;
}

Desktop::~Desktop() {
    stopPreparing();
    input_.reset();
    tree_.reset();
    text_.reset();
    fonts_.reset();
    painter_.reset();
    images_.reset();
    window_.reset();
}

void Desktop::attach(Runtime& runtime) {
    runtime_ = &runtime;
    runtime.services().textMeasurer = measurer_.get();
    input_ = std::make_unique<SdlInput>(runtime.input(), runtime.camera());
    input_->setFullscreenToggle([this] { toggleFullscreen(); });
    syncSize();
}

void Desktop::syncSize() {
    const Letterbox box = window_->letterbox();
    painter_->setLetterbox(box);
    if (!runtime_) return;
    runtime_->camera().setScreenSize(static_cast<int>(box.output.x),
                                     static_cast<int>(box.output.y));
    runtime_->input().setDragThreshold(kDragThresholdWindowUnits * box.output.x / box.window.x);
    if (input_) input_->setLetterbox(box);
    runtime_->requestRedraw();
}

bool Desktop::fullscreen() const {
    SDL_Window* w = window_->window();
    return w && (covering_ || (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

void Desktop::toggleFullscreen() {
    SDL_Window* w = window_->window();
    if (!w) return;  // offscreen
    if (covering_) {
        leaveCoveredDisplay();
    } else {
        const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) {
            SDL_GetWindowPosition(w, &restoreX_, &restoreY_);
            SDL_GetWindowSize(w, &restoreW_, &restoreH_);
            restoreCentred_ = false;
        }
        if (SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            std::fprintf(stderr, "lumopath: cannot switch fullscreen: %s\n", SDL_GetError());
        else if (!full)
            coverDisplayIfTheSwitchFailed();
        else
            restoreIfTheSwitchFailed();
    }
    syncSize();
}

void Desktop::coverDisplayIfTheSwitchFailed() {
    SDL_Window* w = window_->window();
    if (!w || !X11WindowSize(w)) return;  // only the X server can tell SDL is wrong
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &display) != 0) return;
    const Vec2 whole{static_cast<float>(display.w), static_cast<float>(display.h)};
    // A window manager takes a moment to carry the switch out.
    for (int i = 0; i < 40; ++i) {
        SDL_PumpEvents();  // what arrives stays queued for the loop
        if (X11WindowSize(w) == whole) return;
        SDL_Delay(10);
    }
    SDL_SetWindowFullscreen(w, 0);
    covering_ = true;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, display.x, display.y);
    SDL_SetWindowSize(w, display.w, display.h);
}

void Desktop::restoreIfTheSwitchFailed() {
    SDL_Window* w = window_->window();
    if (!w || !X11WindowSize(w)) return;
    int width = restoreW_, height = restoreH_;
    if (width <= 0 || height <= 0) SDL_GetWindowSize(w, &width, &height);
    const Vec2 windowed{static_cast<float>(width), static_cast<float>(height)};
    for (int i = 0; i < 40; ++i) {
        SDL_PumpEvents();
        if (X11WindowSize(w) == windowed) return;
        SDL_Delay(10);
    }
    // Nobody put the window back, and SDL already believes it is back: tell the X server.
    X11ResizeWindow(w, width, height);
    if (restoreW_ > 0) SDL_SetWindowPosition(w, restoreX_, restoreY_);
}

void Desktop::leaveCoveredDisplay() {
    SDL_Window* w = window_->window();
    covering_ = false;
    if (!w) return;
    SDL_SetWindowBordered(w, SDL_TRUE);
    if (restoreW_ > 0) SDL_SetWindowSize(w, restoreW_, restoreH_);
    placeRestored();
}

void Desktop::placeRestored() {
    SDL_Window* w = window_->window();
    if (!w || restoreW_ <= 0) return;
    if (restoreCentred_)
        SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    else
        SDL_SetWindowPosition(w, restoreX_, restoreY_);
}

void Desktop::draw() {
    window_->beginFrame(runtime_ ? runtime_->camera().clearColor() : Color{0, 0, 0, 1});
    if (runtime_) tree_->render(*runtime_);
}

namespace {

void feedRecord(Runtime& runtime, const PointerRecord& r) {
    const Vec2 px = runtime.camera().canvasToScreen(r.canvas);
    // Replayed input is the mouse's, like a recorded desktop session.
    switch (r.kind) {
        case PointerKind::Key:
            runtime.input().keyboard().keyDown({r.key, r.shift, r.ctrl, false});
            break;
        case PointerKind::Press:
            runtime.input().pointerDown(SdlInput::kMousePointer, px);
            break;
        case PointerKind::Move:
            runtime.input().pointerMove(SdlInput::kMousePointer, px);
            break;
        case PointerKind::Release:
            runtime.input().pointerUp(SdlInput::kMousePointer, px);
            break;
    }
}

}  // namespace

void runVirtual(Runtime& runtime, Desktop& desktop, const VirtualRun& run) {
    std::size_t next = 0;
    auto feed = [&](double upTo) {
        while (next < run.replay.size() && run.replay[next].t <= upTo + 1e-9) {
            const PointerRecord& r = run.replay[next++];
            feedRecord(runtime, r);
            if (run.record) {
                PointerRecord copy = r;
                copy.t = runtime.time();
                run.record->write(copy);
            }
        }
    };
    // Compare against the end time rather than summing steps, so long runs do not drift.
    while (runtime.time() < run.seconds - 1e-9 && !quitRequested()) {
        feed(runtime.time());
        const double dt = std::min(run.frameSeconds, run.seconds - runtime.time());
        runtime.step(static_cast<float>(dt));
        if (run.afterStep) run.afterStep(dt);
    }
    // Input due exactly at the end still shows in the frame drawn there.
    const std::size_t before = next;
    feed(run.seconds);
    if (next != before) runtime.step(0);
    desktop.draw();
}

namespace {

// The SDL side of the frame loop: the performance counter, the event queue and the window.
class SdlLoopHost final : public LoopHost {
  public:
    SdlLoopHost(Runtime& runtime, Desktop& desktop)
        : runtime_(runtime),
          desktop_(desktop),
          frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

    double now() override { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency_; }

    void waitForEvent(double seconds) override {
        // Long waits go in slices only to look at the quit signals; the runtime sleeps on.
        constexpr double kSignalSlice = 1.0;
        const double until = now() + seconds;
        while (!quitRequested()) {
            const double left = std::min(until - now(), kSignalSlice);
            if (left <= 0) return;
            const int ms = static_cast<int>(std::ceil(left * 1000.0));
            if (SDL_WaitEventTimeout(nullptr, ms)) return;  // the event stays queued
        }
    }

    void sleep(double seconds) override { SDL_Delay(static_cast<Uint32>(seconds * 1000.0)); }

    bool pumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        return running_ && !quitRequested();
    }

    void draw() override {
        desktop_.draw();
        desktop_.present();
        if (afterPresent) afterPresent();
    }

    std::function<void()> afterPresent;

  private:
    void handle(const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            running_ = false;
            return;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    desktop_.syncSize();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    runtime_.requestRedraw();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    running_ = false;
                    break;
                default:
                    break;
            }
            return;
        }
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            runtime_.requestRedraw();
            return;
        }
        if (SdlInput* input = desktop_.input()) input->handle(e);
    }

    Runtime& runtime_;
    Desktop& desktop_;
    double frequency_;
    bool running_ = true;
};

}  // namespace

LoopStats runInteractive(Runtime& runtime, Desktop& desktop, const LoopOptions& options) {
    SdlInput* input = desktop.input();
    if (input && options.record) {
        input->setListener([&runtime, &options](PointerKind kind, Vec2 canvas) {
            options.record->write({runtime.time(), kind, canvas});
        });
        input->setKeyListener([&runtime, &options](const KeyEvent& key) {
            PointerRecord r;
            r.t = runtime.time();
            r.kind = PointerKind::Key;
            r.key = key.key;
            r.shift = key.shift;
            r.ctrl = key.ctrl;
            options.record->write(r);
        });
    }
    SdlLoopHost host(runtime, desktop);
    host.afterPresent = options.afterPresent;
    FrameLoopOptions loop;
    loop.maxSeconds = options.maxSeconds;
    loop.longestFrame = options.longestFrame;
    loop.housekeeping = options.housekeeping;
    if (!options.replay.empty()) {
        // The script's input is due at its times from the start; the loop sleeps no longer.
        const double began = host.now();
        std::size_t next = 0;
        loop.housekeeping = [&runtime, &options, began, next,
                             chained = options.housekeeping](double now) mutable {
            double wait = chained ? chained(now) : FrameLoop::kForever;
            const auto& script = options.replay;
            while (next < script.size() && script[next].t <= now - began + 1e-9)
                feedRecord(runtime, script[next++]);
            if (next < script.size()) wait = std::min(wait, script[next].t - (now - began));
            return wait;
        };
    }
    loop.afterStep = options.afterStep;
    const LoopStats stats = runFrameLoop(runtime, host, loop);
    if (input) {
        input->setListener({});
        input->setKeyListener({});
    }
    return stats;
}

}  // namespace lp
