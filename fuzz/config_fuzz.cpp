// Feeds arbitrary bytes to the parser of assets/config/game.json. A refusal is one short,
// readable message; whatever it accepts lies inside every documented range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "message_checks.h"
#include "scenes/game_config.h"

namespace {

// Checks the config parser's promise on each input: either a refusal with a readable message, or a
// config whose checked fields lie within config_ranges. A broken promise ends in abort(), which
// the fuzzer reports as a crash and keeps the input for; unlike assert, it also works in builds
// with NDEBUG.
void require(bool promise) {
    if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace r = lp::config_ranges;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lp::GameConfig c;
    std::string error;
    // After a refusal only the message is checked; the contents of c are not looked at.
    if (!lp::ParseGameConfig(text, c, error)) {
        lp::fuzz::requireReadableMessage(error);
        return 0;
    }
    require(c.startCoins >= 0 && c.startCoins <= r::kMaxCoins);
    require(c.hintPrice >= 0 && c.hintPrice <= r::kMaxCoins);
    // The lower bound is 1 here, while the coin amounts may be 0.
    require(c.showAdsOnEveryLevelCompl >= 1 &&
            c.showAdsOnEveryLevelCompl <= r::kMaxLevelsBetweenAds);
    require(c.wheelRadius >= r::kMinWheelRadius && c.wheelRadius <= r::kMaxWheelRadius);
    // Comparisons with NaN are false, so a NaN fails this check and the other float ranges too.
    require(c.wheelScaleDelta >= 0.0f && c.wheelScaleDelta <= 1.0f);
    require(!c.dailyRewardChoices.empty() && c.dailyRewardChoices.size() <= r::kMaxRewardChoices);
    for (const int amount : c.dailyRewardChoices) require(amount >= 0 && amount <= r::kMaxCoins);
    require(c.supportEmail.size() <= r::kMaxEmailBytes);
    for (const std::string* id :
         {&c.ads.appId, &c.ads.interstitialUnit, &c.ads.rewardedUnit, &c.ads.bannerUnit})
        require(id->size() <= r::kMaxIdBytes);
    require(c.ads.freeCoinsReward >= 0 && c.ads.freeCoinsReward <= r::kMaxCoins);
    require(c.ads.fillRate >= 0.0f && c.ads.fillRate <= 1.0f);
    for (const float seconds :
         {c.ads.loadDelaySeconds, c.ads.interstitialCloseAfterSeconds, c.ads.rewardedSeconds})
        require(seconds >= 0.0f && seconds <= r::kMaxAdSeconds);
    return 0;
}
