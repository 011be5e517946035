// Theme colours as 8-bit channels (what the contrast rules work on) and the WCAG contrast
// ratio. Parsing and writing go through the game's own colour (platform/types.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace lp::levels {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// What the game reads: "#RRGGBBAA" or "#RRGGBB" (upper or lower case hex); nothing for any
// other form.
std::optional<Rgba> parseColor(std::string_view s);
std::string formatColor(Rgba c);  // "#RRGGBBAA"

Rgba toRgba(const Color& c);
Color toColor(Rgba c);

// WCAG 2 relative luminance of the colour's RGB (alpha ignored).
double relativeLuminance(Rgba c);
// (L1 + 0.05) / (L2 + 0.05) with the lighter colour on top: 1 … 21.
double contrastRatio(Rgba a, Rgba b);

constexpr double kMinTextContrast = 4.5;

}  // namespace lp::levels
