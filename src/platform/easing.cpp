/*
 * Maps a tween's progress to eased progress and converts curves to and from their names. ease
 * settles both ends itself, then runs the library's curve over 0 to 1, or a local back formula
 * when the overshoot factor is not 1. Both name lookups search the same table, so a new curve
 * needs an entry there as well as a case in ease.
 */
#include "platform/easing.h"

#include <tweeny/easing.h>

#include <array>
#include <utility>

namespace lp {

namespace {

using E = tweeny::easing;

// Penner's back curves with an adjustable overshoot, for the non-standard factors; the
// standard factor goes through the library's own curves.
float backIn(float t, float s) {
    // Negative while t < s / (s + 1), about 0.63 for the usual 1.70158; that is the pull back
    // before the start.
    return t * t * ((s + 1) * t - s);
}
// The mirror of backIn: 1 - backIn(1 - t, s).
float backOut(float t, float s) {
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
float backInOut(float t, float s) {
    s *= 1.525f;
    t *= 2;
    // Each half is a back curve at half height, and the two meet at 0.5 when the original t is
    // 0.5.
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

// The size must match the entries: a missing one would leave linear paired with an empty name.
constexpr std::array<std::pair<Ease, std::string_view>, 10> kNames{{
    {Ease::linear, "linear"},
    {Ease::easeInSine, "easeInSine"},
    {Ease::easeOutSine, "easeOutSine"},
    {Ease::easeInOutSine, "easeInOutSine"},
    {Ease::easeInOutCubic, "easeInOutCubic"},
    {Ease::easeInOutExpo, "easeInOutExpo"},
    {Ease::easeOutBounce, "easeOutBounce"},
    {Ease::easeInBack, "easeInBack"},
    {Ease::easeOutBack, "easeOutBack"},
    {Ease::easeInOutBack, "easeInOutBack"},
}};

}  // namespace

float ease(Ease curve, float t, float overshoot) {
    // The endpoints are pinned: several curves (expo above all) only approach them.
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    const bool standard = overshoot == 1.0f;
    // A factor of 2 gives s = 3.40316; a factor of 0 leaves plain cubic curves without overshoot.
    const float s = kBackOvershoot * overshoot;
    switch (curve) {
        case Ease::linear:
            return t;
        case Ease::easeInSine:
            return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::easeOutSine:
            return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::easeInOutSine:
            return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::easeInOutCubic:
            return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::easeInOutExpo:
            return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::easeOutBounce:
            return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::easeInBack:
            return standard ? E::backIn.run(t, 0.0f, 1.0f) : backIn(t, s);
        case Ease::easeOutBack:
            return standard ? E::backOut.run(t, 0.0f, 1.0f) : backOut(t, s);
        case Ease::easeInOutBack:
            return standard ? E::backInOut.run(t, 0.0f, 1.0f) : backInOut(t, s);
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}

bool parseEase(std::string_view name, Ease& out) {
    // The match is exact, including case.
    for (const auto& [curve, text] : kNames) {
        if (text == name) {
            out = curve;
            return true;
        }
    }
    return false;
}

std::string_view easeName(Ease curve) {
    for (const auto& [c, text] : kNames) {
        if (c == curve) return text;
    }
    return "linear";
}

}  // namespace lp
