/*
 * Keeps a coin counter in step with the stored total, tints an image from the chapter theme and
 * plays a tap sound for buttons and toggles. The counter caches the full total in _coins, and what
 * it draws goes through show(), which takes off the coins in flight. Each manager instance is
 * checked for null before use, so a widget skips that step when there is none.
 */
#include "widgets/widgets.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/level_data.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"

namespace lp {

std::string CoinText(int amount) {
    return "<sprite=0>" + std::to_string(amount);
}

View* LPCoinLabel::FindView(const Runtime& runtime) {
    return runtime.find(kViewName);
}

void LPCoinLabel::awake() {
    text = view().getComponent<Text>();
    _coins = LPGameSettings::instance ? LPGameSettings::instance->coins() : 0;
    show(_coins);
}

void LPCoinLabel::onEnable() {
    if (!LPGameSettings::instance) return;
    _coinsChanged = LPGameSettings::instance->coinsChanged.subscribe([this](int total) {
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
    // Assigning an empty connection drops the old one, whose callback holds this label's pointer.
    _coinsChanged = {};
}

void LPCoinLabel::setCoins(std::int64_t value) {
    const int total = LPGameSettings::CoinsInRange(value);
    // Compared after clamping, so a value that clamps to the total already held neither redraws
    // nor writes.
    if (total == _coins) return;
    _coins = total;
    show(total);
    if (LPGameSettings::instance) LPGameSettings::instance->setCoins(total);
}

void LPCoinLabel::setInFlight(int amount) {
    _inFlight = std::max(amount, 0);
    show(_coins);
}

void LPCoinLabel::show(int value) {
    // With 120 stored and 20 in flight this shows 100; with 5 stored it shows 0, not -15. _coins
    // itself is untouched.
    if (text) text->setText(CoinText(std::max(value - _inFlight, 0)));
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
    // The theme gives only the RGB; the image keeps its own alpha.
    _image->setColor(c.withAlpha(_image->color().a));
}

void LPButtonTap::start() {
    if (auto* button = view().getComponent<Button>()) {
        view().keep(button->onClick.subscribe([] {
            if (LPSoundManager::instance) LPSoundManager::instance->Tap();
        }));
    }
}

void LPToggleTap::start() {
    if (auto* toggle = view().getComponent<Toggle>()) {
        view().keep(toggle->onValueChanged.subscribe([](bool) {
            if (LPSoundManager::instance) LPSoundManager::instance->Tap();
        }));
    }
}

}  // namespace lp
