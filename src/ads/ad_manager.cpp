/*
 * Connects the game to the advertising SDK through a single LPAdMobManager, which creates the ads,
 * subscribes to their events and asks for the first loads. A show method only starts an ad; the
 * outcome comes back through the SDK's events, whose handlers pay, run the stored callback and
 * load the next ad. The rewarded video serves two kinds of caller, and _ownShowing decides whether
 * a reward goes to the ShowRewardedVideoFor caller or becomes coins plus the plain callback.
 * Without an SDK the ad pointers stay null, and the show methods check them and refuse.
 */
#include "ads/ad_manager.h"

#include <spdlog/spdlog.h>

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/game_settings.h"

namespace lp {

LPAdMobManager* LPAdMobManager::instance = nullptr;

namespace {
// Paid for a rewarded video that was not started through ShowRewardedVideoFor.
constexpr int kRewardCoins = 20;
}

// Null when the run has no advertising SDK. Loaded checks this once, before it calls the methods
// that use the pointer unchecked.
AdsSdk* LPAdMobManager::sdk() const {
    return runtime().services().ads;
}

// The first manager to awake becomes the instance and starts the ads. A later one destroys its own
// view and returns before _live is set, so its onDestroy leaves both the ads and the instance
// pointer alone.
void LPAdMobManager::awake() {
    if (instance == this) return;
    if (instance) {
        view().destroy();  // a duplicate touches nothing of the SDK
        return;
    }
    _live = true;
    view().markPersistent();
    instance = this;
    Loaded();
}

void LPAdMobManager::onDestroy() {
    if (_live && _interstitial) _interstitial->destroy();
    // Only the owner clears the pointer; a duplicate being destroyed must not unregister the
    // manager that is still running.
    if (instance == this) instance = nullptr;
}

void LPAdMobManager::Loaded() {
    if (!sdk()) {
        debugLog().info("No advertising SDK: ads are off for this run");
        return;
    }
    // The SDK is initialized before any ad is created, and every handler is subscribed before the
    // first load is requested, so that even a load that fails at once is reported to us.
    InitAdmob();
    _banner = CreateBanner();
    _interstitial = CreateInterstitialAd();
    _rewardBasedVideo = &sdk()->rewardBasedVideo();
    auto& v = *_rewardBasedVideo;
    _connections.add(v.onAdRewarded.subscribe(
        [this](RewardBasedVideoAd& s, const Reward& r) { HandleRewardBasedVideoRewarded(s, r); }));
    _connections.add(v.onAdClosed.subscribe([this](RewardBasedVideoAd& s, const AdEventArgs& a) {
        HandleRewardBasedVideoClosed(s, a);
    }));
    _connections.add(v.onAdFailedToLoad.subscribe(
        [this](RewardBasedVideoAd& s, const AdFailedToLoadEventArgs& a) {
            HandleRewardBasedVideoFailedToLoad(s, a);
        }));
    _connections.add(v.onAdLoaded.subscribe([this](RewardBasedVideoAd& s, const AdEventArgs& a) {
        HandleRewardBasedVideoLoaded(s, a);
    }));
    _connections.add(v.onAdOpening.subscribe([this](RewardBasedVideoAd& s, const AdEventArgs& a) {
        HandleRewardBasedVideoOpened(s, a);
    }));
    RequestBanner(*_banner);
    RequestInterstitialAd(*_interstitial);
    RequestRewardBasedVideo();
}

void LPAdMobManager::InitAdmob() {
    sdk()->initialize(adMobAppIdAndroid);
}

std::shared_ptr<BannerView> LPAdMobManager::CreateBanner() {
    return sdk()->createBannerView(adMobAppBannerAndroid, AdSize::banner(), AdPosition::Bottom);
}

// Subscribes the handlers but does not load: the caller stores the result and then passes it to
// RequestInterstitialAd. It runs at the start and again after each close, since a closed
// interstitial is replaced by a new object.
std::shared_ptr<InterstitialAd> LPAdMobManager::CreateInterstitialAd() {
    auto ad = sdk()->createInterstitialAd(adMobAppInterstitialAndroid);
    _connections.add(
        ad->onAdFailedToLoad.subscribe([this](InterstitialAd& s, const AdFailedToLoadEventArgs& a) {
            HandleInterstitialAdFailedToLoad(s, a);
        }));
    _connections.add(ad->onAdOpening.subscribe(
        [this](InterstitialAd& s, const AdEventArgs& a) { HandleInterstitialAdOnAdOpened(s, a); }));
    _connections.add(ad->onAdClosed.subscribe(
        [this](InterstitialAd& s, const AdEventArgs& a) { HandleInterstitialAdOnAdClosed(s, a); }));
    return ad;
}

void LPAdMobManager::RequestBanner(BannerView& banner) {
    banner.loadAd(CreateAdRequest());
}

void LPAdMobManager::RequestInterstitialAd(InterstitialAd& interstitial) {
    interstitial.loadAd(CreateAdRequest());
}

void LPAdMobManager::RequestRewardBasedVideo() {
    if (!_rewardBasedVideo) return;
    _rewardBasedVideo->loadAd(CreateAdRequest(), adMobAppRewardAndroid);
    debugLog().info("!@#$ RequestRewardBasedVideo: {}", adMobAppRewardAndroid);
}

bool LPAdMobManager::RewardedVideoReady() const {
    return _rewardBasedVideo && _rewardBasedVideo->isLoaded();
}

bool LPAdMobManager::ShowRewardedVideoFor(Callback rewarded,
                                          std::function<void(bool paid)> closed) {
    // Refusing while _ownShowing is set protects the callbacks of the video still on screen from
    // being overwritten.
    if (!RewardedVideoReady() || _ownShowing) return false;
    _ownReward = std::move(rewarded);
    _ownClosed = std::move(closed);
    _ownPaid = false;
    _ownShowing = true;
    // Drops a callback left by an earlier ShowVideoRewardAd whose video ended without a reward.
    // All state is set before show(), so an event raised during that call already finds it.
    _rewardVideoCallback = nullptr;
    _rewardBasedVideo->show();
    return true;
}

// Prefers the rewarded video and falls back to the interstitial. The callback means different
// things: with the video it runs only if a reward is reported, with the interstitial it runs on
// closing. False means nothing was shown.
bool LPAdMobManager::ShowAds(Callback callback) {
    if (_rewardBasedVideo && _rewardBasedVideo->isLoaded()) {
        ShowVideoRewardAd(std::move(callback));
        return true;
    }
    return ShowInterstitialAd(std::move(callback));
}

bool LPAdMobManager::ShowVideoRewardAd(Callback callback) {
    if (!_rewardBasedVideo || !_rewardBasedVideo->isLoaded()) return false;
    _rewardVideoCallback = std::move(callback);
    _rewardBasedVideo->show();
    return true;
}

bool LPAdMobManager::ShowInterstitialAd(Callback callback) {
    if (!_interstitial || !_interstitial->isLoaded()) return false;
    _interstitial->show();
    _interstitialCallback = std::move(callback);
    return true;
}

void LPAdMobManager::ShowBanner() {
    // Repeated calls do nothing, and without a banner the flag stays false, so bannerVisible()
    // does not claim one is shown.
    if (_bannerVisible || !_banner) return;
    _bannerVisible = true;
    _banner->show();
}

void LPAdMobManager::HideBanner() {
    if (!_bannerVisible || !_banner) return;
    _bannerVisible = false;
    _banner->destroy();
}

void LPAdMobManager::HideInterstitialAd() {
    if (_interstitial) _interstitial->destroy();
}

void LPAdMobManager::HandleInterstitialAdFailedToLoad(InterstitialAd&,
                                                      const AdFailedToLoadEventArgs& args) {
    debugLog().info("!@#$ HandleInterstitialAdFailedToLoad event received with message: {}",
                    args.message);
}

void LPAdMobManager::HandleInterstitialAdOnAdOpened(InterstitialAd&, const AdEventArgs&) {}

void LPAdMobManager::HandleInterstitialAdOnAdClosed(InterstitialAd&, const AdEventArgs&) {
    if (_interstitialCallback) {
        // The member is emptied before the call, so the callback runs once per showing and may
        // itself store a new one.
        Callback cb = std::move(_interstitialCallback);
        _interstitialCallback = nullptr;
        cb();
    }
    _interstitial = CreateInterstitialAd();
    RequestInterstitialAd(*_interstitial);
}

void LPAdMobManager::HandleRewardBasedVideoOpened(RewardBasedVideoAd&, const AdEventArgs& args) {
    debugLog().info("!@#$ HandleRewardBasedVideoOpened event received: {}", args.toString());
}

void LPAdMobManager::HandleRewardBasedVideoClosed(RewardBasedVideoAd&, const AdEventArgs& args) {
    debugLog().info("!@#$ HandleRewardBasedVideoClosed: {}", args.toString());
    // Asks for the next video on every close, whether or not this one paid.
    RequestRewardBasedVideo();
    if (_ownShowing) {
        // The own-video state is cleared before closed runs, so that callback may call
        // ShowRewardedVideoFor again without being refused by _ownShowing or having its new
        // callbacks wiped afterwards.
        _ownShowing = false;
        _ownReward = nullptr;
        auto closed = std::move(_ownClosed);
        _ownClosed = nullptr;
        if (closed) closed(_ownPaid);
    }
}

void LPAdMobManager::HandleRewardBasedVideoRewarded(RewardBasedVideoAd&, const Reward& args) {
    debugLog().info("!@#$ HandleRewardBasedVideoRewarded: {}", args.toString());
    if (_ownShowing) {
        // The caller's reward replaces the coins; an SDK that reports twice pays once.
        if (!_ownPaid) {
            // Set before the reward runs, so a second report arriving during the callback is
            // ignored too. HandleRewardBasedVideoClosed later passes this flag to closed.
            _ownPaid = true;
            if (auto reward = std::move(_ownReward)) reward();
        }
        return;
    }
    // The ordinary path: the coins are added first, so the callback below already sees the new
    // balance. Without game settings the coins are skipped but the callback still runs.
    if (LPGameSettings::instance) {
        LPGameSettings::instance->addCoins(kRewardCoins);
    }
    if (_rewardVideoCallback) {
        Callback cb = std::move(_rewardVideoCallback);
        _rewardVideoCallback = nullptr;
        cb();
    }
}

void LPAdMobManager::HandleRewardBasedVideoFailedToLoad(RewardBasedVideoAd&,
                                                        const AdFailedToLoadEventArgs& args) {
    debugLog().info("!@#$ HandleRewardBasedVideoFailedToLoad event received with message: {}",
                    args.message);
}

void LPAdMobManager::HandleRewardBasedVideoLoaded(RewardBasedVideoAd&, const AdEventArgs& args) {
    debugLog().info("!@#$ HandleRewardBasedVideoLoaded: {}", args.toString());
}

}  // namespace lp
