#pragma once
// Popups: a dimming backdrop with a panel that scales in and out (LPPopup), and the two
// dialogs built on it, the settings (sound, music, support mail, back to the menu) and the
// store (free coins for an advertisement).

#include <functional>
#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/tween.h"
#include "platform/view.h"

namespace lp {

class Button;
class GroupFader;
class Image;
class Text;
class Toggle;

// Sits on the popup's root, next to its group fader and backdrop image. The scene must lay a
// popup out hidden (backdrop clear, board at scale 0, fader neither blocking nor interactable):
// `enable` starts false and writing false changes nothing.
class LPPopup : public Component {
  public:
    View* board = nullptr;  // scene data: the panel, a child of this view, so it lives as long

    bool enable() const { return _enable; }
    void setEnable(bool value);
    // Shown and not on its way out: from Appear until the next Disappear.
    bool shown() const { return _shown; }

    void Appear();
    void Disappear();
    void OnClose() { Disappear(); }
    // Raised by Appear, before the animation: content that depends on the moment refreshes.
    Event<> appeared;

    // Backdrop to black at opacity `from`, then its opacity alone tweened to `to`.
    Tween Alpha(View& rect, float from, float to, float duration);
    // Scale set to `from` at once, then tweened to `to` (linear unless the caller eases it).
    Tween Scale(View& obj, float from, float to, float duration);

  protected:
    void awake() override;

  private:
    // A new show or hide takes over from one still running, so that a hide's end can never
    // switch off a popup that was shown again meanwhile.
    void stopRunning();

    // Components of this view, found in awake: they live as long as this one.
    GroupFader* _canvas = nullptr;
    Image* _image = nullptr;
    bool _enable = false;
    bool _shown = false;
    Tween _alphaTween;
    Tween _scaleTween;
};

class LPPopupSettings : public Component {
  public:
    // Scene data: controls on this popup's board, which go with the popup.
    Toggle* sound = nullptr;
    Toggle* music = nullptr;
    Button* install = nullptr;  // shown while the device offers to install
    Text* address = nullptr;    // shows the support address (may be missing)
    View* keyHelp = nullptr;    // the keyboard's shortcuts, shown once keys were used

    static constexpr const char* kSupportSubject = "Lumo Path Demo v1";

    void OnSound(bool v);
    void OnMusic(bool v);
    void OnSupport();
    void OnBackToMenu();
    void OnInstall();

    // The support mail link for an address; the address and the subject are escaped so that
    // neither can add fields of its own to the link.
    static std::string SupportLink(std::string_view email, std::string_view subject,
                                   std::string_view body);
    // Form-encoding with lowercase hex digits, then spaces as "%20".
    static std::string MyEscapeURL(std::string_view url);

  protected:
    void awake() override;

  private:
    // Shows what depends on the moment: the install offer while the device has one, the
    // keyboard's shortcuts once keys were used.
    void Refresh();
    void SendEmail(std::string_view email, std::string_view subject, std::string_view body);
    Connection _appeared;  // the popup's own event: ends with it
};

// Free coins for a rewarded video: paid once, when the video reports its reward, never at
// the press and never for a video closed early.
class LPPopupStore : public Component {
  public:
    // Scene data. The labels sit on this popup's board; the coin display is another view of
    // the same scene, which no one destroys before the scene ends. The video's answers, which
    // may come after the popup is gone, find the store by its handle instead (OnFreeCoins).
    View* coinObject = nullptr;  // carries a coin display (ICoinLabel)
    Text* coinLabel = nullptr;
    Text* freeCoinsLabel = nullptr;  // the button's text, with the real amount
    Text* notice = nullptr;          // one short line under the button
    bool a = false;                  // the last free-coins request showed an advertisement

    static constexpr const char* kWatchToTheEnd = "Watch to the end to earn coins";
    static std::string FreeCoinsText(int amount) { return "Free coins +" + std::to_string(amount); }

    void OnFreeCoins();
    void Reward();
    void SetCoinLabel(int amount);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void setNotice(const std::string& text);

    Connection _coinsChanged;  // while enabled
};

// The offer made when a hint is pressed without the coins for it: a rewarded video whose
// reward is one hint free. On the offer popup's root, beside its LPPopup.
class LPHintOffer : public Component {
  public:
    static constexpr const char* kOfferText = "Watch a video for a free hint";

    // Set by the gameplay screen: opens one hint without charging for it.
    std::function<void()> onFreeHint;

    // Shows the offer when a rewarded video is loaded; false, and nothing shown, otherwise.
    bool Offer();
    // Bound to the watch button.
    void OnWatch();

  private:
    LPPopup* popup() const;
};

}  // namespace lp
