// Checks of the shipped sound and image files: present, in the format the game loads, and
// drawn with features the desktop SVG loader understands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/audio.h"
#include "synth.h"

namespace {

namespace fs = std::filesystem;
using lp::sfx::Samples;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The shipped file decoded as the game decodes it, back on the -1..1 scale.
Samples decodeShipped(const std::string& name, int& rate) {
    std::string error;
    auto pcm = lp::loadSoundFile((fs::path(LP_SOUNDS_DIR) / (name + ".ogg")).string(), error);
    EXPECT_TRUE(pcm) << error;
    if (!pcm) return {};
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->bitsPerSample, 16);
    rate = pcm->sampleRate;
    Samples s(pcm->samples.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto v =
            static_cast<std::int16_t>(pcm->samples[2 * i] | pcm->samples[2 * i + 1] << 8);
        s[i] = v / 32768.0;
    }
    return s;
}

// Signal-to-noise ratio of the decoded sound against the tool's own rendering, in dB.
double snrDb(const Samples& made, const Samples& heard) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < made.size() && i < heard.size(); ++i) {
        signal += made[i] * made[i];
        noise += (made[i] - heard[i]) * (made[i] - heard[i]);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

TEST(ShippedSounds, EveryEffectIsTheToolsOwnAndStartsAndEndsInSilence) {
    for (const std::string& name : lp::sfx::effectNames()) {
        SCOPED_TRACE(name);
        int rate = 0;
        const Samples heard = decodeShipped(name, rate);
        const Samples made = lp::sfx::synthesise(name);
        EXPECT_EQ(rate, lp::sfx::kSampleRate);
        ASSERT_EQ(heard.size(), made.size()) << "sample-exact length";
        // Vorbis keeps how noise sounds, not its waveform: the whooshes come back at about
        // 12 dB, tones far higher; another sound or a stale render is near 0 dB.
        EXPECT_GT(snrDb(made, heard), 8.0)
            << "assets/sounds/" << name << ".ogg is not what lumopath-sfx makes: render it again";
        double peak = 0;
        for (double v : heard) peak = std::max(peak, std::abs(v));
        EXPECT_NEAR(peak, lp::sfx::kPeak, 0.1);
        // No click where it starts or ends, after the lossy coding too.
        const lp::sfx::Seams seams = lp::sfx::measureSeams(heard);
        EXPECT_LT(seams.first, 0.01);
        EXPECT_LT(seams.last, 0.01);
    }
}

TEST(ShippedSounds, EveryMusicLoopIsTheToolsOwnAndWrapsWithoutAClick) {
    for (const std::string& name : lp::sfx::musicNames()) {
        SCOPED_TRACE(name);
        int rate = 0;
        const Samples heard = decodeShipped(name, rate);
        const Samples made = lp::sfx::synthesiseMusic(name);
        EXPECT_EQ(rate, lp::sfx::kMusicRate);
        ASSERT_EQ(heard.size(), made.size()) << "sample-exact length, or the loop drifts";
        EXPECT_GT(snrDb(made, heard), 20.0)
            << "assets/sounds/" << name << ".ogg is not what lumopath-sfx makes: render it again";
        // The step where the loop wraps is one the music makes anyway, many times a second.
        const lp::sfx::Seams seams = lp::sfx::measureSeams(heard);
        EXPECT_LE(seams.loop, seams.typical) << "largest step inside: " << seams.largest;
        const auto size = fs::file_size(fs::path(LP_SOUNDS_DIR) / (name + ".ogg"));
        EXPECT_LT(size, 150'000u) << "small enough for a phone's data";
    }
}

TEST(ShippedImages, AreSquareSvgsInTheLoadersSubset) {
    const char* icons[] = {"lock", "hint",  "shuffle", "settings", "back", "play",
                           "gift", "close", "star",    "ring",     "wave", "jar"};
    const char* coloured[] = {"coin", "icon", "hand"};
    const std::regex colour(R"re((fill|stroke|stop-color)="(#[0-9A-Fa-f]{6})")re");
    auto check = [&](const std::string& name, bool tinted) {
        SCOPED_TRACE(name);
        const std::string svg = readFile(fs::path(LP_IMAGES_DIR) / (name + ".svg"));
        ASSERT_FALSE(svg.empty());
        EXPECT_NE(svg.find("viewBox=\"0 0 128 128\""), std::string::npos);
        // The desktop loader draws paths, shapes, strokes and gradients only.
        for (const char* unsupported : {"<mask", "<clipPath", "<text", "<filter", "<use", "<image"})
            EXPECT_EQ(svg.find(unsupported), std::string::npos) << unsupported;
        if (tinted) {
            // Tinting multiplies: anything but white would darken the theme colour.
            for (std::sregex_iterator it(svg.begin(), svg.end(), colour), end; it != end; ++it)
                EXPECT_EQ((*it)[2].str(), "#FFFFFF");
            EXPECT_EQ(svg.find("<rect x=\"0\" y=\"0\" width=\"128\""), std::string::npos);
        }
    };
    for (const char* n : icons) check(n, true);
    for (const char* n : coloured) check(n, false);
}

}  // namespace
