// Per-frame costs of the drawing extras and the clip decoder.

#include <benchmark/benchmark.h>

#include <cstdint>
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

}  // namespace
