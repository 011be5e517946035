#pragma once
// The desktop build's ad layer, tuned from the game config.

#include "platform/local_ads_sdk.h"
#include "scenes/game_config.h"

namespace lp {

// The local SDK's timing and fill rate as the config sets them, with the game's house ad.
LocalAdsOptions LocalAdsOptionsFrom(const AdsConfig& config);

}  // namespace lp
