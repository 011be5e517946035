/*
 * Small components that each look after one view: a coin total, a themed image, tap sounds and the
 * shake of a wrong word. They find their sibling components at awake or start and do nothing if
 * the one they need is missing. The coin label keeps its own copy of the total, which follows the
 * stored one only while the label is enabled.
 */
#include "screens/widgets.h"

#include "audio/sound_manager.h"
#include "core/level_data.h"
#include "platform/runtime.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"

namespace lp {

// An amount of 25 gives "<sprite=0>25". The store popup formats its total here too, so both
// displays look alike.
std::string CoinText(int amount) {
    return "<sprite=0>" + std::to_string(amount);
}

void LPCoinLabel::awake() {
    text = view().getComponent<Text>();
    _coins = LPGameSettings::instance ? LPGameSettings::instance->coins() : 0;
    show(_coins);
}

void LPCoinLabel::onEnable() {
    if (!LPGameSettings::instance) return;
    _token = LPGameSettings::instance->coinsChanged.subscribe([this](int total) {
        _coins = total;
        show(total);
    });
    // Catch up with writes made while we were not listening.
    if (LPGameSettings::instance->coins() != _coins) {
        _coins = LPGameSettings::instance->coins();
        show(_coins);
    }
}

void LPCoinLabel::onDisable() {
    // A token of 0 means not subscribed. It is reset even when the settings are already gone.
    if (LPGameSettings::instance && _token)
        LPGameSettings::instance->coinsChanged.unsubscribe(_token);
    _token = 0;
}

void LPCoinLabel::setCoins(int value) {
    if (value == _coins) return;
    // Updated before the settings are written, so a change event raised by that write finds the
    // label already at the new total.
    _coins = value;
    show(value);
    if (LPGameSettings::instance) LPGameSettings::instance->setCoins(value);
}

void LPCoinLabel::show(int value) {
    if (text) text->setText(CoinText(value));
}

void LPDynamicColor::awake() {
    _image = view().getComponent<Image>();
    if (LPGameManager::instance) Loaded(LPGameManager::instance->LevelTheme());
}

void LPDynamicColor::Loaded(const LPChapterTheme& theme) {
    if (!_image) return;
    Color c{0, 0, 0, 1};
    switch (gameObjectColor) {
        case LPGOColor::Background:
            c = theme.backgroundColor;
            break;
        case LPGOColor::Button:
            c = theme.buttonColor;
            break;
        case LPGOColor::LetterBoard:
            c = theme.letterBoardColor;
            break;
    }
    // Only the hue comes from the theme; an image laid out at half opacity stays so.
    _image->setColor(c.withAlpha(_image->color().a));
}

void LPButtonTap::start() {
    if (auto* button = view().getComponent<Button>()) {
        // The handler captures nothing and looks the sound manager up at each click, so it does
        // not depend on this component.
        button->onClick.subscribe([] {
            if (LPSoundManager::instance) LPSoundManager::instance->Tap();
        });
    }
}

void LPToggleTap::start() {
    if (auto* toggle = view().getComponent<Toggle>()) {
        // The new value is ignored: switching on and switching off sound the same.
        toggle->onValueChanged.subscribe([](bool) {
            if (LPSoundManager::instance) LPSoundManager::instance->Tap();
        });
    }
}

void LPWordLabel::awake() {
    // Taken once, as the point each shake returns to. Code that moves the label sideways later
    // must update it, or the next cue pulls the label back.
    _restX = view().localPosition().x;
}

void LPWordLabel::WrongWord() {
    TweenManager& tweens = runtime().tweens();
    tweens.cancelAll(view());  // a second cue starts over from rest
    // Only x is restored; y and z stay as they are.
    Vec3 p = view().localPosition();
    p.x = _restX;
    view().setLocalPosition(p);
    Sequence shake = tweens.sequence(view());
    // Five steps of 0.05 s, a quarter of a second in all. From a rest of 100 the label visits 118,
    // 82, 109 and 91, and the final offset of 0 lands it exactly on 100.
    for (float offset : {18.0f, -18.0f, 9.0f, -9.0f, 0.0f})
        shake.append(tweens.moveLocalX(view(), _restX + offset, 0.05f));
}

}  // namespace lp
