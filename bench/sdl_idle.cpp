// CPU cost of the real-time frame loop over a few seconds: a static screen should cost next to
// nothing (no drawing, the loop sleeps on the event queue), an animating one a frame per
// refresh. Offscreen target, so no display is needed; "cpu_share" is CPU seconds per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "platform/headless.h"
#include "platform/sdl/desktop.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "scenes/game_content.h"

namespace lp {
namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void runLoop(benchmark::State& state, bool animate) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DesktopConfig config;
    config.assetsDir = LP_ASSETS_DIR;
    config.textIcon = kCoinIcon;
    config.window.offscreen = true;
    auto desktop = Desktop::create(config);
    if (!desktop) {
        state.SkipWithError(desktop.error().c_str());
        return;
    }
    HeadlessRuntime headless;
    Runtime& rt = headless.runtime();
    (*desktop)->attach(rt);
    View& canvas = rt.createCanvas("Canvas");
    canvas.addComponent<Image>(Color{0.1f, 0.2f, 0.3f});
    for (int i = 0; i < 12; ++i) {
        View& tile = canvas.createChild("Tile");
        tile.setLocalPosition({-450.0f + 80.0f * static_cast<float>(i), 0, 0});
        tile.setSize({70, 70});
        auto& img = tile.addComponent<Image>(Color{0.9f, 0.8f, 0.3f});
        img.setShape(ImageShape::RoundedRectangle);
        img.setCornerRadius(12);
        tile.createChild("Text").addComponent<Text>("A").setFontSize(50);
        if (animate) rt.tweens().moveLocalY(tile, 600, 1.0f).setLoops(-1, LoopMode::pingPong);
    }
    const double seconds = static_cast<double>(state.range(0));
    LoopStats stats;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        LoopOptions options;
        options.maxSeconds = seconds;
        stats = runInteractive(rt, **desktop, options);
        cpu = processCpuSeconds() - before;
    }
    state.counters["cpu_share"] = cpu / seconds;
    state.counters["draws_per_s"] = static_cast<double>(stats.draws) / seconds;
    state.counters["steps_per_s"] = static_cast<double>(stats.steps) / seconds;
}

void BM_StaticScreen(benchmark::State& state) {
    runLoop(state, false);
}
void BM_AnimatingScreen(benchmark::State& state) {
    runLoop(state, true);
}

BENCHMARK(BM_StaticScreen)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_AnimatingScreen)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lp
