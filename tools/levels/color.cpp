/*
 * Converts colours between hex text, the game's Color and 8-bit channels, and measures contrast on
 * the channels. Text passes through Color in both directions. contrastRatio rests on
 * relativeLuminance, which first makes each channel linear.
 */
#include "color.h"

#include <algorithm>
#include <cmath>

namespace lp::levels {
namespace {

double linear(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::optional<Rgba> parseColor(std::string_view s) {
    Color c;
    if (!Color::parse(std::string(s), c)) return std::nullopt;
    return toRgba(c);
}

std::string formatColor(Rgba c) {
    return toColor(c).toHex();
}

Rgba toRgba(const Color& c) {
    // Values are clamped first, then rounded: 0.5 becomes 127.5 and ends as 128.
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color toColor(Rgba c) {
    // Red goes in the top byte: 255, 128, 0, 255 packs to 0xFF8000FF.
    return Color::hex(static_cast<std::uint32_t>(c.r) << 24 |
                      static_cast<std::uint32_t>(c.g) << 16 | static_cast<std::uint32_t>(c.b) << 8 |
                      c.a);
}

double relativeLuminance(Rgba c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(Rgba a, Rgba b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace lp::levels
