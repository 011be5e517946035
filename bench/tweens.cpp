// Cost of the tween manager per frame: many running tweens, a staggered entrance wave with
// starts and completions in most frames, and cancelling one view among many.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/tween.h"

namespace {

using lp::Ease;
using lp::Runtime;
using lp::Services;
using lp::Vec3;
using lp::View;

std::vector<View*> makeViews(Runtime& rt, int n) {
    View& canvas = rt.createCanvas("Canvas");
    std::vector<View*> views;
    for (int i = 0; i < n; ++i) views.push_back(&canvas.createChild("tile"));
    return views;
}

// Steady state: every view has a position and a scale tween that keep running.
void BM_FrameWithRunningTweens(benchmark::State& state) {
    Services services;
    Runtime rt{services};
    auto& tw = rt.tweens();
    for (View* v : makeViews(rt, static_cast<int>(state.range(0)))) {
        tw.moveLocal(*v, {100, 200, 0}, 1.0f).setLoops(-1, lp::LoopMode::pingPong);
        tw.scale(*v, Vec3(2.0f), 0.7f).setEase(Ease::easeOutBack).setLoops(-1);
    }
    for (auto _ : state) tw.step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(16)->Arg(128)->Arg(1024);

// The gameplay entrance: per tile a delayed opacity-like property and scale tween in a
// diagonal wave, stepped at 60 fps until the last one lands.
void BM_EntranceWave(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Services services;
    std::unique_ptr<Runtime> rt;
    for (auto _ : state) {
        state.PauseTiming();  // building the views (and dropping the last ones) is not ours
        rt.reset();
        rt = std::make_unique<Runtime>(services);
        auto& tw = rt->tweens();
        auto views = makeViews(*rt, n);
        std::vector<float> alpha(views.size(), 0.0f);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            View& v = *views[i];
            const float delay = static_cast<float>(i % 16 + i / 16) * 0.05f;
            tw.cancelAll(v);
            tw.property(
                  v, [&alpha, i] { return alpha[i]; }, [&alpha, i](float a) { alpha[i] = a; }, 1.0f,
                  0.5f)
                .setDelay(delay)
                .setEase(Ease::easeOutSine);
            tw.scale(v, Vec3(1.0f), 0.5f).setDelay(delay).setEase(Ease::easeOutBack);
        }
        while (tw.active()) tw.step(1.0f / 60.0f);
        benchmark::DoNotOptimize(alpha.data());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_EntranceWave)->Arg(16)->Arg(64)->Arg(256);

// Cancelling every tween of one view among many, then starting it again (a button press).
void BM_CancelAllOfOneView(benchmark::State& state) {
    Services services;
    Runtime rt{services};
    auto& tw = rt.tweens();
    auto views = makeViews(rt, static_cast<int>(state.range(0)));
    for (View* v : views) {
        tw.moveLocal(*v, {1, 2, 3}, 100.0f);
        tw.scale(*v, Vec3(2.0f), 100.0f);
        tw.delayedCall(*v, 100.0f, [] {});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        View& v = *views[i++ % views.size()];
        tw.cancelAll(v);
        tw.moveLocal(v, {1, 2, 3}, 100.0f);
        tw.scale(v, Vec3(2.0f), 100.0f);
        tw.delayedCall(v, 100.0f, [] {});
    }
}
BENCHMARK(BM_CancelAllOfOneView)->Arg(16)->Arg(1024);

}  // namespace
