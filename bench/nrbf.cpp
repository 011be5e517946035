// Save-file codec speed: the whole record is written synchronously on every saved change.
#include <benchmark/benchmark.h>

#include "platform/timestamp.h"
#include "progress/nrbf.h"

namespace {

// Times the player record's codec on its own, for a fresh record and a long-played one. Each BM_
// function hands one of the two records to encode or decode, which hold the timed loops and report
// the encoded size and byte rate. The record is built before the loop starts, so its cost stays
// out of the figures.
lp::GameData freshRecord() {
    return lp::GameData(100, lp::timestamp::makeLocal(lp::timestamp::fromCivil(2024, 5, 1, 9)));
}

// A long-played record: 1,000 completed levels (capacity 1,024), 1,001 unlocked.
lp::GameData playedRecord() {
    lp::GameData d = freshRecord();
    for (int i = 0; i < 1000; ++i) {
        d.completedLevels.Add({i / 50, i % 50});
        // Unlocked entries run one level ahead and carry into the next chapter: at i = 49 the
        // completed entry is {0, 49} and the unlocked one {1, 0}.
        d.unlockedLevels.Add({(i + 1) / 50, (i + 1) % 50});
    }
    d.playcount = 1500;
    return d;
}

void encode(benchmark::State& state, const lp::GameData& d) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto out = lp::EncodeGameData(d);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void decode(benchmark::State& state, const lp::GameData& d) {
    // Encoded once, outside the loop, so only decoding is timed.
    const auto file = lp::EncodeGameData(d);
    for (auto _ : state) {
        auto r = lp::DecodeGameData(file);
        if (!r.data) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_EncodeFresh(benchmark::State& s) {
    encode(s, freshRecord());
}
void BM_DecodeFresh(benchmark::State& s) {
    decode(s, freshRecord());
}
void BM_Encode1000Completed(benchmark::State& s) {
    encode(s, playedRecord());
}
void BM_Decode1000Completed(benchmark::State& s) {
    decode(s, playedRecord());
}

BENCHMARK(BM_EncodeFresh);
BENCHMARK(BM_DecodeFresh);
BENCHMARK(BM_Encode1000Completed);
BENCHMARK(BM_Decode1000Completed);

}  // namespace
