#pragma once
// Easing curves for tweens: a progress in 0..1 maps to an eased progress. The curves are the
// classic Penner set; the back curves overshoot outside 0..1 on purpose, so callers must not
// clamp the result.

#include <string_view>

namespace lp {

enum class Ease {
    linear,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInOutCubic,
    easeInOutExpo,
    easeOutBounce,
    easeInBack,
    easeOutBack,
    easeInOutBack,
};

// The usual back overshoot; `overshoot` factors below scale it (1 = this value).
inline constexpr float kBackOvershoot = 1.70158f;

// Eased progress for `t` in 0..1 (clamped). Exactly 0 at t = 0 and exactly 1 at t = 1 for
// every curve, so a tween lands precisely on its end values. `overshoot` scales the back
// curves' overshoot and is ignored by the others.
float ease(Ease curve, float t, float overshoot = 1.0f);

// "easeOutBack" and so on; false when the name is unknown (`out` is left untouched).
bool parseEase(std::string_view name, Ease& out);
std::string_view easeName(Ease curve);

}  // namespace lp
