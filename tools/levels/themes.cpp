#include "themes.h"

#include <array>

namespace lp::levels {
namespace {

Theme make(const char* name, std::array<const char*, 7> hex) {
    Theme t;
    t.name = name;
    for (std::size_t i = 0; i < hex.size(); ++i) t.colors[i] = *parseColor(hex[i]);
    return t;
}

}  // namespace

// Light themes put white letters on a deep tile; dark themes turn that around. Every pair
// keeps text at 4.5:1 or more (the validator checks it).
const std::vector<Theme>& themes() {
    static const std::vector<Theme> all = {
        // background, button, letterBoard, tile, tileLetter, wheelLetter, wheelText
        make("Mint", {"#DFF4ECFF", "#1F7A66FF", "#FFFFFFD9", "#1D6F5DFF", "#FFFFFFFF", "#1D6F5DFF",
                      "#FFFFFFFF"}),
        make("Sunrise", {"#FFE9D6FF", "#D2562BFF", "#FFF7EFD9", "#B8471FFF", "#FFFFFFFF",
                         "#B8471FFF", "#FFFFFFFF"}),
        make("Lavender", {"#ECE6FAFF", "#6A4FC2FF", "#FFFFFFD9", "#5B41AEFF", "#FFFFFFFF",
                          "#5B41AEFF", "#FFFFFFFF"}),
        make("Ocean Night", {"#14233FFF", "#3E7BD6FF", "#22375ED9", "#F2F6FFFF", "#14233FFF",
                             "#7FB2FFFF", "#0E1A30FF"}),
        make("Forest", {"#1E3A2BFF", "#5FAE6EFF", "#2A4D3AD9", "#F3F8EEFF", "#1E3A2BFF",
                        "#A8DB8FFF", "#14281DFF"}),
        make("Rose", {"#FCE4ECFF", "#C2185BFF", "#FFFFFFD9", "#AD1457FF", "#FFFFFFFF", "#AD1457FF",
                      "#FFFFFFFF"}),
        make("Desert", {"#F6EBD4FF", "#A0642AFF", "#FFFBF2D9", "#8A5523FF", "#FFFFFFFF",
                        "#8A5523FF", "#FFFFFFFF"}),
        make("Plum", {"#2A1B3DFF", "#B07CD8FF", "#3B2855D9", "#F7F0FFFF", "#2A1B3DFF", "#D6B4F5FF",
                      "#22152FFF"}),
        make("Sky", {"#E1F1FCFF", "#1F6FB2FF", "#FFFFFFD9", "#1A5F9AFF", "#FFFFFFFF", "#1A5F9AFF",
                     "#FFFFFFFF"}),
        make("Ember", {"#2B1A14FF", "#E8793AFF", "#3D271ED9", "#FFF3EAFF", "#2B1A14FF", "#FFB07AFF",
                       "#2B1A14FF"}),
        make("Lemon", {"#FFF8D6FF", "#7A6A00FF", "#FFFFFFD9", "#6B5D00FF", "#FFFFFFFF", "#6B5D00FF",
                       "#FFFFFFFF"}),
        make("Slate", {"#E6EAEEFF", "#44546AFF", "#FFFFFFD9", "#3B4A5EFF", "#FFFFFFFF", "#3B4A5EFF",
                       "#FFFFFFFF"}),
    };
    return all;
}

namespace {

constexpr const char* kNames[] = {
    "Morning Dew",   "First Light",   "Quiet Meadow",    "Pebble Creek",   "Willow Bend",
    "Honey Hill",    "Amber Fields",  "Harbor Lights",   "Maple Lane",     "Misty Hollow",
    "Coral Bay",     "Silver Birch",  "Lantern Walk",    "Juniper Ridge",  "Cloud Garden",
    "Saffron Road",  "Tide Pools",    "Copper Canyon",   "Starling Woods", "Moonlit Pier",
    "Velvet Dusk",   "Cedar Grove",   "Sunflower Row",   "Glacier Point",  "Ember Glow",
    "Orchid House",  "Sapphire Lake", "Autumn Trail",    "Paper Kites",    "Northern Sky",
    "Wild Thyme",    "Marble Steps",  "Lighthouse Cove", "Golden Hour",    "Rain Garden",
    "Aurora Bridge", "Evening Tide",  "Crystal Cave",    "Starlit Summit", "Path of Light",
};

}  // namespace

int chapterNameCount() {
    return static_cast<int>(std::size(kNames));
}

std::string chapterName(int idx) {
    if (idx >= 0 && idx < chapterNameCount()) return kNames[idx];
    return "Chapter " + std::to_string(idx + 1);
}

}  // namespace lp::levels
