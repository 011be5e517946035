#include "platform/sdl/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/runtime.h"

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
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
}

bool quitRequested() {
    return gQuit.load();
}

void requestQuit() {
    gQuit.store(true);
}

Result<std::unique_ptr<Desktop>> Desktop::create(const DesktopConfig& config) {
    std::unique_ptr<Desktop> d(new Desktop());
    auto window = SdlWindow::create(config.window);
    if (!window) return window.status();
    d->window_ = std::move(*window);
    d->images_ = std::make_unique<ImageLibrary>(d->window_->renderer());
    d->painter_ = std::make_unique<Painter>(d->window_->renderer(), d->images_.get());
    d->fonts_ = std::make_unique<FontLibrary>();
    if (Status s = d->fonts_->addDefaultFaces((config.assetsDir / "fonts").string()); !s) return s;
    const auto coin = config.assetsDir / "images" / "coin.svg";
    std::vector<std::filesystem::path> required = config.requiredImages;
    required.push_back(coin);
    for (const auto& path : required) {
        // A small raster is enough to know the file decodes.
        auto loaded = loadImageSurface(path.string(), 16, 16);
        if (!loaded) return Status::failure(loaded.error());
        SDL_FreeSurface(*loaded);
    }
    d->text_ = std::make_unique<TextRenderer>(d->window_->renderer(), *d->fonts_, coin.string());
    d->tree_ = std::make_unique<TreeRenderer>(*d->painter_, *d->images_, *d->text_,
                                              config.assetsDir / "images");
    d->measurer_ = std::make_unique<FontTextMeasurer>(*d->text_);
    d->painter_->setLetterbox(d->window_->letterbox());
    return d;
}

Desktop::~Desktop() {
    if (measurer_ && &textMeasurer() == measurer_.get()) setTextMeasurer(nullptr);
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
    setTextMeasurer(measurer_.get());
    input_ = std::make_unique<SdlInput>(runtime.input(), runtime.camera());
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

void Desktop::draw() {
    window_->beginFrame(runtime_ ? runtime_->camera().clearColor() : Color{0, 0, 0, 1});
    if (runtime_) tree_->render(*runtime_);
}

void runVirtual(Runtime& runtime, Desktop& desktop, const VirtualRun& run) {
    const Camera& camera = runtime.camera();
    std::size_t next = 0;
    auto feed = [&](double upTo) {
        while (next < run.replay.size() && run.replay[next].t <= upTo + 1e-9) {
            const PointerRecord& r = run.replay[next++];
            const Vec2 px = camera.canvasToScreen(r.canvas);
            // Replayed input is the mouse's, like a recorded desktop session.
            switch (r.kind) {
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
            if (run.record) run.record->write({runtime.time(), r.kind, r.canvas});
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

LoopStats runInteractive(Runtime& runtime, Desktop& desktop, const LoopOptions& options) {
    LoopStats stats;
    SdlInput* input = desktop.input();
    if (input && options.record) {
        input->setListener([&runtime, &options](PointerKind kind, Vec2 canvas) {
            options.record->write({runtime.time(), kind, canvas});
        });
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    const double began = now();
    double last = began;
    bool dirty = true;  // the first frame, resizes and exposes draw even without a change
    bool running = true;

    auto handle = [&](const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            running = false;
            return;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    desktop.syncSize();
                    dirty = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    dirty = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    running = false;
                    break;
                default:
                    break;
            }
            return;
        }
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            dirty = true;
            return;
        }
        if (input) input->handle(e);
    };

    while (running && !quitRequested()) {
        if (options.maxSeconds > 0 && now() - began >= options.maxSeconds) break;
        bool waited = false;
        SDL_Event e;
        if (!dirty && !runtime.needsRedraw()) {
            // Nothing moves: sleep until something happens (or to look at signals again).
            int wait = options.idleWaitMs;
            if (options.maxSeconds > 0)
                wait = std::clamp(
                    static_cast<int>((options.maxSeconds - (now() - began)) * 1000.0) + 1, 1, wait);
            if (SDL_WaitEventTimeout(&e, wait)) handle(e);
            waited = true;
        }
        while (SDL_PollEvent(&e)) handle(e);
        if (!running) break;

        const double frameStart = now();
        double dt = frameStart - last;
        last = frameStart;
        // Idle time is no animation time; a long stall (a dragged window, a sleeping machine)
        // is clamped so animations carry on instead of jumping to their ends.
        const int fps = std::max(runtime.targetFrameRate(), 1);
        if (waited) dt = std::min(dt, 1.0 / fps);
        dt = std::clamp(dt, 0.0, static_cast<double>(options.longestFrame));
        runtime.step(static_cast<float>(dt));
        if (options.afterStep) options.afterStep(dt);
        ++stats.steps;

        if (dirty || runtime.needsRedraw()) {
            desktop.draw();
            desktop.present();
            runtime.clearRedraw();
            dirty = false;
            ++stats.draws;
            // Vsync paces most displays; the target frame rate caps the rest.
            const double spent = now() - frameStart;
            const double budget = 1.0 / fps;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    if (input) input->setListener({});
    return stats;
}

}  // namespace lp
