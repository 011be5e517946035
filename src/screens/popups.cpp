/*
 * Runs the popups' show and hide animations and the actions of the settings, store and hint
 * dialogs. A popup takes input from the start of Appear until its board has shrunk away. Settings
 * and store read their values from the shared settings object and write changes back to it. A
 * rewarded video may answer after its dialog is gone, so the store and the hint offer pass
 * callbacks that look their view up by handle and do nothing if it no longer resolves.
 */
#include "screens/popups.h"

#include <spdlog/spdlog.h>

#include "ads/ad_manager.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/ui_tweens.h"
#include "progress/game_settings.h"
#include "widgets/widgets.h"

namespace lp {

// ---- LPPopup

void LPPopup::awake() {
    _canvas = view().getComponent<GroupFader>();
    _image = view().getComponent<Image>();
}

// Switches input only; how the popup looks is left to Appear and Disappear.
void LPPopup::setEnable(bool value) {
    if (value == _enable) return;
    _enable = value;
    if (_canvas) {
        _canvas->setBlocksInput(value);
        _canvas->setInteractable(value);
    }
}

void LPPopup::stopRunning() {
    _alphaTween.cancel();
    _scaleTween.cancel();
}

// Without an image there is nothing to fade, and the empty tween returned is stored like a running
// one.
Tween LPPopup::Alpha(View& rect, float from, float to, float duration) {
    Image* image = rect.getComponent<Image>();
    if (!image) return {};
    image->setColor({0.0f, 0.0f, 0.0f, from});
    return fadeImage(*image, to, duration);
}

Tween LPPopup::Scale(View& obj, float from, float to, float duration) {
    obj.setLocalScale(Vec3(from));
    return runtime().tweens().scale(obj, Vec3(to), duration);
}

// Input is blocked from the first frame of the animation, so taps do not reach what lies behind
// while the board grows.
void LPPopup::Appear() {
    stopRunning();
    _shown = true;
    appeared.raise();
    setEnable(true);
    _alphaTween = Alpha(view(), 0.0f, 0.7f, 0.5f);
    if (board) _scaleTween = Scale(*board, 0.0f, 1.0f, 0.5f).setEase(Ease::easeOutBack);
}

// Starts from the fully shown values, backdrop 0.7 and board 1, even if the popup was still
// opening. shown() turns false at once, while enable() stays true until the board is gone.
void LPPopup::Disappear() {
    stopRunning();
    _shown = false;
    _alphaTween = Alpha(view(), 0.7f, 0.0f, 0.5f);
    // With no board there is no scale tween whose end could release the input, so it is released
    // here.
    if (!board) {
        setEnable(false);
        return;
    }
    _scaleTween = Scale(*board, 1.0f, 0.0f, 0.5f).setEase(Ease::easeInBack).onComplete([this] {
        setEnable(false);
    });
}

// ---- LPPopupSettings

void LPPopupSettings::awake() {
    if (auto* popup = view().getComponent<LPPopup>())
        _appeared = popup->appeared.subscribe([this] { Refresh(); });
    // The subscription covers later openings; this call sets the state before the first one.
    Refresh();
    // Once per scene load, from the stored flags; the value-change bindings may fire and write
    // the same values back, which saves nothing.
    if (!LPGameSettings::instance) return;
    if (address) address->setText(LPGameSettings::instance->supportEmail);
    if (sound) sound->setIsOn(LPGameSettings::instance->sound());
    if (music) music->setIsOn(LPGameSettings::instance->music());
}

namespace {
DeviceFeedback* device(Runtime& rt) {
    return rt.services().feedback;
}
}  // namespace

void LPPopupSettings::Refresh() {
    // Comes before the install test, whose early return would skip it in a scene without that
    // button.
    if (keyHelp) keyHelp->setActive(runtime().input().keyboard().used());
    if (!install) return;
    DeviceFeedback* d = device(runtime());
    install->view().setActive(d && d->canInstall());
}

void LPPopupSettings::OnInstall() {
    if (DeviceFeedback* d = device(runtime())) d->install();
    // Hidden at once, whatever comes of the request. The next Refresh shows it again if the device
    // still offers to install.
    if (install) install->view().setActive(false);
}

void LPPopupSettings::OnSound(bool v) {
    if (LPGameSettings::instance) LPGameSettings::instance->setSound(v);
}

void LPPopupSettings::OnMusic(bool v) {
    if (LPGameSettings::instance) LPGameSettings::instance->setMusic(v);
}

void LPPopupSettings::OnSupport() {
    if (!LPGameSettings::instance) return;
    SendEmail(LPGameSettings::instance->supportEmail, kSupportSubject, "");
}

void LPPopupSettings::OnBackToMenu() {
    runtime().loadScene("Menu");
}

// Works in two passes. "a b+c" first becomes "a+b%2bc" and then "a%20b%2bc". The percent sign is
// itself in the reserved list, so text that is already escaped is escaped again: "%20" becomes
// "%2520".
std::string LPPopupSettings::MyEscapeURL(std::string_view url) {
    static constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(url.size());
    for (char ch : url) {
        // Bytes above 0x7F may be negative as plain char, which would break the range test and the
        // hex index. As unsigned, the UTF-8 bytes C3 A9 of "é" give "%c3%a9".
        const auto b = static_cast<unsigned char>(ch);
        if (b == ' ') {
            out += '+';
        } else if (b < 0x20 || b > 0x7E || kReserved.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += ch;
        }
    }
    // A "+" of the input is "%2b" by now, so every "+" left stands for a space.
    std::string result;
    result.reserve(out.size());
    for (char ch : out) {
        if (ch == '+') {
            result += "%20";
        } else {
            result += ch;
        }
    }
    return result;
}

std::string LPPopupSettings::SupportLink(std::string_view email, std::string_view subject,
                                         std::string_view body) {
    // The address is escaped too: an "&" or "?" in it must not start fields of its own. Its
    // last "@" stays as it is, since it separates the mailbox from the domain.
    std::string address;
    const auto at = email.rfind('@');
    // With no "@" the whole text counts as one part. With two, the first falls into the mailbox
    // part and becomes "%40", and only the last stays.
    if (at == std::string_view::npos) {
        address = MyEscapeURL(email);
    } else {
        address = MyEscapeURL(email.substr(0, at)) + "@" + MyEscapeURL(email.substr(at + 1));
    }
    return "mailto:" + address + "?subject=" + MyEscapeURL(subject) + "&body=" + MyEscapeURL(body);
}

void LPPopupSettings::SendEmail(std::string_view email, std::string_view subject,
                                std::string_view body) {
    UrlOpener* urls = runtime().services().urls;
    if (!urls) return;
    urls->open(SupportLink(email, subject, body));
}

// ---- LPPopupStore

void LPPopupStore::onEnable() {
    // The button promises what the reward pays.
    if (freeCoinsLabel && LPAdMobManager::instance)
        freeCoinsLabel->setText(FreeCoinsText(LPAdMobManager::instance->freeCoinsReward));
    // Every coin display follows the stored total, whoever changes it.
    if (!LPGameSettings::instance || !coinLabel) return;
    // The subscription reports only later changes, so the current total is written by hand just
    // below.
    _coinsChanged = LPGameSettings::instance->coinsChanged.subscribe(
        [this](int total) { SetCoinLabel(total); });
    SetCoinLabel(LPGameSettings::instance->coins());
}

void LPPopupStore::onDisable() {
    // Assigning an empty connection ends the subscription; onEnable makes a new one.
    _coinsChanged = {};
}

void LPPopupStore::setNotice(const std::string& text) {
    if (notice) notice->setText(text);
}

void LPPopupStore::OnFreeCoins() {
    // Clears the line left by an earlier video that was closed too soon.
    setNotice(std::string());
    LPAdMobManager* ads = LPAdMobManager::instance;
    // The store may be gone (a scene change) by the time the video reports back.
    const ViewHandle self = view().handle();
    Runtime* rt = &runtime();
    // Copied into both callbacks, so neither holds a pointer to this component.
    auto store = [rt, self]() -> LPPopupStore* {
        View* v = rt->resolve(self);
        return v ? v->getComponent<LPPopupStore>() : nullptr;
    };
    // True only when there is an ad manager and it accepted the request; Reward pays nothing
    // without it.
    a = ads && ads->ShowRewardedVideoFor(
                   [store] {
                       if (LPPopupStore* s = store()) s->Reward();
                   },
                   [store](bool paid) {
                       if (LPPopupStore* s = store(); s && !paid) s->setNotice(kWatchToTheEnd);
                   });
}

void LPPopupStore::Reward() {
    // Checked before anything is paid, and cleared right after, so a second report for the same
    // video adds no coins.
    if (!a || !LPGameSettings::instance || !LPAdMobManager::instance) return;
    a = false;  // one video, one payment
    LPGameSettings& settings = *LPGameSettings::instance;
    settings.addCoins(LPAdMobManager::instance->freeCoinsReward);
    const int total = settings.coins();
    SetCoinLabel(total);
    if (coinObject) {
        // The display is found by its interface, so the store need not know which component type
        // draws the total.
        for (const auto& c : coinObject->components()) {
            if (auto* display = dynamic_cast<ICoinLabel*>(c.get())) display->SetCoinLabel(total);
        }
    }
    debugLog().info("100");
}

void LPPopupStore::SetCoinLabel(int amount) {
    if (coinLabel) coinLabel->setText(CoinText(amount));
}

}  // namespace lp

namespace lp {

// ---- LPHintOffer

LPPopup* LPHintOffer::popup() const {
    return view().getComponent<LPPopup>();
}

// The caller learns from the result whether it still has to handle the press itself: false means
// that no offer was made.
bool LPHintOffer::Offer() {
    if (!LPAdMobManager::instance || !LPAdMobManager::instance->RewardedVideoReady()) return false;
    if (LPPopup* p = popup()) p->Appear();
    return true;
}

// The popup closes before the video is requested, so the player returns to the gameplay screen and
// not to the offer.
void LPHintOffer::OnWatch() {
    if (LPPopup* p = popup()) p->Disappear();
    if (!LPAdMobManager::instance) return;
    const ViewHandle self = view().handle();
    Runtime* rt = &runtime();
    LPAdMobManager::instance->ShowRewardedVideoFor(
        [rt, self] {
            View* v = rt->resolve(self);
            auto* offer = v ? v->getComponent<LPHintOffer>() : nullptr;
            // Read when the reward arrives, not when the button is pressed, so the handler set at
            // that time is the one that runs.
            if (offer && offer->onFreeHint) offer->onFreeHint();
        },
        nullptr);
}

}  // namespace lp
