#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "synth.h"

namespace lp::sfx {
namespace {

double peakOf(const Samples& s) {
    double p = 0.0;
    for (double v : s) p = std::max(p, std::abs(v));
    return p;
}

TEST(Sfx, EveryEffectIsShortFadedAndPeaksAtMinusThreeDb) {
    for (const std::string& name : effectNames()) {
        SCOPED_TRACE(name);
        const Samples s = synthesise(name);
        ASSERT_FALSE(s.empty());
        EXPECT_LE(s.size(), static_cast<std::size_t>(kSampleRate));  // under a second
        EXPECT_NEAR(peakOf(s), kPeak, 1e-9);
        // No click at either end: the first and last millisecond stay far below the peak.
        const std::size_t ms = kSampleRate / 1000;
        EXPECT_EQ(s.front(), 0.0);
        EXPECT_LT(std::abs(s.back()), 1e-9);
        for (std::size_t i = 0; i < ms; ++i) {
            EXPECT_LT(std::abs(s[i]), 0.3 * kPeak);
            EXPECT_LT(std::abs(s[s.size() - 1 - i]), 0.05 * kPeak);
        }
    }
    EXPECT_TRUE(synthesise("no_such_effect").empty());
}

TEST(Sfx, TunedNotesSoundAtE5) {
    for (const char* name : {"letter", "coin"}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(dominantFrequency(synthesise(name), 100.0, 5000.0), kNoteE5, 1.5);
    }
}

TEST(Sfx, DominantFrequencyFindsAPureTone) {
    Samples s(kSampleRate / 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = std::sin(2.0 * 3.141592653589793 * 440.0 * i / kSampleRate) +
               0.3 * std::sin(2.0 * 3.141592653589793 * 1234.0 * i / kSampleRate);
    }
    EXPECT_NEAR(dominantFrequency(s, 100.0, 3000.0), 440.0, 0.5);
}

TEST(Sfx, WavHeaderAndSamplesAreLittleEndianPcm) {
    const Samples s = {0.0, 0.5, -0.5, 1.5};
    const std::vector<std::uint8_t> w = encodeWav(s);
    ASSERT_EQ(w.size(), 44u + 8u);
    auto u32 = [&](std::size_t at) {
        return w[at] | w[at + 1] << 8 | w[at + 2] << 16 |
               static_cast<std::uint32_t>(w[at + 3]) << 24;
    };
    auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(w[at] | w[at + 1] << 8); };
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 8u);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(w[22], 1);   // mono
    EXPECT_EQ(w[34], 16);  // bits
    EXPECT_EQ(u32(40), 8u);
    EXPECT_EQ(i16(44), 0);
    EXPECT_EQ(i16(46), 16384);
    EXPECT_EQ(i16(48), -16384);
    EXPECT_EQ(i16(50), 32767);  // out-of-range input is clamped, not wrapped
}

TEST(Sfx, TheMusicLoopsWithoutASeamAndStaysQuiet) {
    const Samples s = synthesiseMusic();
    ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(kMusicSeconds * kMusicRate)));
    EXPECT_NEAR(peakOf(s), kMusicPeak, 1e-9);
    double sum = 0.0, biggestStep = 0.0, biggestBend = 0.0;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        sum += s[i] * s[i];
        if (i + 1 < n) biggestStep = std::max(biggestStep, std::abs(s[i + 1] - s[i]));
        if (i + 2 < n)
            biggestBend = std::max(biggestBend, std::abs(s[i] - 2 * s[i + 1] + s[i + 2]));
    }
    const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(n));
    EXPECT_LT(rmsDb, -20.0) << "background, under the effects";
    EXPECT_GT(rmsDb, -34.0) << "but still heard";
    // Across the seam the wave goes on as it does inside the loop: no step, no kink.
    EXPECT_LT(std::abs(s.front() - s.back()), 0.5 * biggestStep);
    EXPECT_LT(std::abs(s[n - 2] - 2 * s[n - 1] + s[0]), 0.25 * biggestBend);
    EXPECT_LT(std::abs(s[n - 1] - 2 * s[0] + s[1]), 0.25 * biggestBend);
    // Small enough to ship: 16-bit mono at its own rate.
    EXPECT_LT(encodeWav(s, kMusicRate).size(), 1'000'000u);
}

TEST(Sfx, RenderingIsDeterministic) {
    EXPECT_EQ(encodeWav(synthesise("shuffle")), encodeWav(synthesise("shuffle")));
}

}  // namespace
}  // namespace lp::sfx
