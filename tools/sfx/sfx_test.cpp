/*
 * Tests the sound synthesis and its encoders on samples in memory, with no files involved. Effects
 * are checked for length, peak, fades and pitch, music loops for level, a smooth wrap and distinct
 * keys. The measuring helpers, dominantFrequency and measureSeams, are tested on signals with
 * known answers, since other tests rely on them. The encoders are checked for layout, clamping and
 * repeatable output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "synth.h"

namespace lp::sfx {
namespace {

// Largest absolute sample; 0 for an empty sound.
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
        // At 44100 Hz a millisecond is 44 samples. The start may reach 0.3 of the peak but the end
        // only 0.05, so an effect may have a quick attack but must have died away by its end.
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

// The second tone is weaker but also inside the searched range, so the function has to pick the
// strongest frequency, not just any that is present.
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
    // The top byte is widened to unsigned before its shift, because a byte of 128 or more shifted
    // by 24 would not fit a signed int.
    auto u32 = [&](std::size_t at) {
        return w[at] | w[at + 1] << 8 | w[at + 2] << 16 |
               static_cast<std::uint32_t>(w[at + 3]) << 24;
    };
    // The cast restores the sign: bytes 00 C0 combine to 49152, which becomes -16384.
    auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(w[at] | w[at + 1] << 8); };
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44, or 36 + 8.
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

TEST(Sfx, EveryMusicLoopWrapsWithoutASeamAndStaysQuiet) {
    ASSERT_GE(musicNames().size(), 3u) << "chapters take turns over several loops";
    for (const std::string& name : musicNames()) {
        SCOPED_TRACE(name);
        const Samples s = synthesiseMusic(name);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(musicSeconds(name) * kMusicRate)));
        EXPECT_GE(musicSeconds(name), 30.0) << "long enough not to be heard repeating";
        EXPECT_NEAR(peakOf(s), kMusicPeak, 1e-9);
        // The bend is the second difference of three neighbouring samples. It is 0 on a straight
        // line (0.1, 0.2, 0.3) and grows at a corner: 0.1, 0.2, 0.1 gives -0.2.
        double sum = 0.0, biggestBend = 0.0;
        const std::size_t n = s.size();
        for (std::size_t i = 0; i < n; ++i) {
            sum += s[i] * s[i];
            if (i + 2 < n)
                biggestBend = std::max(biggestBend, std::abs(s[i] - 2 * s[i + 1] + s[i + 2]));
        }
        // With full scale at 1.0, the two limits below allow an RMS level between about 0.02 and
        // 0.1.
        const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(n));
        EXPECT_LT(rmsDb, -20.0) << "background, under the effects";
        EXPECT_GT(rmsDb, -34.0) << "but still heard";
        // Across the seam the wave goes on as it does inside the loop: no step, no kink.
        const Seams seams = measureSeams(s);
        EXPECT_LT(seams.loop, 0.5 * seams.largest);
        // These are the two sample triples that span the wrap, ending and starting at the seam. A
        // kink there can be heard even when the step itself is small.
        EXPECT_LT(std::abs(s[n - 2] - 2 * s[n - 1] + s[0]), 0.25 * biggestBend);
        EXPECT_LT(std::abs(s[n - 1] - 2 * s[0] + s[1]), 0.25 * biggestBend);
    }
    EXPECT_TRUE(synthesiseMusic("no_such_loop").empty());
}

TEST(Sfx, TheLoopsAreDifferentMusic) {
    // Not one loop under three names: each has its own key, so their strongest bass differs.
    std::vector<double> roots;
    for (const std::string& name : musicNames()) {
        const Samples all = synthesiseMusic(name);
        // Inside the first chord, clear of the swells of its neighbours.
        const Samples s(all.begin() + kMusicRate * 6 / 10, all.begin() + kMusicRate * 14 / 10);
        // dominantFrequency counts in the effects' rate, twice the music's.
        constexpr double kScale = static_cast<double>(kSampleRate) / kMusicRate;
        // dominantFrequency takes no rate, so the limits are scaled up and the answer back down: a
        // 100 Hz bass at the music rate is measured as 200 Hz and halved.
        roots.push_back(dominantFrequency(s, 60.0 * kScale, 140.0 * kScale) / kScale);
    }
    for (std::size_t i = 0; i < roots.size(); ++i)
        for (std::size_t j = i + 1; j < roots.size(); ++j)
            EXPECT_GT(std::abs(roots[i] - roots[j]), 5.0)
                << musicNames()[i] << " " << musicNames()[j];
}

TEST(Sfx, SeamsMeasureTheStepsAPlayerHears) {
    const Samples ramp = {0.5, 0.4, 0.3, 0.2, 0.1};
    const Seams r = measureSeams(ramp);
    EXPECT_DOUBLE_EQ(r.first, 0.5);
    EXPECT_DOUBLE_EQ(r.last, 0.1);
    EXPECT_DOUBLE_EQ(r.loop, 0.4);
    EXPECT_NEAR(r.largest, 0.1, 1e-12);
    EXPECT_NEAR(r.typical, 0.1, 1e-12);
    const Seams none = measureSeams({});
    EXPECT_EQ(none.largest, 0.0);
}

// The encoder runs twice on the same samples and the bytes must match, header included, so that
// rendering a sound again leaves its file unchanged.
TEST(Sfx, OggEncodingIsReproducible) {
    const Samples s = synthesise("correct");
    const std::vector<std::uint8_t> a = encodeOgg(s, kSampleRate, kEffectQuality);
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "OggS");
    EXPECT_EQ(a, encodeOgg(s, kSampleRate, kEffectQuality)) << "no random serial, no clock";
    EXPECT_LT(a.size(), encodeWav(s).size() / 5) << "compressed";
}

// Two separate calls, so state carried over from the first rendering would show. The comparison is
// made on 16-bit samples, so a difference too small to change one goes unseen.
TEST(Sfx, RenderingIsDeterministic) {
    EXPECT_EQ(encodeWav(synthesise("shuffle")), encodeWav(synthesise("shuffle")));
}

}  // namespace
}  // namespace lp::sfx
