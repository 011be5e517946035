#pragma once
// Small widgets that screens attach in scene data: the coin counter, the theme tint, the tap
// sounds, and the coin display interface.

#include <cstdint>
#include <string>

#include "platform/event.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Text;
class Image;
class Runtime;
struct LPChapterTheme;

// Every coin count on screen: the inline coin icon directly followed by the count.
std::string CoinText(int amount);

class ICoinLabel {
  public:
    virtual ~ICoinLabel() = default;
    virtual void SetCoinLabel(int amount) = 0;
};

// A coin counter that also writes the total back to the settings. It follows every other
// writer of the total through the settings' change signal, so it always shows the stored one.
class LPCoinLabel : public Component {
  public:
    // The screen's counter is found by this name: coins fly to it from wherever they are
    // earned (a tile, the jar, a chapter's end). The game's one lookup of a view by name.
    static constexpr const char* kViewName = "Coins Label";
    static View* FindView(const Runtime& runtime);

    int coins() const { return _coins; }
    // Shows and stores the total, within the range the settings keep.
    void setCoins(std::int64_t value);
    // Coins already stored but still on their way here (a reward flying in): the counter
    // shows the total without them until they land.
    int inFlight() const { return _inFlight; }
    void setInFlight(int amount);

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    void show(int value);
    Text* text = nullptr;  // on this view (awake): lives as long as this one
    int _coins = 0;
    int _inFlight = 0;
    Connection _coinsChanged;  // while enabled
};

// Tints its view's image with a colour of the current chapter's theme, once, on creation.
class LPDynamicColor : public Component {
  public:
    enum class LPGOColor : int { Background = 0, Button = 1, LetterBoard = 2 };
    LPGOColor gameObjectColor = LPGOColor::Background;  // scene data

  protected:
    void awake() override;

  private:
    void Loaded(const LPChapterTheme& theme);
    Image* _image = nullptr;  // on this view (awake): lives as long as this one
};

// An empty base for views that can appear and disappear.
class LPNodeAniamtion : public Component {
  public:
    virtual void Appear() {}
    virtual void Disappear() {}
};

// Plays the tap sound on every click of the button on its view.
class LPButtonTap : public Component {
  protected:
    void start() override;
};

// Plays the tap sound on every change of the toggle on its view.
class LPToggleTap : public Component {
  protected:
    void start() override;
};

}  // namespace lp
