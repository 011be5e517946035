#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include "progress/game_settings.h"
#include "support/game_fixture.h"

namespace lp {
namespace {

class AdManagerTest : public ::testing::Test {
  protected:
    testing::GameFixture f;
    ScriptedAdsSdk& sdk = f.game().ads();
    LPAdMobManager& ads = *LPAdMobManager::instance;
    int coins() const { return LPGameSettings::instance->coins(); }
};

TEST_F(AdManagerTest, StartsTheSdkAndRequestsEveryKindOnce) {
    const auto& c = sdk.calls();
    ASSERT_GE(c.size(), 5u);
    EXPECT_EQ(c[0], "initialize " + f.content().config.ads.appId);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Banner), 1u);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Interstitial), 1u);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo), 1u);
}

TEST_F(AdManagerTest, ShowAdsPrefersTheRewardedVideoAndPaysTwenty) {
    EXPECT_FALSE(ads.ShowAds(nullptr));  // nothing loaded yet
    sdk.finishLoad(AdFormat::Interstitial);
    sdk.finishLoad(AdFormat::RewardedVideo);
    int called = 0;
    EXPECT_TRUE(ads.ShowAds([&] { ++called; }));
    f.game().frame();
    const int before = coins();
    sdk.earnReward({"coins", 5});
    EXPECT_EQ(coins(), before + 20);  // the SDK's amount does not matter
    EXPECT_EQ(called, 1);
    sdk.closeAd();
    f.game().frame();
    EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo), 1u);  // requested again after the close
}

TEST_F(AdManagerTest, ClosedInterstitialRunsItsCallbackOnceAndIsReplaced) {
    sdk.finishLoad(AdFormat::Interstitial);
    sdk.failLoad(AdFormat::RewardedVideo, "No fill");
    int called = 0;
    EXPECT_TRUE(ads.ShowAds([&] { ++called; }));
    f.game().frame();
    sdk.closeAd();
    f.game().frame();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Interstitial), 1u);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo), 0u);  // a failed kind stays off
    EXPECT_FALSE(ads.ShowAds(nullptr));
}

TEST_F(AdManagerTest, BannerShowsOnce) {
    ads.ShowBanner();
    ads.ShowBanner();
    int shows = 0;
    for (const auto& c : sdk.calls()) shows += c.find("banner#1 show") != std::string::npos;
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(ads.bannerVisible());
}

}  // namespace
}  // namespace lp
