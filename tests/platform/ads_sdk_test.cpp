/*
 * Exercises ScriptedAdsSdk, where the test itself decides when a load succeeds or fails and when a
 * shown ad closes or pays out. Calls made through the ad objects end up in the SDK's call record,
 * while the answers come back as events that Watcher turns into lines of text. Comparing that text
 * checks both which events arrive and their order. A load waits until finishLoad, failLoad or an
 * automatic answer on pump settles it. The opening of a shown ad is also held back, until pump or
 * the next reward or close.
 */
#include "platform/ads_sdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lp {
namespace {

// Subscribes to every event of the objects it watches and logs them as text.
struct Watcher {
    // One log for everything watched, so a test can also check the order between different ads.
    std::vector<std::string> log;
    Connections connections;

    // The handlers copy the tag, because the parameter may refer to a temporary that is gone when
    // an event arrives. They also hold `this`, so the watcher must stay where it is while events
    // can still reach it.
    void watch(InterstitialAd& ad, const std::string& tag) {
        connections.add(ad.onAdLoaded.subscribe(
            [this, tag](InterstitialAd&, const AdEventArgs&) { log.push_back(tag + " loaded"); }));
        connections.add(ad.onAdFailedToLoad.subscribe(
            [this, tag](InterstitialAd&, const AdFailedToLoadEventArgs& a) {
                log.push_back(tag + " failed: " + a.message);
            }));
        connections.add(ad.onAdOpening.subscribe(
            [this, tag](InterstitialAd&, const AdEventArgs&) { log.push_back(tag + " opening"); }));
        connections.add(ad.onAdClosed.subscribe(
            [this, tag](InterstitialAd&, const AdEventArgs&) { log.push_back(tag + " closed"); }));
    }
    // Takes no tag: an SDK has a single rewarded video object, so a fixed "video" prefix is
    // unambiguous.
    void watch(RewardBasedVideoAd& ad) {
        connections.add(ad.onAdLoaded.subscribe(
            [this](RewardBasedVideoAd&, const AdEventArgs&) { log.push_back("video loaded"); }));
        connections.add(ad.onAdFailedToLoad.subscribe(
            [this](RewardBasedVideoAd&, const AdFailedToLoadEventArgs& a) {
                log.push_back("video failed: " + a.message);
            }));
        connections.add(ad.onAdOpening.subscribe(
            [this](RewardBasedVideoAd&, const AdEventArgs&) { log.push_back("video opening"); }));
        connections.add(ad.onAdClosed.subscribe(
            [this](RewardBasedVideoAd&, const AdEventArgs&) { log.push_back("video closed"); }));
        connections.add(ad.onAdRewarded.subscribe([this](RewardBasedVideoAd&, const Reward& r) {
            log.push_back("video rewarded " + r.toString());
        }));
    }
};

TEST(ScriptedAdsSdkTest, RecordsEveryCallInOrder) {
    ScriptedAdsSdk sdk;
    // The ad calls go through the general interface; `sdk` is kept for the scripting and
    // inspection calls.
    AdsSdk& ads = sdk;
    ads.initialize("app-1");
    auto banner = ads.createBannerView("unit-b", AdSize::banner(), AdPosition::Bottom);
    auto inter = ads.createInterstitialAd("unit-i");
    RewardBasedVideoAd& video = ads.rewardBasedVideo();
    EXPECT_EQ(&video, &ads.rewardBasedVideo()) << "one shared object";
    banner->loadAd(AdRequest{});
    inter->loadAd(AdRequest{});
    video.loadAd(AdRequest{}, "unit-r");
    banner->show();
    inter->show();  // not loaded yet: recorded, ignored
    banner->destroy();
    inter->destroy();

    // Numbers are counted per format, so the first banner and the first interstitial are both #1.
    // The rewarded video has no number and no create entry, and its unit id appears with the load.
    EXPECT_EQ(sdk.calls(), (std::vector<std::string>{
                               "initialize app-1",
                               "banner#1 create unit-b 320x50 bottom",
                               "interstitial#1 create unit-i",
                               "banner#1 load",
                               "interstitial#1 load",
                               "rewarded load unit-r",
                               "banner#1 show",
                               "interstitial#1 show",
                               "banner#1 destroy",
                               "interstitial#1 destroy",
                           }));
    EXPECT_EQ(sdk.appId(), "app-1");
    EXPECT_EQ(video.adUnitId(), "unit-r");
    EXPECT_FALSE(sdk.showing());
}

TEST(ScriptedAdsSdkTest, LoadsSucceedOrFailAsScripted) {
    ScriptedAdsSdk sdk;
    Watcher w;
    auto first = sdk.createInterstitialAd("unit-i");
    auto second = sdk.createInterstitialAd("unit-i");
    w.watch(*first, "first");
    w.watch(*second, "second");
    w.watch(sdk.rewardBasedVideo());

    EXPECT_FALSE(sdk.finishLoad(AdFormat::Interstitial)) << "nothing pending";
    first->loadAd({});
    second->loadAd({});
    sdk.rewardBasedVideo().loadAd({}, "unit-r");
    // Pending loads are counted per format: the video's request is not among these two.
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Interstitial), 2u);

    // The oldest pending load is answered first.
    EXPECT_TRUE(sdk.failLoad(AdFormat::Interstitial, "No fill"));
    // The failure used up the first ad's request, so this success goes to the second. Both events
    // are delivered inside these calls, with no pump needed.
    EXPECT_TRUE(sdk.finishLoad(AdFormat::Interstitial));
    EXPECT_TRUE(sdk.failLoad(AdFormat::RewardedVideo, "Network error"));
    EXPECT_FALSE(first->isLoaded());
    EXPECT_TRUE(second->isLoaded());
    EXPECT_FALSE(sdk.rewardBasedVideo().isLoaded());
    EXPECT_EQ(w.log, (std::vector<std::string>{"first failed: No fill", "second loaded",
                                               "video failed: Network error"}));
}

