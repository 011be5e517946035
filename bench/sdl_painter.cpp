// Cost of the drawing layer on the software renderer (the slowest backend the game runs on):
// a gameplay-like frame, cached versus fresh text, particles and the selection line.

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/sdl/image.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/text.h"

namespace {

using namespace lp;

// Sets up an offscreen window with its painter, images and text renderer, which each benchmark
// below builds once before its timed loop. The constructor cannot report failure, so it returns
// early and leaves window or text null; ready() must be called before any member is used, and it
// marks the run as skipped. Members are destroyed in reverse order, so the text renderer goes
// before the fonts it was given, and the window, whose renderer the others draw with, goes last.
struct Stage {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<ImageLibrary> images;
    std::unique_ptr<Painter> painter;
    FontLibrary fonts;
    std::unique_ptr<TextRenderer> text;

    Stage(int w, int h) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowConfig config;
        config.offscreen = true;
        config.width = w;
        config.height = h;
        auto made = SdlWindow::create(config);
        if (!made) return;
        window = std::move(*made);
        images = std::make_unique<ImageLibrary>(window->renderer());
        painter = std::make_unique<Painter>(window->renderer(), images.get());
        painter->setLetterbox(window->letterbox());
        if (!fonts.addDefaultFaces(std::string(LP_ASSETS_DIR) + "/fonts")) return;
        text = std::make_unique<TextRenderer>(window->renderer(), fonts);
    }
    bool ready(benchmark::State& state) {
        if (window && text) return true;
        state.SkipWithError("no offscreen target or fonts");
        return false;
    }
};

// A 6 x 6 crossword of letter tiles, a seven-letter wheel, a label and a selection line.
void BM_GameplayFrame(benchmark::State& state) {
    // The arguments set the window size only; the coordinates below stay the same at both sizes.
    Stage s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!s.ready(state)) return;
    Painter& p = *s.painter;
    TextStyle letter;
    letter.font = "display";
    letter.size = 90;
    letter.color = {0.2f, 0.15f, 0.1f};
    std::vector<LinePoint> line;
    // Five points in a zigzag: x runs from 300 to 780 in steps of 120, while y alternates between
    // 1450 and 1570.
    for (int i = 0; i < 5; ++i)
        line.push_back({{300.0f + i * 120, 1450.0f + (i % 2) * 120}, {1, 0.6f, 0.2f}});
    for (auto _ : state) {
        s.window->beginFrame({0.05f, 0.05f, 0.1f});
        p.fillRect({0, 0, kCanvasWidth, kCanvasHeight}, {0.15f, 0.2f, 0.35f});
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 6; ++c) {
                // Tiles of 130 on a pitch of 140 leave gaps of 10; the last column spans 820 to
                // 950.
                const Rect tile{120.0f + c * 140, 200.0f + r * 140, 130, 130};
                p.fillRoundedRect(tile, 18, {0.95f, 0.8f, 0.3f});
                // Letters wrap after Z: the last tile, r = 5 and c = 5, gives 35 % 26 = 9, a J.
                // The same strings return every frame.
                s.text->draw(p, std::string(1, static_cast<char>('A' + (r * 6 + c) % 26)), tile,
                             letter);
            }
        }
        p.fillCircle({540, 1500}, 330, {1, 1, 1, 0.2f});
        for (int i = 0; i < 7; ++i) {
            // A seventh of a full turn per letter, starting at the top: i = 0 gives the centre
            // (540, 1270), and the 120-wide box is then placed 60 up and left of it.
            const float a = i * 6.2832f / 7;
            const Vec2 at{540 + std::sin(a) * 230, 1500 - std::cos(a) * 230};
            s.text->draw(p, std::string(1, static_cast<char>('K' + i)),
                         {at.x - 60, at.y - 60, 120, 120}, letter);
        }
        p.polyline(line, 36);
        SDL_RenderFlush(s.window->renderer());  // the software renderer draws here
    }
}
BENCHMARK(BM_GameplayFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

void BM_TextCached(benchmark::State& state) {
    Stage s(540, 960);
    if (!s.ready(state)) return;
    TextStyle style;
    // Text and style never change, so the "renders" counter shows whether repeat draws were served
    // without rendering again.
    for (auto _ : state) s.text->draw(*s.painter, "<sprite=0>1250", {0, 0, 1080, 200}, style);
    state.counters["renders"] = s.text->renderCount();
}
BENCHMARK(BM_TextCached);

void BM_TextFresh(benchmark::State& state) {
    Stage s(540, 960);
    if (!s.ready(state)) return;
    TextStyle style;
    int n = 0;
    // The growing number makes every string new, so no earlier text can be reused.
    for (auto _ : state)
        s.text->draw(*s.painter, "<sprite=0>" + std::to_string(n++), {0, 0, 1080, 200}, style);
}
BENCHMARK(BM_TextFresh);

void BM_Particles(benchmark::State& state) {
    Stage s(540, 960);
    if (!s.ready(state)) return;
    std::vector<Particle> many;
    // The remainders scatter the particles yet keep x within 100 to 999 and y within 200 to 1699;
    // i = 25 lands at (125, 1525).
    for (int i = 0; i < state.range(0); ++i)
        many.push_back(
            {{100.0f + (i * 37) % 900, 200.0f + (i * 53) % 1500}, 14, 0, {1, 0.9f, 0.3f, 0.8f}});
    for (auto _ : state) {
        s.painter->drawParticles(many);
        // SDL batches draw calls, so without the flush the loop could time little more than
        // queueing them.
        SDL_RenderFlush(s.window->renderer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Particles)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
