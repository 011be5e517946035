/*
 * Decodes sRGB channels to linear light for luminance and contrast, while blending works directly
 * on the encoded values.
 */
#include "platform/contrast.h"

#include <algorithm>
#include <cmath>

namespace lp {
namespace {

float linear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

float RelativeLuminance(Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float ContrastRatio(Color a, Color b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Max over min makes the argument order irrelevant: black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

Color Over(Color top, Color under) {
    // Mix does not clamp t, so an alpha above 1 would overshoot `top`.
    return Mix(under, top, std::clamp(top.a, 0.0f, 1.0f));
}

}  // namespace lp
