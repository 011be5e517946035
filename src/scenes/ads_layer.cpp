#include "scenes/ads_layer.h"

namespace lp {

LocalAdsOptions LocalAdsOptionsFrom(const AdsConfig& config) {
    LocalAdsOptions options;
    options.loadDelaySeconds = config.loadDelaySeconds;
    options.fillRate = config.fillRate;
    options.interstitialCloseAfterSeconds = config.interstitialCloseAfterSeconds;
    options.rewardedSeconds = config.rewardedSeconds;
    return options;
}

}  // namespace lp
