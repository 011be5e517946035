/*
 * Supplies the colour themes: a fixed hand-made list, and a generator that works out a chapter's
 * theme from its index alone. The generator picks a hue, turns it into a set of colours and
 * adjusts their lightness until the theme's contrast pairs pass. The same pair list serves the
 * validator, so a new pair changes both what is generated and what is accepted. A separate measure
 * in L*a*b* space tells how far apart two themes look.
 */
#include "themes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lp::levels {
namespace {

Theme make(const char* name, std::array<const char*, 7> hex) {
    Theme t;
    t.name = name;
    // Each string must be one that parseColor() accepts, as its result is dereferenced at once;
    // the place in the list decides which colour of the theme it becomes.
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

// Position is the chapter index, and the length sets chapterNameCount(). The names must stay
// distinct, as validateFolder() reports two chapters that share one.
constexpr const char* kChapters[] = {
    "Morning Dew",   "First Light",   "Quiet Meadow",    "Pebble Creek",   "Willow Bend",
    "Honey Hill",    "Amber Fields",  "Harbor Lights",   "Maple Lane",     "Misty Hollow",
    "Coral Bay",     "Silver Birch",  "Lantern Walk",    "Juniper Ridge",  "Cloud Garden",
    "Saffron Road",  "Tide Pools",    "Copper Canyon",   "Starling Woods", "Moonlit Pier",
    "Velvet Dusk",   "Cedar Grove",   "Sunflower Row",   "Glacier Point",  "Ember Glow",
    "Orchid House",  "Sapphire Lake", "Autumn Trail",    "Paper Kites",    "Northern Sky",
    "Wild Thyme",    "Marble Steps",  "Lighthouse Cove", "Golden Hour",    "Rain Garden",
    "Aurora Bridge", "Evening Tide",  "Crystal Cave",    "Starlit Summit", "Path of Light",
};

constexpr Rgba kWhite{0xFF, 0xFF, 0xFF, 0xFF};

// Hue in degrees, saturation and lightness from 0 to 1. For hsl(160, 0.55, 0.92), the first
// chapter's background, c is 0.088, x about 0.059 and m 0.876, which gives the bytes 223, 246,
// 238.
Rgba hsl(double h, double s, double l, std::uint8_t alpha = 0xFF) {
    // Any hue is allowed: -30 becomes 330 and 376 becomes 16. Dividing by 60 leaves the sector of
    // the wheel in the whole part, 0 to 5.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    const double m = l - c / 2.0;
    auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
    };
    return {byte(r + m), byte(g + m), byte(b + m), alpha};
}

}  // namespace

int chapterNameCount() {
    return static_cast<int>(std::size(kChapters));
}

std::string chapterName(int idx) {
    if (idx >= 0 && idx < chapterNameCount()) return kChapters[idx];
    return "Chapter " + std::to_string(idx + 1);
}

