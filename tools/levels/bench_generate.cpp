// Generation speed: the whole 40 x 25 game, and validation of the result. Built, not run by
// CTest: `build/default/tools/levels/bench_levels`.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "dictionary.h"
#include "generate.h"
#include "validate.h"

namespace {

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
    o.chapters = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto r = lp::levels::generate(o, dict(), {});
        benchmark::DoNotOptimize(r.chapters.size());
    }
    state.counters["levels"] = o.chapters * o.levelsPerChapter;
}
BENCHMARK(BM_GenerateGame)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_ValidateShipped(benchmark::State& state) {
    for (auto _ : state) {
        auto r = lp::levels::validateFolder(LP_LEVELS_SHIPPED);
        benchmark::DoNotOptimize(r.levels);
    }
}
BENCHMARK(BM_ValidateShipped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
