#include "themes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lp::levels {
namespace {

Theme make(const char* name, std::array<const char*, 7> hex) {
    Theme t;
    t.name = name;
    for (std::size_t i = 0; i < hex.size(); ++i) t.colors[i] = *parseColor(hex[i]);
    return t;
}

}  // namespace

// Light themes put white letters on a deep tile; dark themes turn that around. Buttons are
// deep in every theme, since their icons and labels are white. The validator measures every
// pair of inkPairs().
const std::vector<Theme>& themes() {
    static const std::vector<Theme> all = {
        // background, button, letterBoard, tile, tileLetter, wheelLetter, wheelText
        make("Mint", {"#DFF4ECFF", "#1F7A66FF", "#FFFFFFD9", "#1D6F5DFF", "#FFFFFFFF", "#1D6F5DFF",
                      "#FFFFFFFF"}),
        make("Sunrise", {"#FFE9D6FF", "#BD4A22FF", "#FFF7EFD9", "#B8471FFF", "#FFFFFFFF",
                         "#B8471FFF", "#FFFFFFFF"}),
        make("Lavender", {"#ECE6FAFF", "#6A4FC2FF", "#FFFFFFD9", "#5B41AEFF", "#FFFFFFFF",
                          "#5B41AEFF", "#FFFFFFFF"}),
        make("Ocean Night", {"#14233FFF", "#3569C2FF", "#22375ED9", "#F2F6FFFF", "#14233FFF",
                             "#7FB2FFFF", "#0E1A30FF"}),
        make("Forest", {"#1E3A2BFF", "#2F7A40FF", "#2A4D3AD9", "#F3F8EEFF", "#1E3A2BFF",
                        "#A8DB8FFF", "#14281DFF"}),
        make("Rose", {"#FCE4ECFF", "#C2185BFF", "#FFFFFFD9", "#AD1457FF", "#FFFFFFFF", "#AD1457FF",
                      "#FFFFFFFF"}),
        make("Desert", {"#F6EBD4FF", "#A0642AFF", "#FFFBF2D9", "#8A5523FF", "#FFFFFFFF",
                        "#8A5523FF", "#FFFFFFFF"}),
        make("Plum", {"#2A1B3DFF", "#8250B0FF", "#3B2855D9", "#F7F0FFFF", "#2A1B3DFF", "#D6B4F5FF",
                      "#22152FFF"}),
        make("Sky", {"#E1F1FCFF", "#1F6FB2FF", "#FFFFFFD9", "#1A5F9AFF", "#FFFFFFFF", "#1A5F9AFF",
                     "#FFFFFFFF"}),
        make("Ember", {"#2B1A14FF", "#B5521CFF", "#3D271ED9", "#FFF3EAFF", "#2B1A14FF", "#FFB07AFF",
                       "#2B1A14FF"}),
        make("Lemon", {"#FFF8D6FF", "#7A6A00FF", "#FFFFFFD9", "#6B5D00FF", "#FFFFFFFF", "#6B5D00FF",
                       "#FFFFFFFF"}),
        make("Slate", {"#E6EAEEFF", "#44546AFF", "#FFFFFFD9", "#3B4A5EFF", "#FFFFFFFF", "#3B4A5EFF",
                       "#FFFFFFFF"}),
    };
    return all;
}

