#pragma once
// Colour arithmetic for legibility: the contrast ratio of two colours (1 to 21, with 4.5 the
// usual floor for text), mixing, and a translucent colour laid over an opaque one.

#include "platform/types.h"

namespace lp {

// Relative luminance of the colour's RGB, read as sRGB (alpha ignored).
float RelativeLuminance(Color c);
// (lighter + 0.05) / (darker + 0.05).
float ContrastRatio(Color a, Color b);
// a + (b - a) * t per channel; opaque.
Color Mix(Color a, Color b, float t);
// `top` drawn with its own alpha over the opaque `under`.
Color Over(Color top, Color under);

}  // namespace lp
