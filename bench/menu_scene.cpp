// The menu scene with the shipped game (40 chapters, 1,000 levels) and with a generated game of
// 5,000 levels (the shipped chapters repeated): how long it takes from asking for the scene to
// its first frame, how many views it holds, and what a frame costs while the level list moves.
// Only what shows is built, so both sizes should cost the same.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "scenes/game_content.h"
#include "scenes/menu_scene.h"

namespace {

// The shipped content, or its chapters repeated up to `levels` levels.
std::shared_ptr<const lp::GameContent> content(benchmark::State& state, int levels) {
    static std::map<int, std::shared_ptr<const lp::GameContent>> made;
    static std::shared_ptr<const lp::GameContent> shipped;
    static std::string error;
    if (!shipped && error.empty()) shipped = lp::LoadGameContent(LP_ASSETS_DIR, error);
    if (!shipped) {
        state.SkipWithError(("cannot load the content: " + error).c_str());
        return nullptr;
    }
    if (auto it = made.find(levels); it != made.end()) return it->second;
    auto game = std::make_shared<lp::GameContent>(*shipped);
    game->chapters.clear();
    for (int n = 0, c = 0; n < levels; ++c) {
        lp::LPChapterData chapter =
            shipped->chapters[static_cast<std::size_t>(c) % shipped->chapters.size()];
        chapter.chapterName += " " + std::to_string(c + 1);
        n += static_cast<int>(chapter.levels.size());
        game->chapters.push_back(std::move(chapter));
    }
    made[levels] = game;
    return game;
}

int countViews(const lp::View& v) {
    int n = 1;
    for (const auto& c : v.children()) n += countViews(*c);
    return n;
}

// The scene switch and the frame in which its components start, as the player waits for them.
void BM_OpenMenuScene(benchmark::State& state) {
    auto game = content(state, static_cast<int>(state.range(0)));
    if (!game) return;
    lp::HeadlessRuntime headless;
    lp::RegisterMenuScene(headless.runtime(), game);
    for (auto _ : state) {
        headless.runtime().loadScene("Menu");
        headless.frame();  // old scene out, new one built
        headless.frame();  // starts: the list placed, the rows in sight built
    }
    int views = 0;
    for (const auto& r : headless.runtime().roots()) views += countViews(*r);
    state.counters["views"] = views;
    state.counters["chapters"] = static_cast<double>(game->chapters.size());
}
BENCHMARK(BM_OpenMenuScene)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// One frame while the level list coasts after a throw (scroll view and tweens, no drawing).
void BM_FrameWhileTheListScrolls(benchmark::State& state) {
    auto game = content(state, static_cast<int>(state.range(0)));
    if (!game) return;
    lp::HeadlessRuntime headless;
    lp::RegisterMenuScene(headless.runtime(), game);
    headless.runtime().loadScene("Menu");
    headless.run(2.0);
    headless.tap(*headless.runtime().find("Play"));
    headless.run(3.5);
    auto* scroll = headless.runtime().find("Viewport")->getComponent<lp::ScrollView>();
    const lp::Vec2 from{540, 1500};
    int most = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (scroll->velocity() == 0) {
            scroll->setScrollOffset(0);
            headless.drag({from, from - lp::Vec2{0, 400}}, 4);
        }
        state.ResumeTiming();
        headless.frame();
        state.PauseTiming();
        most = std::max(most, countViews(*headless.runtime().find("Menu")));
        state.ResumeTiming();
    }
    state.counters["menu_views_max"] = most;
}
BENCHMARK(BM_FrameWhileTheListScrolls)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A pointer event over the list: the hit test walks what exists, not every level.
void BM_PointerMoveOverTheList(benchmark::State& state) {
    auto game = content(state, static_cast<int>(state.range(0)));
    if (!game) return;
    lp::HeadlessRuntime headless;
    lp::RegisterMenuScene(headless.runtime(), game);
    headless.runtime().loadScene("Menu");
    headless.run(2.0);
    headless.tap(*headless.runtime().find("Play"));
    headless.run(3.5);
    float x = 100;
    for (auto _ : state) {
        x = x > 1000 ? 100 : x + 37;
        headless.move({x, 1200});
    }
}
BENCHMARK(BM_PointerMoveOverTheList)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
