#pragma once
// Opacity tweens of the UI controls, on top of the tween manager's property tween. They are
// bound to the control's view, so they end silently with it.

#include "platform/runtime.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace lp {

// The image colour's alpha, red/green/blue kept.
inline Tween fadeImage(Image& image, float to, float duration) {
    return image.runtime().tweens().property(
        image.view(), [&image] { return image.color().a; },
        [&image](float a) { image.setColor(image.color().withAlpha(a)); }, to, duration);
}

inline Tween fadeGroup(GroupFader& fader, float to, float duration) {
    return fader.runtime().tweens().property(
        fader.view(), [&fader] { return fader.alpha(); }, [&fader](float a) { fader.setAlpha(a); },
        to, duration);
}

}  // namespace lp
