// Reading and checking the shipped level files: what start-up pays for the chapters, and what
// the first tap on Daily pays for the daily pool.

#include <benchmark/benchmark.h>

#include "core/level_loader.h"
#include "core/level_pack.h"
#include "scenes/game_content.h"

namespace {

void BM_LoadChapters(benchmark::State& state) {
    for (auto _ : state) {
        lp::ChapterLoad load = lp::LoadChapters(LP_ASSETS_DIR "/levels");
        if (!load) state.SkipWithError(load.error->describe().c_str());
        benchmark::DoNotOptimize(load);
    }
}
BENCHMARK(BM_LoadChapters)->Unit(benchmark::kMillisecond);

// The same chapters from one level pack, as the browser reads them.
void BM_ReadLevelPack(benchmark::State& state) {
    const lp::ChapterLoad load = lp::LoadChapters(LP_ASSETS_DIR "/levels");
    if (!load) return state.SkipWithError(load.error->describe().c_str());
    const std::string pack = lp::WriteLevelPack(load.chapters);
    for (auto _ : state) {
        lp::LevelPackReader reader(pack);
        std::vector<lp::LPChapterData> chapters(reader.chapterCount());
        for (lp::LPChapterData& chapter : chapters) reader.readChapter(chapter);
        if (!reader.error().empty()) state.SkipWithError(reader.error().c_str());
        benchmark::DoNotOptimize(chapters);
    }
    state.counters["bytes"] = static_cast<double>(pack.size());
}
BENCHMARK(BM_ReadLevelPack)->Unit(benchmark::kMillisecond);

void BM_LoadDailyPool(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<lp::LPLevelData> pool;
        const auto problems = lp::LoadLevelPool(LP_ASSETS_DIR "/levels/daily.json", pool);
        if (!problems.empty()) state.SkipWithError(problems.front().describe().c_str());
        benchmark::DoNotOptimize(pool);
    }
}
BENCHMARK(BM_LoadDailyPool)->Unit(benchmark::kMillisecond);

// Everything read before the first frame: config, chapters, sound headers.
void BM_LoadGameContent(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto content = lp::LoadGameContent(LP_ASSETS_DIR, error);
        if (!content) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(content);
    }
}
BENCHMARK(BM_LoadGameContent)->Unit(benchmark::kMillisecond);

}  // namespace
