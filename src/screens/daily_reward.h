#pragma once
// The daily reward: after a whole day without a start of the menu, a popup offers reward
// buttons; the pressed one bursts into particles, shows its coins and the popup closes itself.
// The same component keeps the menu's coin display ("<sprite=0>N Coins").

#include <memory>
#include <vector>

#include "platform/event.h"
#include "platform/runtime.h"
#include "platform/view.h"
#include "widgets/widgets.h"

namespace lp {

class Button;
class Image;
class Text;
class LPPopup;

class LPDailyReward : public Component, public ICoinLabel {
  public:
    // Scene data: the buttons and the label sit on this popup, so they go with it.
    std::vector<Button*> buttons;  // each bound to OnPresent(its view)
    Text* coinLabel = nullptr;
    std::shared_ptr<const Template> particle;  // scene data: its root carries a ParticleBurst
    int rewardMin = 0;                         // scene data, included
    int rewardMax = 0;                         // scene data, excluded

    void SetCoinLabel(int amount) override;
    // `t`: the pressed button's view, with the children "Image" and "Reward".
    void OnPresent(View& t);

  protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

  private:
    void DisableButtons();
    void CreateParticle(Image& image);

    // On this view; the delayed calls that use it are bound to this view and end with it.
    LPPopup* _popup = nullptr;
    bool _taken = false;       // one reward per scene, even for presses that reach us together
    Connection _coinsChanged;  // while enabled
};

}  // namespace lp
