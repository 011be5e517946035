#include "widgets/cues.h"

#include <cmath>
#include <numbers>

#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace lp {

namespace {

// Three swings that die away: strong at once, still by the end.
float shake(float u) {
    return std::sin(u * 6.0f * std::numbers::pi_v<float>) * (1.0f - u);
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

void LPWordCue::awake() {
    if (echo) _rest = echo->view().localPosition();
}

void LPWordCue::Wrong(const std::string& word, const Text* beside) {
    if (!echo) return;
    Clear();
    View& v = echo->view();
    echo->setText(word);
    echo->setColor(tint);
    Vec3 at = _rest;
    if (beside && !beside->text().empty()) {
        // Half the word in progress, a gap, and half the echo: the two never meet.
        const TextMeasurer& measure = textMeasurerOf(runtime());
        const float words = measure.measure(*beside, 0.0f).x;
        const float own = measure.measure(*echo, 0.0f).x;
        at.x += 0.5f * (words + own) + amplitude + 0.25f * echo->fontSize();
    }
    _at = at;
    _tween = runtime()
                 .tweens()
                 .value(v, 0.0f, 1.0f, seconds,
                        [this, &v](float u) {
                            v.setLocalPosition(_at + Vec3(amplitude * shake(u), 0.0f, 0.0f));
                            // Readable through the shake, gone by its end.
                            const float fade = u < 0.6f ? 1.0f : (1.0f - u) / 0.4f;
                            echo->setColor(tint.withAlpha(tint.a * fade));
                        })
                 .onComplete([this] { reset(); });
}

void LPWordCue::Clear() {
    _tween.cancel();
    reset();
}

void LPWordCue::reset() {
    if (!echo) return;
    echo->view().setLocalPosition(_rest);
    echo->setText(std::string());
}

void LPCoinCue::awake() {
    _plate = view().getComponent<Image>();
    _rest = view().localPosition();
}

void LPCoinCue::settle() {
    view().setLocalPosition(_rest);
    if (_plate) _plate->setColor(_plateColor);
}

void LPCoinCue::NotEnough() {
    // A cue already running starts over from the plate's own colour, not from its flash.
    if (_tween.alive()) {
        _tween.cancel();
        settle();
    }
    if (_plate) _plateColor = _plate->color();
    View& v = view();
    _tween =
        runtime()
            .tweens()
            .value(v, 0.0f, 1.0f, seconds,
                   [this, &v](float u) {
                       v.setLocalPosition(_rest + Vec3(amplitude * shake(u), 0.0f, 0.0f));
                       if (_plate) {
                           const float flash = std::sin(u * std::numbers::pi_v<float>);
                           _plate->setColor(mix(_plateColor, tint.withAlpha(_plateColor.a), flash));
                       }
                   })
            .onComplete([this] { settle(); });
}

}  // namespace lp
