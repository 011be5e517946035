#include "screens/daily_reward.h"

#include <string>

#include "platform/device.h"
#include "platform/drawing.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_settings.h"
#include "screens/popups.h"

namespace lp {

void LPDailyReward::awake() {
    _popup = view().getComponent<LPPopup>();
    if (LPGameSettings::instance) SetCoinLabel(LPGameSettings::instance->coins());
}

void LPDailyReward::onEnable() {
    // The display follows every writer of the total (the store, the rewarded video).
    if (!LPGameSettings::instance) return;
    _coinsChanged = LPGameSettings::instance->coinsChanged.subscribe(
        [this](int total) { SetCoinLabel(total); });
}

void LPDailyReward::onDisable() {
    _coinsChanged = {};
}

void LPDailyReward::start() {
    LPGameSettings* settings = LPGameSettings::instance;
    if (!settings) return;
    // Measured from the last start of the menu, in whole 24-hour spans; a clock set back
    // gives a negative count and no reward.
    if (settings->DaysSinceLastPlayed() >= 1 && _popup) {
        runtime().tweens().delayedCall(view(), 0.5f, [this] { _popup->Appear(); });
    }
    settings->UpdateLastPlayedTime();
}

void LPDailyReward::SetCoinLabel(int amount) {
    if (coinLabel) coinLabel->setText(CoinText(amount) + " Coins");
}

void LPDailyReward::DisableButtons() {
    for (Button* b : buttons) {
        if (b) b->setInteractable(false);
    }
}

void LPDailyReward::OnPresent(View& t) {
    if (_taken) return;
    _taken = true;
    DisableButtons();
    Random* random = runtime().services().random;
    const int r = random ? random->range(rewardMin, rewardMax) : rewardMin;
    LPGameSettings* settings = LPGameSettings::instance;
    if (settings) settings->addCoins(r);
    if (View* picture = t.findChild("Image")) {
        if (auto* image = picture->getComponent<Image>()) CreateParticle(*image);
    }
    if (View* reward = t.findChild("Reward")) {
        if (auto* text = reward->getComponent<Text>()) text->setText(std::to_string(r));
    }
    if (settings) SetCoinLabel(settings->coins());
    // The player may have closed it by hand meanwhile; hiding it again would bring it back.
    runtime().tweens().delayedCall(view(), 1.0f, [this] {
        if (_popup && _popup->shown()) _popup->Disappear();
    });
}

void LPDailyReward::CreateParticle(Image& image) {
    image.setEnabled(false);
    if (!particle) return;
    View& burst = runtime().instantiate(*particle, nullptr);
    burst.setLocalPosition(image.view().worldPosition());
    burst.setLocalEulerAngles(Vec3(0.0f));
    if (auto* system = burst.getComponent<ParticleBurst>()) {
        system->setStartColor(image.color());
        // The burst draws from the game's generator, like everything else random.
        if (Random* random = runtime().services().random) {
            system->setRandomSource([random] { return random->value(); });
        }
    }
}

}  // namespace lp