TEST(ScriptedAdsSdkTest, ShownInterstitialOpensOnTheNextPumpAndCloses) {
    ScriptedAdsSdk sdk;
    Watcher w;
    auto ad = sdk.createInterstitialAd("unit-i");
    w.watch(*ad, "ad");
    ad->loadAd({});
    sdk.finishLoad(AdFormat::Interstitial);
    w.log.clear();

    ad->show();
    EXPECT_TRUE(w.log.empty()) << "no handler runs inside the caller's show()";
    EXPECT_TRUE(sdk.showing());
    EXPECT_FALSE(ad->isLoaded()) << "a shown ad is used up";
    sdk.pump();
    EXPECT_EQ(w.log, (std::vector<std::string>{"ad opening"}));
    // Closing raises its event at once, unlike show(), whose opening waits for the pump.
    EXPECT_TRUE(sdk.closeAd());
    EXPECT_FALSE(sdk.closeAd()) << "nothing left on screen";
    EXPECT_EQ(w.log, (std::vector<std::string>{"ad opening", "ad closed"}));

    // Closing without a pump in between still delivers the opening first.
    ad->loadAd({});
    // The same object can be loaded and shown again after its earlier ad was used up.
    sdk.finishLoad(AdFormat::Interstitial);
    w.log.clear();
    ad->show();
    sdk.closeAd();
    EXPECT_EQ(w.log, (std::vector<std::string>{"ad opening", "ad closed"}));
}

TEST(ScriptedAdsSdkTest, RewardedVideoFlow) {
    ScriptedAdsSdk sdk;
    Watcher w;
    RewardBasedVideoAd& video = sdk.rewardBasedVideo();
    w.watch(video);
    EXPECT_FALSE(sdk.earnReward()) << "nothing showing";
    video.loadAd({}, "unit-r");
    sdk.finishLoad(AdFormat::RewardedVideo);
    video.show();
    // No pump has run since show(), so the reward has to deliver the waiting opening first, as the
    // log below confirms.
    EXPECT_TRUE(sdk.earnReward({"coins", 5}));
    EXPECT_TRUE(sdk.closeAd());
    EXPECT_FALSE(video.isLoaded());
    EXPECT_EQ(w.log, (std::vector<std::string>{"video loaded", "video opening",
                                               "video rewarded Reward(type: coins, amount: 5)",
                                               "video closed"}));
}

TEST(ScriptedAdsSdkTest, OneFullScreenAdAtATime) {
    ScriptedAdsSdk sdk;
    auto ad = sdk.createInterstitialAd("unit-i");
    ad->loadAd({});
    sdk.rewardBasedVideo().loadAd({}, "unit-r");
    sdk.finishLoad(AdFormat::Interstitial);
    sdk.finishLoad(AdFormat::RewardedVideo);
    // The video must take the screen first. The refused interstitial then keeps its loaded ad,
    // where a successful show() would have used it up.
    sdk.rewardBasedVideo().show();
    ad->show();
    EXPECT_TRUE(ad->isLoaded()) << "refused while the video is on screen";
}

