// progress.json: what a found word costs (UpdateProgress: encode, compare, atomic replace on
// the local disk), and what reading it costs, from a player's file to the largest one the
// reader takes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/timestamp.h"
#include "progress/game_settings.h"
#include "progress/progress_record.h"

namespace {

namespace fs = std::filesystem;

// `levels` levels in progress, each with five found words, two hints and a coin.
lp::ProgressRecord recordWith(int levels) {
    lp::ProgressRecord r;
    r.bonusJar = 7;
    for (int i = 0; i < levels; ++i)
        r.setLevel(
            {i / 25, i % 25},
            {{"STONE", "NOTES", "ONSET", "TONE", "NOSE"}, {{1, 2}, {3, 0}}, {{0, 0}}, {"SET"}});
    return r;
}

void BM_UpdateProgressOneWord(benchmark::State& state) {
    // The build directory sits on the local disk; /tmp may be memory-backed.
    const fs::path dir = fs::current_path() / ("bench-progress-" + std::to_string(::getpid()));
    {
        lp::SettableClock clock(lp::timestamp::makeLocal(lp::timestamp::fromCivil(2024, 3, 10)));
        lp::DiskFileSystem files(dir);
        lp::Services services;
        services.clock = &clock;
        services.files = &files;
        lp::Runtime runtime(services);
        runtime.beginBatch();
        auto& settings = runtime.createRoot("Settings").addComponent<lp::LPGameSettings>();
        runtime.endBatch();
        settings.UpdateProgress(
            [&](lp::ProgressRecord& r) { r = recordWith(static_cast<int>(state.range(0))); });
        int n = 0;
        for (auto _ : state) {
            const bool ok = settings.UpdateLevelProgress({0, 0}, [&](lp::LevelInProgress& l) {
                l.foundWords.back() = "W" + std::to_string(++n);
            });
            if (!ok) state.SkipWithError("save failed");
        }
        state.counters["file_bytes"] =
            static_cast<double>(lp::EncodeProgressRecord(settings.progressRecord()).size());
    }
    fs::remove_all(dir);
}

void BM_DecodeProgress(benchmark::State& state) {
    const auto bytes = lp::EncodeProgressRecord(recordWith(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(lp::DecodeProgressRecord(bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

// The largest file the reader takes: 1 MiB of a flat list under an unknown key.
void BM_DecodeLargestAccepted(benchmark::State& state) {
    std::string text = "{\"x\":[";
    while (text.size() + 4 < lp::ProgressLimits::kMaxFileBytes) text += "0,";
    text += "0]}";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    for (auto _ : state) {
        auto r = lp::DecodeProgressRecord(bytes);
        if (!r.record) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK(BM_UpdateProgressOneWord)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeProgress)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLargestAccepted)->Unit(benchmark::kMillisecond);
