// Per-frame costs of the drawing extras and the clip decoder.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace {

// One frame of a live burst: simulating N particles through the real frame loop.
void BM_ParticleBurstFrame(benchmark::State& state) {
    lp::Services services;
    lp::Runtime rt(services);
    lp::ParticleDefinition def;
    def.count = static_cast<int>(state.range(0));
    def.lifetime = {1e6f, 1e6f};  // stays alive for the whole run
    rt.createRoot("burst").addComponent<lp::ParticleBurst>(def);
    rt.step(0.0f);
    for (auto _ : state) {
        rt.step(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleBurstFrame)->Arg(24)->Arg(200)->Arg(2000);

// Colouring the vertices of a line: one gradient evaluation per point.
void BM_GradientEvaluate(benchmark::State& state) {
    const lp::ColorGradient g({{{1, 0, 0}, 0.0f}, {{0, 1, 0}, 0.5f}, {{0, 0, 1}, 1.0f}},
                              {{1.0f, 0.0f}, {0.0f, 1.0f}});
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.evaluate(t));
        t += 0.001f;
        if (t > 1.0f) t = 0;
    }
}
BENCHMARK(BM_GradientEvaluate);

// Loading one second of 44.1 kHz stereo 24-bit sound (converted to 16-bit).
void BM_DecodeWav24(benchmark::State& state) {
    const std::uint32_t frames = 44100, channels = 2, bits = 24;
    const std::uint32_t dataBytes = frames * channels * bits / 8;
    std::vector<std::uint8_t> file;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        file.push_back(std::uint8_t(v));
        file.push_back(std::uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(std::uint16_t(channels));
    put32(44100);
    put32(44100 * channels * bits / 8);
    put16(std::uint16_t(channels * bits / 8));
    put16(std::uint16_t(bits));
    tag("data");
    put32(dataBytes);
    file.resize(file.size() + dataBytes, 0x40);
    for (auto _ : state) {
        std::string error;
        auto wav = lp::decodeWav(file, error);
        benchmark::DoNotOptimize(wav);
    }
    state.SetBytesProcessed(state.iterations() * dataBytes);
}
BENCHMARK(BM_DecodeWav24);

// What start-up reads of every shipped sound: the headers only.
void BM_ProbeShippedSounds(benchmark::State& state) {
    const char* names[] = {"tap",     "correct", "wrong_1", "wrong_2", "hint",    "swipe",
                           "shuffle", "coin",    "letter",  "music_1", "music_2", "music_3"};
    std::vector<std::vector<std::uint8_t>> files;
    for (const char* n : names) {
        std::string error;
        auto bytes = lp::readSoundFile(std::string(LP_ASSETS_DIR "/sounds/") + n + ".ogg", error);
        if (!bytes) {
            state.SkipWithError(error.c_str());
            return;
        }
        files.push_back(std::move(*bytes));
    }
    for (auto _ : state) {
        for (const auto& f : files) {
            std::string error;
            benchmark::DoNotOptimize(lp::probeSound(f, error));
        }
    }
}
BENCHMARK(BM_ProbeShippedSounds)->Unit(benchmark::kMillisecond);

// Decoding a whole shipped sound: an effect, and a music loop (spread over frames in the game).
void BM_DecodeShippedOgg(benchmark::State& state, const char* name) {
    std::string error;
    auto bytes = lp::readSoundFile(std::string(LP_ASSETS_DIR "/sounds/") + name + ".ogg", error);
    if (!bytes) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(lp::decodeOgg(*bytes, error));
}
BENCHMARK_CAPTURE(BM_DecodeShippedOgg, correct, "correct")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeShippedOgg, music_1, "music_1")->Unit(benchmark::kMillisecond);

}  // namespace