Theme chapterTheme(int idx) {
    idx = std::max(idx, 0);
    // In a ten: light and dark by turns; the five of each kind a fifth of the wheel apart,
    // the dark ones half-way between the light ones. Each ten is turned by 23 degrees, so
    // the same place in the next ten is a neighbouring hue, not the same one. The first
    // chapter starts on mint.
    const int k = idx % 10, ten = idx / 10;
    const bool dark = k % 2 == 1;
    // Chapter index 0 gives 160, index 1 gives 196, and index 13 gives 160 + 72 + 23 + 36 = 291.
    // Sums beyond 360 are fine, as hsl() wraps them.
    const double hue = 160.0 + 72.0 * (k / 2) + 23.0 * ten + (dark ? 36.0 : 0.0);
    Theme t;
    t.name = chapterName(idx);
    // The deep colours start at these lightnesses and darken (the light ones lighten) until
    // every pair reads; a yellow needs more of that than a blue.
    for (double step = 0.0; step <= 0.2; step += 0.01) {
        if (!dark) {
            // The background stays put while button, tile and wheel letter darken together, the
            // button 0.03 lighter than the tile.
            const double deep = 0.30 - step;
            t.colors = {hsl(hue, 0.55, 0.92),
                        hsl(hue, 0.60, deep + 0.03),
                        Rgba{0xFF, 0xFF, 0xFF, 0xD9},
                        hsl(hue, 0.60, deep),
                        kWhite,
                        hsl(hue, 0.60, deep),
                        kWhite};
        } else {
            // Background, board and wheel text take only 0.3 of each step, because they start near
            // black: the wheel text goes from 0.10 to about 0.04 at the lowest and so stays above
            // zero.
            t.colors = {hsl(hue, 0.40, 0.14 - step * 0.3),       hsl(hue, 0.50, 0.38 - step),
                        hsl(hue, 0.35, 0.22 - step * 0.3, 0xD9), hsl(hue, 0.45, 0.96),
                        hsl(hue, 0.40, 0.14 - step * 0.3),       hsl(hue, 0.60, 0.72 + step * 0.5),
                        hsl(hue, 0.40, 0.10 - step * 0.3)};
        }
        bool readable = true;
        // Must judge the pairs as checkTheme() does, with the better of two inks, or the generator
        // would hand out themes the validator refuses.
        for (const InkPair& pair : inkPairs(t)) {
            double best = contrastRatio(pair.ink, pair.back);
            if (pair.altInk) best = std::max(best, contrastRatio(*pair.altInk, pair.back));
            readable = readable && best >= pair.minimum;
        }
        if (readable) break;
    }
    return t;
}

namespace {

// CIE L*a*b* of an sRGB colour (D65).
std::array<double, 3> lab(Rgba c) {
    // Alpha is ignored, and the sRGB curve is undone first because the matrix below holds for
    // linear light only.
    auto lin = [](std::uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double r = lin(c.r), g = lin(c.g), b = lin(c.b);
    // Divided by the white point so that white comes out as about 1, 1, 1, and thus as L* 100 with
    // a* and b* near 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

}  // namespace

double themeDistance(const Theme& a, const Theme& b) {
    double most = 0.0;
    // Background, button, tile and wheel letter. The largest difference counts and not the mean,
    // so one clearly different colour is enough to tell two themes apart.
    for (std::size_t i : {0u, 1u, 3u, 5u}) {
        const auto p = lab(a.colors[i]), q = lab(b.colors[i]);
        most = std::max(most, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    }
    return most;
}

namespace {

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgba mix(Rgba a, Rgba b, double t) {
    return {channel(a.r + (b.r - a.r) * t), channel(a.g + (b.g - a.g) * t),
            channel(a.b + (b.b - a.b) * t), 0xFF};
}

// `top` drawn with its alpha over the opaque `under`.
Rgba over(Rgba top, Rgba under) {
    // White with alpha 0xD9 (217 of 255) over the Mint background 223, 244, 236 gives 250, 253,
    // 252.
    return mix(under, top, top.a / 255.0);
}

}  // namespace

Rgba selectedWheelLetter(const Theme& t) {
    Rgba disc = t.wheelText();
    disc.a = 0xFF;
    return disc;
}

std::vector<InkPair> inkPairs(const Theme& t) {
    const Rgba background = t.colors[0], button = t.colors[1];
    // The board is see-through, so contrast is measured against the colour it shows once laid over
    // the background.
    const Rgba board = over(t.colors[2], background);
    // Entries without a number take kMinTextContrast. The texts end up in checkTheme()'s messages,
    // and the fields are set by position, so the order of InkPair's members matters.
    return {
        {"tileLetter on tile (tile letters, level numbers and locks)", t.tileLetter(), t.tile()},
        {"wheelText on wheelLetter (wheel letters)", t.wheelText(), t.wheelLetter()},
        {"wheelLetter on the selected disc (chosen wheel letters)", t.wheelLetter(),
         selectedWheelLetter(t)},
        {"the selected disc against the plain one (a chosen letter stands out)",
         selectedWheelLetter(t), t.wheelLetter(), 3.0},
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
