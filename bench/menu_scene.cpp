// The menu scene with the shipped game (40 chapters, 1,000 levels) and with a generated game of
// 5,000 levels (the shipped chapters repeated): how long it takes from asking for the scene to
// its first frame, how many views it holds, and what a frame costs while the level list moves
// (its update, and listing what it draws).
// Only what shows is built, so both sizes should cost the same.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/draw_list.h"
#include "platform/headless.h"
#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "scenes/game_content.h"
#include "scenes/menu_scene.h"

namespace {

// The shipped content as it is (`levels` 0), or its chapters repeated up to `levels` levels.
std::shared_ptr<const lp::GameContent> content(benchmark::State& state, int levels) {
    static std::map<int, std::shared_ptr<const lp::GameContent>> made;
    static std::shared_ptr<const lp::GameContent> shipped;
    static std::string error;
    if (!shipped && error.empty()) shipped = lp::LoadGameContent(LP_ASSETS_DIR, error);
    if (!shipped) {
        state.SkipWithError(("cannot load the content: " + error).c_str());
        return nullptr;
    }
    if (levels <= 0) return shipped;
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

// The menu, then the level select open with its intro over.
lp::ScrollView* openLevelSelect(lp::HeadlessRuntime& headless) {
    headless.runtime().loadScene("Menu");
    headless.run(2.0);
    headless.tap(*headless.runtime().find("Play"));
    headless.run(3.5);
    return headless.runtime().find("Viewport")->getComponent<lp::ScrollView>();
}

// Throws the list again once it has come to rest, so every measured frame coasts.
void keepCoasting(lp::HeadlessRuntime& headless, lp::ScrollView& scroll) {
    if (scroll.velocity() != 0) return;
    const lp::Vec2 from{540, 1500};
    scroll.setScrollOffset(0);
    headless.drag({from, from - lp::Vec2{0, 400}}, 4);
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
    lp::ScrollView* scroll = openLevelSelect(headless);
    int most = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keepCoasting(headless, *scroll);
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

// Listing a frame of the shipped level select while it coasts: the walk, the culling, the
// cached layers' keys and the occlusion pass, without drawing. What the renderer adds to a
// frame before a single pixel is filled.
void BM_ListTheLevelSelect(benchmark::State& state) {
    auto game = content(state, 0);
    if (!game) return;
    lp::HeadlessRuntime headless;
    lp::RegisterMenuScene(headless.runtime(), game);
    lp::ScrollView* scroll = openLevelSelect(headless);
    lp::DrawEmitter emitter;
    lp::DrawList list;
    lp::DrawListOptions options;
    options.letterbox = lp::Letterbox::fit({540, 960});
    options.occlusion = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        keepCoasting(headless, *scroll);
        headless.frame();
        state.ResumeTiming();
        emitter.build(headless.runtime(), options, list);
    }
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["culled"] = list.culled;
}
BENCHMARK(BM_ListTheLevelSelect)
    ->ArgName("occlusion")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
