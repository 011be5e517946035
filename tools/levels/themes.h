// The chapters' colour themes and names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "level_file.h"

namespace lp::levels {

// The hand-made palette the tests measure against (every theme passes every pair).
const std::vector<Theme>& themes();
// Name of chapter `idx` (zero-based); distinct for the first chapterNameCount() chapters.
std::string chapterName(int idx);
int chapterNameCount();
// Theme of chapter `idx`, generated for that chapter alone: the chapters of one ten alternate
// light and dark and spread their hues around the colour wheel, each ten turned a little
// from the last, and every theme passes every pair of inkPairs().
Theme chapterTheme(int idx);

// How different two themes look: the largest CIE76 colour difference among the colours that
// fill the screen (background, buttons, tiles, wheel letters). Below kMinThemeDistance two
// chapters would be taken for one.
double themeDistance(const Theme& a, const Theme& b);
constexpr double kMinThemeDistance = 25.0;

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

// The selected wheel letter's disc: the letter and its disc turned around, so the disc takes
// the text colour and the letter the disc's.
Rgba selectedWheelLetter(const Theme& theme);

// The coin icon's two colours: its gold face and its dark rim.
constexpr Rgba kCoinFace{0xFF, 0xC9, 0x3C, 0xFF};
constexpr Rgba kCoinRim{0x8A, 0x5A, 0x00, 0xFF};

}  // namespace lp::levels
