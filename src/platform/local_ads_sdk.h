#pragma once
// The advertising SDK of the desktop build: no network, the ads are our own house ads drawn
// by the runtime. A request loads after a set delay and fills at a set rate (drawn with the
// runtime's random generator; an unfilled request fails with "No fill"). A shown interstitial
// is a full-screen card whose close button appears after a while; a rewarded video is a
// full-screen countdown that pays when it runs out, then closes by itself a moment later, and
// can be closed at any time (early: without pay); the banner is a strip at the bottom of the
// canvas.
//
// Full-screen ads draw above everything and take all input while shown; the game behind them
// is left alone. Ads are persistent roots, so a scene change does not take one off screen.
//
// Events: raised only from pump() (the frame loop's ad step), never inside the call that
// caused them and never from another thread. Objects handed out stay safe to call after the
// SDK or its runtime are gone (their calls then do nothing).

#include <memory>
#include <string>

#include "platform/ads_sdk.h"

namespace lp {

class Runtime;

struct LocalAdsOptions {
    float loadDelaySeconds = 1.5f;
    float fillRate = 1.0f;  // 0..1: the share of requests that load
    float interstitialCloseAfterSeconds = 3.0f;
    float rewardedSeconds = 5.0f;
    // A paid video leaves the screen by itself this long after "Reward earned".
    float rewardedCloseAfterRewardSeconds = 1.0f;
    // What a rewarded video watched to its end grants.
    Reward reward;
    // The house ad the full-screen ads and the banner show.
    std::string headline;
    std::string body;
    std::string bannerText;
};

class LocalAdsSdk final : public AdsSdk {
  public:
    // Above every scene root: the banner, then the game's own notices that take the banner's
    // strip (they must stay readable where it sits), then the full-screen ads.
    static constexpr int kBannerSortOrder = 1'000'000;
    static constexpr int kOverBannerSortOrder = 1'000'001;
    static constexpr int kFullScreenSortOrder = 1'000'002;
    // Canvas units per density-independent pixel of an ad size (a 360 dp wide phone).
    static constexpr float kUnitsPerDp = 3.0f;

    explicit LocalAdsSdk(LocalAdsOptions options = {});
    ~LocalAdsSdk() override;
    LocalAdsSdk(const LocalAdsSdk&) = delete;
    LocalAdsSdk& operator=(const LocalAdsSdk&) = delete;

    // The runtime the ads draw in and whose clock and random generator they use. Without
    // one, requests wait and nothing shows. The SDK lets go by itself when the runtime ends.
    void attach(Runtime& runtime);
    bool attached() const;
    const LocalAdsOptions& options() const;

    // A full-screen ad is on screen.
    bool showing() const;

    void initialize(const std::string& appId) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) override;
    RewardBasedVideoAd& rewardBasedVideo() override;
    void pump() override;
    double secondsToNextEvent() const override;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace lp
