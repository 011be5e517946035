/*
 * Drives the ad manager through a scripted SDK: each test decides when a load finishes or fails, a
 * reward is earned or an ad closes. It then checks the SDK's call list, the pending loads and the
 * coins. Every test gets a fresh fixture, whose start has already requested one ad of each format.
 */
#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "support/game_fixture.h"

namespace lp {
namespace {

class AdManagerTest : public ::testing::Test {
  protected:
    // Must stay first: members initialise in declaration order, and the two references below need
    // the game to exist.
    testing::GameFixture f;
    ScriptedAdsSdk& sdk = f.game().ads();
    LPAdMobManager& ads = *LPAdMobManager::instance;
    int coins() const { return LPGameSettings::instance->coins(); }
    // The coins as the save file holds them now.
    int savedCoins() {
        const FileRead file = f.game().files().read(LPGameSettings::kFileName);
        EXPECT_TRUE(file.ok) << file.error;
        const DecodeResult decoded = DecodeGameData(file.bytes);
        EXPECT_TRUE(decoded.data) << decoded.error;
        // EXPECT rather than ASSERT above, because ASSERT cannot be used in a function that
        // returns a value; -1 marks a failed decode.
        return decoded.data ? decoded.data->coins : -1;
    }
};

TEST_F(AdManagerTest, StartsTheSdkAndRequestsEveryKindOnce) {
    const auto& c = sdk.calls();
    ASSERT_GE(c.size(), 5u);
    EXPECT_EQ(c[0], "initialize " + f.content().config.ads.appId);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Banner), 1u);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Interstitial), 1u);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo), 1u);
}

TEST_F(AdManagerTest, ShowAdsPrefersTheRewardedVideoAndPaysTheGamesRewardIntoTheSave) {
    EXPECT_FALSE(ads.ShowAds(nullptr));  // nothing loaded yet
    // Stays loaded through both rounds, so the zero count below shows a real preference for the
    // video.
    sdk.finishLoad(AdFormat::Interstitial);
    // The game pays its own amount, whatever the SDK says the reward is worth.
    std::vector<int> gains;
    for (const double sdkAmount : {5.0, 500.0}) {
        // The second round finishes the load requested after the first round's close.
        ASSERT_TRUE(sdk.finishLoad(AdFormat::RewardedVideo));
        int called = 0;
        EXPECT_TRUE(ads.ShowAds([&] { ++called; }));
        f.game().frame();
        const auto& c = sdk.calls();
        EXPECT_EQ(std::count(c.begin(), c.end(), "interstitial#1 show"), 0)
            << "the video goes first";
        const int before = coins();
        sdk.earnReward({"coins", sdkAmount});
        gains.push_back(coins() - before);
        // Checked before closeAd(), so the callback may not wait for the close.
        EXPECT_EQ(called, 1) << sdkAmount;
        EXPECT_EQ(savedCoins(), coins()) << "paid coins are saved at once";
        sdk.closeAd();
        f.game().frame();
        EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo),
                  1u);  // requested again after the close
    }
    // Equal gains alone would also pass if both were 0.
    EXPECT_GT(gains[0], 0);
    EXPECT_EQ(gains[0], gains[1]);
}

TEST_F(AdManagerTest, ClosedInterstitialRunsItsCallbackOnceAndIsReplaced) {
    sdk.finishLoad(AdFormat::Interstitial);
    // Leaves the interstitial as the only ad ready to show.
    sdk.failLoad(AdFormat::RewardedVideo, "No fill");
    int called = 0;
    EXPECT_TRUE(ads.ShowAds([&] { ++called; }));
    f.game().frame();
    sdk.closeAd();
    f.game().frame();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Interstitial), 1u);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo), 0u);  // a failed kind stays off
    // The replacement interstitial is only pending, so there is nothing to show.
    EXPECT_FALSE(ads.ShowAds(nullptr));
}

TEST_F(AdManagerTest, BannerShowsOnce) {
    ads.ShowBanner();
    ads.ShowBanner();
    int shows = 0;
    // Each comparison adds 0 or 1, so this counts the matching calls.
    for (const auto& c : sdk.calls()) shows += c.find("banner#1 show") != std::string::npos;
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(ads.bannerVisible());
}

}  // namespace
}  // namespace lp
