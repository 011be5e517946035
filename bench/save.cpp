// A whole Save() of the player record: encode, then the atomic replace on the local disk
// (temporary file, fsync, rename, fsync of the directory).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/timestamp.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"

namespace {

namespace fs = std::filesystem;

// Times Save() through a real LPGameSettings component writing to disk, and the encoder alone for
// comparison. runSave builds a runtime over a directory named after the process id, fills the
// record, then repeats Save() on unchanged data. The directory is deleted at the end.
void runSave(benchmark::State& state, int completed) {
    // The build directory sits on the local disk; /tmp may be memory-backed.
    const fs::path dir = fs::current_path() / ("bench-save-" + std::to_string(::getpid()));
    {
        // Declaration order matters: services points at clock and files, and runtime is built on
        // services, so destruction in reverse order takes the runtime down first.
        lp::SettableClock clock(lp::timestamp::makeLocal(lp::timestamp::fromCivil(2024, 3, 10)));
        lp::DiskFileSystem files(dir);
        lp::Services services;
        services.clock = &clock;
        services.files = &files;
        lp::Runtime runtime(services);
        runtime.beginBatch();
        auto& settings = runtime.createRoot("Settings").addComponent<lp::LPGameSettings>();
        settings.defaultCoinsAmount = 100;
        runtime.endBatch();
        for (int i = 0; i < completed; ++i) {
            settings.data.completedLevels.Add({i / 50, i % 50});
            settings.data.unlockedLevels.Add({i / 50, i % 50 + 1});
        }
        // Encoded here only to report the size; the timed loop does not use it.
        const auto bytes = lp::EncodeGameData(settings.data).size();
        for (auto _ : state) {
            if (!settings.Save()) state.SkipWithError("save failed");
        }
        state.counters["file_bytes"] = static_cast<double>(bytes);
    }
    // Runs after the inner block has destroyed the runtime and file system, so neither outlives
    // its directory.
    fs::remove_all(dir);
}

void BM_SaveFreshRecord(benchmark::State& state) {
    runSave(state, 0);
}
void BM_Save1000Completed(benchmark::State& state) {
    runSave(state, 1000);
}

// Fills only completedLevels, so this record is smaller than the one BM_Save1000Completed writes.
void BM_Encode1000Completed(benchmark::State& state) {
    lp::GameData data(100, 0);
    for (int i = 0; i < 1000; ++i) data.completedLevels.Add({i / 50, i % 50});
    for (auto _ : state) benchmark::DoNotOptimize(lp::EncodeGameData(data));
}

}  // namespace

BENCHMARK(BM_SaveFreshRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save1000Completed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode1000Completed)->Unit(benchmark::kMicrosecond);
