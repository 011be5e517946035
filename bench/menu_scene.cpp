// The menu scene with the shipped game (40 chapters, 1,000 level buttons): how long it takes
// from asking for the scene to its first frame (build, chapters cloned, layout), and what a
// frame costs while the level list moves.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/headless.h"
#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "scenes/game_content.h"
#include "scenes/menu_scene.h"

namespace {

std::shared_ptr<const lp::GameContent> shipped(benchmark::State& state) {
    static std::shared_ptr<const lp::GameContent> content;
    static std::string error;
    if (!content && error.empty()) content = lp::LoadGameContent(LP_ASSETS_DIR, error);
    if (!content) state.SkipWithError(("cannot load the content: " + error).c_str());
    return content;
}

int countViews(const lp::View& v) {
    int n = 1;
    for (const auto& c : v.children()) n += countViews(*c);
    return n;
}

// The scene switch and the frame in which its components start, as the player waits for them.
void BM_OpenMenuScene(benchmark::State& state) {
    auto content = shipped(state);
    if (!content) return;
    lp::HeadlessRuntime game;
    lp::RegisterMenuScene(game.runtime(), content);
    for (auto _ : state) {
        game.runtime().loadScene("Menu");
        game.frame();  // old scene out, new one built
        game.frame();  // starts: 40 chapter blocks and 1,000 buttons cloned and laid out
    }
    int views = 0;
    for (const auto& r : game.runtime().roots()) views += countViews(*r);
    state.counters["views"] = views;
}
BENCHMARK(BM_OpenMenuScene)->Unit(benchmark::kMillisecond);

// One frame while the level list coasts after a throw (scroll view and tweens, no drawing).
void BM_FrameWhileTheListScrolls(benchmark::State& state) {
    auto content = shipped(state);
    if (!content) return;
    lp::HeadlessRuntime game;
    lp::RegisterMenuScene(game.runtime(), content);
    game.runtime().loadScene("Menu");
    game.run(2.0);
    game.tap(*game.runtime().find("Play"));
    game.run(3.5);
    auto* scroll = game.runtime().find("Viewport")->getComponent<lp::ScrollView>();
    const lp::Vec2 from{540, 1500};
    for (auto _ : state) {
        state.PauseTiming();
        if (scroll->velocity() == 0) {
            scroll->setScrollOffset(0);
            game.drag({from, from - lp::Vec2{0, 400}}, 4);
        }
        state.ResumeTiming();
        game.frame();
    }
}
BENCHMARK(BM_FrameWhileTheListScrolls)->Unit(benchmark::kMicrosecond);

}  // namespace
