#include "scenes/ads_layer.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace lp {
namespace {

// The local SDK knows nothing of the game: its house ad and its reward come from here.
TEST(AdsLayer, GivesTheLocalSdkTheGamesHouseAdAndReward) {
    AdsConfig config = testing::SampleContent()->config.ads;
    config.freeCoinsReward = 35;
    const LocalAdsOptions options = LocalAdsOptionsFrom(config);
    EXPECT_EQ(options.reward.type, "coins");
    EXPECT_EQ(options.reward.amount, 35);
    EXPECT_EQ(options.headline, "Lumo Path");
    EXPECT_FALSE(options.body.empty());
    EXPECT_FALSE(options.bannerText.empty());
    EXPECT_EQ(options.rewardedSeconds, config.rewardedSeconds);
}

}  // namespace
}  // namespace lp