namespace {

struct Named {
    const char* name;
    int theme;  // index into themes(), picked to suit the name; neighbours never share one
};

constexpr Named kChapters[] = {
    {"Morning Dew", 0},      // Mint
    {"First Light", 1},      // Sunrise
    {"Quiet Meadow", 10},    // Lemon
    {"Pebble Creek", 11},    // Slate
    {"Willow Bend", 4},      // Forest
    {"Honey Hill", 6},       // Desert
    {"Amber Fields", 9},     // Ember
    {"Harbor Lights", 3},    // Ocean Night
    {"Maple Lane", 1},       // Sunrise
    {"Misty Hollow", 2},     // Lavender
    {"Coral Bay", 5},        // Rose
    {"Silver Birch", 11},    // Slate
    {"Lantern Walk", 7},     // Plum
    {"Juniper Ridge", 4},    // Forest
    {"Cloud Garden", 8},     // Sky
    {"Saffron Road", 6},     // Desert
    {"Tide Pools", 0},       // Mint
    {"Copper Canyon", 9},    // Ember
    {"Starling Woods", 4},   // Forest
    {"Moonlit Pier", 3},     // Ocean Night
    {"Velvet Dusk", 7},      // Plum
    {"Cedar Grove", 4},      // Forest
    {"Sunflower Row", 10},   // Lemon
    {"Glacier Point", 8},    // Sky
    {"Ember Glow", 9},       // Ember
    {"Orchid House", 2},     // Lavender
    {"Sapphire Lake", 3},    // Ocean Night
    {"Autumn Trail", 1},     // Sunrise
    {"Paper Kites", 8},      // Sky
    {"Northern Sky", 7},     // Plum
    {"Wild Thyme", 0},       // Mint
    {"Marble Steps", 11},    // Slate
    {"Lighthouse Cove", 3},  // Ocean Night
    {"Golden Hour", 6},      // Desert
    {"Rain Garden", 0},      // Mint
    {"Aurora Bridge", 7},    // Plum
    {"Evening Tide", 5},     // Rose
    {"Crystal Cave", 2},     // Lavender
    {"Starlit Summit", 3},   // Ocean Night
    {"Path of Light", 10},   // Lemon
};

}  // namespace

int chapterNameCount() {
    return static_cast<int>(std::size(kChapters));
}

std::string chapterName(int idx) {
    if (idx >= 0 && idx < chapterNameCount()) return kChapters[idx].name;
    return "Chapter " + std::to_string(idx + 1);
}

const Theme& chapterTheme(int idx) {
    const auto& all = themes();
    if (idx >= 0 && idx < chapterNameCount())
        return all[static_cast<std::size_t>(kChapters[idx].theme)];
    return all[static_cast<std::size_t>(std::max(idx, 0)) % all.size()];
}

namespace {

constexpr Rgba kWhite{0xFF, 0xFF, 0xFF, 0xFF};

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgba mix(Rgba a, Rgba b, double t) {
    return {channel(a.r + (b.r - a.r) * t), channel(a.g + (b.g - a.g) * t),
            channel(a.b + (b.b - a.b) * t), 0xFF};
}

// `top` drawn with its alpha over the opaque `under`.
Rgba over(Rgba top, Rgba under) {
    return mix(under, top, top.a / 255.0);
}

}  // namespace

Rgba selectedWheelLetter(const Theme& t) {
    const bool lightText = relativeLuminance(t.wheelText()) > relativeLuminance(t.wheelLetter());
    return lightText ? mix(t.wheelLetter(), {0, 0, 0, 0xFF}, 0.3)
                     : mix(t.wheelLetter(), kWhite, 0.5);
}

std::vector<InkPair> inkPairs(const Theme& t) {
    const Rgba background = t.colors[0], button = t.colors[1];
    const Rgba board = over(t.colors[2], background);
    return {
        {"tileLetter on tile (tile letters, level numbers and locks)", t.tileLetter(), t.tile()},
        {"wheelText on wheelLetter (wheel letters)", t.wheelText(), t.wheelLetter()},
        {"wheelText on the selected wheelLetter (chosen wheel letters)", t.wheelText(),
         selectedWheelLetter(t)},
        {"wheelLetter on letterBoard (the chosen letters' ring)", t.wheelLetter(), board, 3.0},
        {"white on button (shuffle, hint and gear icons, hint price, coin counter, the "
         "level-complete banner and next button)",
         kWhite, button},
        {"tile on background (the spelled word, the praise word on its plate, chapter and "
         "level)",
         t.tile(), background},
        {"coin on tile (coin icon)", kCoinFace, t.tile(), 3.0, kCoinRim},
    };
}

}  // namespace lp::levels
