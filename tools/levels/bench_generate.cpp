// Generation speed: the whole 40 x 25 game, its bonus words, and validation of the result. Built,
// not run by CTest: `build/default/tools/levels/bench_levels`.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bonus.h"
#include "dictionary.h"
#include "generate.h"
#include "validate.h"

namespace {

// The dictionary is loaded on the first call and shared by later ones. Three to seven letters
// covers the wheel sizes that targetFor hands out.
const lp::levels::Dictionary& dict() {
    static const lp::levels::Dictionary d = [] {
        std::string error;
        return lp::levels::loadDictionary(lp::levels::defaultWordLists(), LP_LEVELS_BLOCKLIST, 3, 7,
                                          error);
    }();
    return d;
}

void BM_LoadWordLists(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto d = lp::levels::loadDictionary(lp::levels::defaultWordLists(), LP_LEVELS_BLOCKLIST, 3,
                                            7, error);
        benchmark::DoNotOptimize(d.words.size());
    }
}
BENCHMARK(BM_LoadWordLists)->Unit(benchmark::kMillisecond);

void BM_GenerateGame(benchmark::State& state) {
    lp::levels::GenerateOptions o;
    // The benchmark argument is the number of chapters, so Arg(4) times a short game and Arg(40)
    // the full one; the other options keep their defaults.
    o.chapters = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto r = lp::levels::generate(o, dict(), {});
        benchmark::DoNotOptimize(r.chapters.size());
    }
    // This is the number of levels made in one iteration, not a sum over iterations: 40 chapters
    // of 25 levels show as 1000.
    state.counters["levels"] = o.chapters * o.levelsPerChapter;
}
BENCHMARK(BM_GenerateGame)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

// Every shipped level's bonus words from the bonus pool (the lists read once, outside).
void BM_BonusWordsShipped(benchmark::State& state) {
    std::string error;
    const auto pool =
        lp::levels::loadDictionary(lp::levels::bonusWordLists(), LP_LEVELS_BLOCKLIST, 3, 16, error);
    std::vector<lp::CheckedChapter> chapters;
    lp::ValidateLevels(LP_LEVELS_SHIPPED, chapters);
    std::vector<lp::LPChapterData> data;
    for (auto& c : chapters) data.push_back(c.data);
    for (auto _ : state) {
        // Each pass assigns the bonus lists afresh instead of appending, so repeated iterations do
        // the same work and the lists don't grow.
        lp::levels::addBonusWords(data, pool);
        benchmark::DoNotOptimize(data.front().levels.front().bonus.size());
    }
    // Counts the words in the pool that each level is tested against, not the bonus words found.
    state.counters["words"] = static_cast<double>(pool.words.size());
}
BENCHMARK(BM_BonusWordsShipped)->Unit(benchmark::kMillisecond);

void BM_ValidateShipped(benchmark::State& state) {
    for (auto _ : state) {
        auto r = lp::levels::validateFolder(LP_LEVELS_SHIPPED);
        // Using the result keeps the compiler from dropping the work that produced it.
        benchmark::DoNotOptimize(r.levels);
    }
}
BENCHMARK(BM_ValidateShipped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
