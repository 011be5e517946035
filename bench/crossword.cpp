// Cost of building the largest shipped crossword from the real tile template, and of opening
// every one of its tiles by hints (each hint rescans the words from the current position).

#include <benchmark/benchmark.h>

#include <memory>

#include "core/level_loader.h"
#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "scenes/templates.h"

namespace {

// Holds copies of the level and theme, because the loaded chapters they come from are local to the
// initializer in biggest() and are gone once it returns.
struct Biggest {
    lp::LPLevelData level;
    lp::LPChapterTheme theme;
};

const Biggest& biggest() {
    // Initialized on the first call only; every later call returns the same object without reading
    // the files again.
    static const Biggest b = [] {
        Biggest out;
        lp::ChapterLoad load =
            lp::LoadChapters(LP_ASSETS_DIR "/levels", lp::ChapterTemplateMaker());
        int cells = -1;
        for (const auto& chapter : load.chapters) {
            for (const auto& level : chapter.levels) {
                const int n = level.gridSize.column * level.gridSize.row;
                // Size is grid area, empty cells included: 10 columns by 12 rows count as 120. The
                // strict comparison keeps the first of equal levels, and starting from -1 lets the
                // first level seen always win.
                if (n > cells) {
                    cells = n;
                    out.level = level;
                    out.theme = chapter.chapterTheme;
                }
            }
        }
        return out;
    }();
    return b;
}

lp::LPCrossword& makeBoard(lp::Runtime& rt) {
    lp::View& canvas = rt.createCanvas("Canvas");
    lp::View& v = canvas.createChild("Crossword");
    v.setSize({960, 960});
    auto& board = v.addComponent<lp::LPCrossword>();
    board.LoadLevel(biggest().level, biggest().theme);
    return board;
}

void BM_LoadBiggestBoard(benchmark::State& state) {
    lp::Services services;
    for (auto _ : state) {
        lp::Runtime rt{services};
        benchmark::DoNotOptimize(&makeBoard(rt));
        state.PauseTiming();  // tearing the tree down is not the board's cost
        rt.step(0.0f);
        state.ResumeTiming();
    }
    state.counters["cells"] =
        static_cast<double>(biggest().level.gridSize.column * biggest().level.gridSize.row);
}
BENCHMARK(BM_LoadBiggestBoard)->Unit(benchmark::kMicrosecond);

void BM_HintEveryTile(benchmark::State& state) {
    lp::Services services;
    int hints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that reset() can destroy the board while timing is paused; a plain
        // local would be destroyed after ResumeTiming().
        auto rt = std::make_unique<lp::Runtime>(services);
        lp::LPCrossword& board = makeBoard(*rt);
        state.ResumeTiming();
        bool opened = true;
        // Restarted each iteration, so the counter reports one board's hints, not the sum over all
        // iterations.
        hints = 0;
        // Ends on the first Hint() that never runs the callback, so that last fruitless scan is
        // timed too. If each call opens one tile, three tiles take four passes.
        while (opened) {
            opened = false;
            board.Hint([&](lp::LPCube& c) {
                c.setShowHint(true);
                opened = true;
                ++hints;
            });
        }
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["hints"] = hints;
}
BENCHMARK(BM_HintEveryTile)->Unit(benchmark::kMicrosecond);

}  // namespace
