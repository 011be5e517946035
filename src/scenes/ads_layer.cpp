#include "scenes/ads_layer.h"

namespace lp {

LocalAdsOptions LocalAdsOptionsFrom(const AdsConfig& config) {
    LocalAdsOptions options;
    options.loadDelaySeconds = config.loadDelaySeconds;
    options.fillRate = config.fillRate;
    options.interstitialCloseAfterSeconds = config.interstitialCloseAfterSeconds;
    options.rewardedSeconds = config.rewardedSeconds;
    options.reward = {"coins", static_cast<double>(config.freeCoinsReward)};
    options.headline = "Lumo Path";
    // Two lines that each fit the ad's text width: no word left alone on a line of its own.
    options.body = "New word paths every week.\nSwipe, spell and light them all!";
    options.bannerText = "Lumo Path: new chapters every week";
    return options;
}

}  // namespace lp