TEST(ScriptedAdsSdkTest, ClosedHandlerMayDropTheLastReferenceAndReplaceTheAd) {
    // The ad manager's pattern: on close, replace the interstitial by a fresh one and load it.
    ScriptedAdsSdk sdk;
    std::shared_ptr<InterstitialAd> current;
    // Reassigned by make() while the handler it belongs to is still running, so replacing a
    // subscription in the middle of its own event must work too.
    Connection reload;
    int closes = 0;
    // A named std::function, since the handler has to call make again from inside its own body.
    std::function<void()> make = [&] {
        current = sdk.createInterstitialAd("unit-i");
        reload = current->onAdClosed.subscribe([&](InterstitialAd& sender, const AdEventArgs&) {
            ++closes;
            EXPECT_EQ(sender.adUnitId(), "unit-i");
            make();  // drops the reference to `sender`, which must stay valid here
            EXPECT_EQ(sender.adUnitId(), "unit-i");
            // make() has already requested a load for the new ad, so this is a repeat. The single
            // pending load at the end shows that repeats do not pile up.
            current->loadAd({});
        });
        current->loadAd({});
    };
    make();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(sdk.finishLoad(AdFormat::Interstitial));
        current->show();
        ASSERT_TRUE(sdk.closeAd());
    }
    EXPECT_EQ(closes, 3);
    // One ad from the first make() plus one replacement for each of the three closes.
    EXPECT_EQ(sdk.interstitialCount(), 4u);
    EXPECT_EQ(sdk.pendingLoads(AdFormat::Interstitial), 1u);
}

TEST(ScriptedAdsSdkTest, DestroyedAdRaisesNothingMore) {
    ScriptedAdsSdk sdk;
    Watcher w;
    auto ad = sdk.createInterstitialAd("unit-i");
    w.watch(*ad, "ad");
    ad->loadAd({});
    sdk.finishLoad(AdFormat::Interstitial);
    ad->show();
    // Destroyed between show() and the pump, so the opening still waiting must be dropped and the
    // screen freed.
    ad->destroy();
    sdk.pump();
    ad->loadAd({});
    // False because a load on a destroyed ad queues nothing.
    EXPECT_FALSE(sdk.finishLoad(AdFormat::Interstitial));
    EXPECT_EQ(w.log, (std::vector<std::string>{"ad loaded"}));
    EXPECT_FALSE(sdk.showing());
}

TEST(ScriptedAdsSdkTest, AutoAnswersComeOnPump) {
    ScriptedAdsSdk sdk;
    Watcher w;
    w.watch(sdk.rewardBasedVideo());
    auto ad = sdk.createInterstitialAd("unit-i");
    w.watch(*ad, "ad");
    sdk.autoAnswer(AdFormat::RewardedVideo);
    // With a message the automatic answer is a failure; without one, as for the video above, it is
    // a success.
    sdk.autoAnswer(AdFormat::Interstitial, "No fill");
    // A load made by a handler is answered on the following pump, not the same one.
    const Connection retry = sdk.rewardBasedVideo().onAdFailedToLoad.subscribe(
        [](RewardBasedVideoAd& v, const AdFailedToLoadEventArgs&) { v.loadAd({}, "unit-r"); });

    sdk.rewardBasedVideo().loadAd({}, "unit-r");
    ad->loadAd({});
    EXPECT_TRUE(w.log.empty());
    sdk.pump();
    // The interstitial is answered first although the video asked first: automatic answers do not
    // follow request order across formats.
    EXPECT_EQ(w.log, (std::vector<std::string>{"ad failed: No fill", "video loaded"}));

    // Replaces the earlier success script, so the next load fails and sets off the retry handler.
    sdk.autoAnswer(AdFormat::RewardedVideo, "Timeout");
    sdk.rewardBasedVideo().loadAd({}, "unit-r");
    sdk.pump();
    EXPECT_EQ(w.log.back(), "video failed: Timeout");
    EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo), 1u) << "the retry waits a frame";

    // Back to manual: the retry stays pending through the pump instead of failing again and
    // starting another.
    sdk.manual(AdFormat::RewardedVideo);
    w.log.clear();
    sdk.pump();
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(sdk.pendingLoads(AdFormat::RewardedVideo), 1u);
}

}  // namespace
}  // namespace lp
