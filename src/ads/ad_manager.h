#pragma once
// The game's single point of contact with the advertising SDK: starts it, keeps one banner,
// one interstitial and the shared rewarded video loaded, shows a full-screen ad on request,
// pays the reward coins and reloads what was closed.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads_sdk.h"
#include "platform/event.h"
#include "platform/view.h"

namespace lp {

class LPAdMobManager : public Component {
  public:
    static LPAdMobManager* instance;
    using Callback = std::function<void()>;

    // Configuration (scene data); the desktop build reads the Android fields.
    std::string adMobAppIdiOS = "lumo-ios-app";
    std::string adMobAppIdAndroid = "lumo-app-0001";
    std::string adMobAppInterstitialiOS = "lumo-ios-interstitial";
    std::string adMobAppInterstitialAndroid = "lumo-interstitial-0001";
    std::string adMobAppRewardiOS = "lumo-ios-rewarded";
    std::string adMobAppRewardAndroid = "lumo-rewarded-0001";
    std::string adMobAppBanneriOS = "lumo-ios-banner";
    std::string adMobAppBannerAndroid = "lumo-banner-0001";
    int freeCoinsReward = 20;

    // A rewarded video is loaded and could be shown now.
    bool RewardedVideoReady() const;
    // A rewarded video whose reward is the caller's own: `rewarded` runs once when the video
    // reports its reward, in place of the reward coins; `closed` runs when it leaves the
    // screen, with whether it paid. False (and neither runs) when no video is loaded.
    bool ShowRewardedVideoFor(Callback rewarded, std::function<void(bool paid)> closed);

    bool ShowAds(Callback callback);
    bool ShowVideoRewardAd(Callback callback);
    bool ShowInterstitialAd(Callback callback);
    void ShowBanner();
    void HideBanner();
    void HideInterstitialAd();

    void HandleInterstitialAdFailedToLoad(InterstitialAd& sender,
                                          const AdFailedToLoadEventArgs& args);
    void HandleInterstitialAdOnAdOpened(InterstitialAd& sender, const AdEventArgs& args);
    void HandleInterstitialAdOnAdClosed(InterstitialAd& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoOpened(RewardBasedVideoAd& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoClosed(RewardBasedVideoAd& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(RewardBasedVideoAd& sender, const Reward& args);
    void HandleRewardBasedVideoFailedToLoad(RewardBasedVideoAd& sender,
                                            const AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoLoaded(RewardBasedVideoAd& sender, const AdEventArgs& args);

    bool bannerVisible() const { return _bannerVisible; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void Loaded();
    void InitAdmob();
    std::shared_ptr<BannerView> CreateBanner();
    std::shared_ptr<InterstitialAd> CreateInterstitialAd();
    AdRequest CreateAdRequest() const { return AdRequest{}; }
    void RequestBanner(BannerView& banner);
    void RequestInterstitialAd(InterstitialAd& interstitial);
    void RequestRewardBasedVideo();
    AdsSdk* sdk() const;

    std::shared_ptr<InterstitialAd> _interstitial;
    std::shared_ptr<BannerView> _banner;
    bool _live = false;
    RewardBasedVideoAd* _rewardBasedVideo = nullptr;  // the SDK's own; the SDK outlives the runtime
    // Our handlers on the SDK's ads; they end with us (the shared video outlives us).
    Connections _connections;
    Callback _rewardVideoCallback;
    // Set while a video shown through ShowRewardedVideoFor is on screen.
    Callback _ownReward;
    std::function<void(bool)> _ownClosed;
    bool _ownPaid = false;
    bool _ownShowing = false;
    Callback _interstitialCallback;
    bool _bannerVisible = false;
};

}  // namespace lp
