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

#include "synth.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::uint32_t u32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

TEST(ShippedSounds, EveryEffectIsMono16BitAt44kWithPeaksNearMinus3dB) {
    for (const std::string& name : lp::sfx::effectNames()) {
        SCOPED_TRACE(name);
        const std::string b = readFile(fs::path(LP_SOUNDS_DIR) / (name + ".wav"));
        ASSERT_GT(b.size(), 44u);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(b[20], 1);  // PCM
        EXPECT_EQ(b[22], 1);  // mono
        EXPECT_EQ(u32(b, 24), 44100u);
        EXPECT_EQ(b[34], 16);
        ASSERT_EQ(u32(b, 40), b.size() - 44);
        int peak = 0;
        for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
            const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(b[i]) |
                                                     static_cast<std::uint8_t>(b[i + 1]) << 8);
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        EXPECT_NEAR(peak / 32767.0, lp::sfx::kPeak, 0.01);
    }
}

TEST(ShippedSounds, TheMusicIsTheToolsLoopUnderAMegabyte) {
    const std::string b =
        readFile(fs::path(LP_SOUNDS_DIR) / (std::string(lp::sfx::kMusicName) + ".wav"));
    EXPECT_LT(b.size(), 1'000'000u);
    const std::vector<std::uint8_t> made =
        lp::sfx::encodeWav(lp::sfx::synthesiseMusic(), lp::sfx::kMusicRate);
    EXPECT_TRUE(b.size() == made.size() && std::equal(made.begin(), made.end(), b.begin(),
                                                      [](std::uint8_t m, char c) {
                                                          return m == static_cast<std::uint8_t>(c);
                                                      }))
        << "assets/sounds/music.wav is not what lumopath-sfx makes: render it again";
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
