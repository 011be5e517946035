// The chapters' colour themes and names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "level_file.h"

namespace lp::levels {

const std::vector<Theme>& themes();
// Name of chapter `idx` (zero-based); distinct for the first chapterNameCount() chapters.
std::string chapterName(int idx);
int chapterNameCount();
// Theme of chapter `idx`: chosen per named chapter, then cycling through themes().
const Theme& chapterTheme(int idx);

// One thing the game draws on a theme colour: its colour, the colour behind it, and the
// contrast it needs (4.5:1 for text and icons, 3:1 for marks such as the selection ring).
// For an icon of two colours, `altInk` is its second colour; the better of the two counts.
struct InkPair {
    std::string what;
    Rgba ink;
    Rgba back;
    double minimum = kMinTextContrast;
    std::optional<Rgba> altInk;
};

// Every pair of the game's screens whose colours come from the theme. The derived colours
// (the selected wheel letter, the wheel's disc over the background) are worked out here
// the way the game's scene code does.
std::vector<InkPair> inkPairs(const Theme& theme);

// The selected wheel letter's disc: the letter's colour pushed away from its text colour,
// darker under light text, lighter under dark text.
Rgba selectedWheelLetter(const Theme& theme);

// The coin icon's two colours: its gold face and its dark rim.
constexpr Rgba kCoinFace{0xFF, 0xC9, 0x3C, 0xFF};
constexpr Rgba kCoinRim{0x8A, 0x5A, 0x00, 0xFF};

}  // namespace lp::levels
