// Listing a frame of the level select (the shipped game, its list coasting after a throw): the
// walk, the culling, the cached layers' keys and the occlusion pass, without drawing. What the
// renderer adds to a frame before a single pixel is filled.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/draw_list.h"
#include "platform/headless.h"
#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "scenes/game_content.h"
#include "scenes/menu_scene.h"

namespace {

void BM_ListTheLevelSelect(benchmark::State& state) {
    std::string error;
    std::shared_ptr<const lp::GameContent> game = lp::LoadGameContent(LP_ASSETS_DIR, error);
    if (!game) {
        state.SkipWithError(("cannot load the content: " + error).c_str());
        return;
    }
    lp::HeadlessRuntime headless;
    lp::RegisterMenuScene(headless.runtime(), game);
    headless.runtime().loadScene("Menu");
    headless.run(2.0);
    headless.tap(*headless.runtime().find("Play"));
    headless.run(3.5);
    auto* scroll = headless.runtime().find("Viewport")->getComponent<lp::ScrollView>();
    const lp::Vec2 from{540, 1500};
    lp::DrawEmitter emitter;
    lp::DrawList list;
    lp::DrawListOptions options;
    options.letterbox = lp::Letterbox::fit({540, 960});
    options.occlusion = state.range(0) != 0;
    std::size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (scroll->velocity() == 0) {
            scroll->setScrollOffset(0);
            headless.drag({from, from - lp::Vec2{0, 400}}, 4);
        }
        headless.frame();
        state.ResumeTiming();
        emitter.build(headless.runtime(), options, list);
        items = list.items.size();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["culled"] = list.culled;
}
BENCHMARK(BM_ListTheLevelSelect)
    ->ArgName("occlusion")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
