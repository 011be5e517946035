// Costs of the gameplay screen on the largest shipped level (the most tiles): building the
// whole "GamePlay" scene with the level loaded, and one frame while the entrance wave runs
// (every tile's opacity and scale tweens, the wheel's turn, the buttons).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/headless.h"
#include "scenes/game_content.h"
#include "scenes/gameplay_scene.h"

namespace {

struct Largest {
    std::shared_ptr<const lp::GameContent> content;
    lp::LPSelectedLevel level;
    std::size_t tiles = 0;
};

const Largest& largest() {
    static const Largest l = [] {
        Largest out;
        std::string error;
        out.content = lp::LoadGameContent(LP_ASSETS_DIR, error);
        if (!out.content) return out;
        for (std::size_t c = 0; c < out.content->chapters.size(); ++c) {
            const auto& levels = out.content->chapters[c].levels;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                std::size_t n = 0;
                const auto& level = levels[i];
                for (int x = 0; x < level.gridSize.column; ++x)
                    for (int y = 0; y < level.gridSize.row; ++y)
                        if (level.DataForCell({x, y})) ++n;
                if (n > out.tiles) {
                    out.tiles = n;
                    out.level = {static_cast<int>(c), static_cast<int>(i)};
                }
            }
        }
        return out;
    }();
    return l;
}

// Loads the scene at the largest level and runs the frame in which the level is built.
void open(lp::HeadlessRuntime& game, const Largest& l) {
    auto start = lp::RegisterGameScenes(game.runtime(), l.content);
    start->pending = true;
    start->level = l.level;
    game.runtime().loadScene("GamePlay");
    game.frame();
    game.frame();
}

void BM_BuildGamePlaySceneLargestLevel(benchmark::State& state) {
    const Largest& l = largest();
    if (!l.content) {
        state.SkipWithError("the shipped content did not load");
        return;
    }
    lp::HeadlessRuntime game;
    auto start = lp::RegisterGameScenes(game.runtime(), l.content);
    start->pending = true;
    start->level = l.level;
    game.runtime().loadScene("GamePlay");
    game.frame();  // the singletons now exist; each load below builds the scene alone
    for (auto _ : state) {
        game.runtime().loadScene("GamePlay");
        game.frame();  // tear down the old scene, build the new one
        game.frame();  // start: the crossword, the wheel and the entrance are made
    }
    state.counters["tiles"] = static_cast<double>(l.tiles);
}
BENCHMARK(BM_BuildGamePlaySceneLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_EntranceFrameLargestLevel(benchmark::State& state) {
    const Largest& l = largest();
    if (!l.content) {
        state.SkipWithError("the shipped content did not load");
        return;
    }
    lp::HeadlessRuntime game;
    open(game, l);
    double begun = game.time();
    for (auto _ : state) {
        game.frame();
        // The wave of this level lasts about 2.3 s; start it again before it settles.
        if (game.time() - begun > 1.8) {
            state.PauseTiming();
            game.runtime().loadScene("GamePlay");
            game.frame();
            game.frame();
            begun = game.time();
            state.ResumeTiming();
        }
    }
    state.counters["tiles"] = static_cast<double>(l.tiles);
}
BENCHMARK(BM_EntranceFrameLargestLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
