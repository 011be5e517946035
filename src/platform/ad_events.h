#pragma once
// How an ad SDK raises the events of the objects it hands out: one body for every kind of ad
// object, shared by the SDKs of this layer.

#include <string>
#include <type_traits>

#include "platform/ads_sdk.h"

namespace lp {

class AdEventRaiser {
  public:
    virtual ~AdEventRaiser() = default;
    virtual void raiseLoaded() = 0;
    virtual void raiseFailed(const std::string& message) = 0;
    virtual void raiseOpening() = 0;
    virtual void raiseClosed() = 0;
    virtual void raiseRewarded(const Reward&) = 0;
};

// An ad object of kind `Ad` (banner, interstitial or rewarded video) with the SDK's own
// per-object part `Hooks` (an AdEventRaiser), raising its events on itself.
template <class Ad, class Hooks>
class RaisingAd : public Ad, public Hooks {
    static_assert(std::is_base_of_v<AdEventRaiser, Hooks>);

  public:
    void raiseLoaded() override { this->onAdLoaded.raise(*this, {}); }
    void raiseFailed(const std::string& m) override { this->onAdFailedToLoad.raise(*this, {m}); }
    void raiseOpening() override { this->onAdOpening.raise(*this, {}); }
    void raiseClosed() override { this->onAdClosed.raise(*this, {}); }
    // Only a rewarded video has a reward to tell of.
    void raiseRewarded(const Reward& r) override {
        if constexpr (std::is_base_of_v<RewardBasedVideoAd, Ad>) this->onAdRewarded.raise(*this, r);
    }
};

}  // namespace lp
