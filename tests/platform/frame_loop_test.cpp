#include "platform/frame_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/headless.h"
#include "platform/local_ads_sdk.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace lp {
namespace {

// A host whose clock only moves when the loop sleeps or a frame takes time. A wait ends at
// the requested time, or at the next scripted event, or `overshoot` seconds late (a stall).
class FakeHost final : public LoopHost {
  public:
    double t = 100.0;          // the host clock does not start at zero
    double frameCost = 0.002;  // each drawn frame takes this long
    double overshoot = 0;      // added to the next wait only
    std::vector<double> waits;
    std::vector<double> events;  // times at which an event arrives
    int draws = 0;

    double now() override { return t; }
    void waitForEvent(double seconds) override {
        waits.push_back(seconds);
        double until = t + seconds;
        for (double e : events)
            if (e > t && e < until) until = e;
        t = until + overshoot;
        overshoot = 0;
    }
    void sleep(double seconds) override { t += seconds; }
    bool pumpEvents() override { return true; }
    void draw() override {
        ++draws;
        t += frameCost;
    }
};

class FrameLoopTest : public ::testing::Test {
  protected:
    Runtime& rt() { return game.runtime(); }
    LoopStats run(double seconds) {
        FrameLoopOptions options;
        options.maxSeconds = seconds;
        return runFrameLoop(rt(), host, options);
    }
    HeadlessRuntime game;
    FakeHost host;
};

TEST_F(FrameLoopTest, DelayedCallOnAStillScreenFiresOnTimeAfterOneSleep) {
    rt().createCanvas("Canvas").addComponent<Image>(Color{0.2f, 0.3f, 0.4f});
    double firedAt = -1;
    rt().tweens().delayedCall(5.0f, [&] { firedAt = host.now(); });
    const LoopStats stats = run(8.0);
    ASSERT_GE(firedAt, 0) << "the delayed call never ran";
    // On time to within the first frame's cost, not a frame's worth of time per wake.
    EXPECT_NEAR(firedAt - 100.0, 5.0, 0.01);
    EXPECT_NEAR(rt().time(), 8.0, 0.01) << "the runtime clock follows the host's";
    // One sleep to the call, one after it until the end; no polling in between.
    EXPECT_LE(stats.sleeps, 3);
    EXPECT_LE(stats.draws, 3);
}

TEST_F(FrameLoopTest, NothingPendingSleepsUntilTheEnd) {
    rt().createCanvas("Canvas").addComponent<Image>(Color{0.2f, 0.3f, 0.4f});
    const LoopStats stats = run(10.0);
    EXPECT_EQ(stats.draws, 1);
    EXPECT_LE(stats.sleeps, 1);
}

TEST_F(FrameLoopTest, EventsEndASleepEarlyAndTheDeadlineStillHolds) {
    rt().createCanvas("Canvas");
    double firedAt = -1;
    rt().tweens().delayedCall(3.0f, [&] { firedAt = host.now(); });
    host.events = {100.5, 101.25, 102.0};
    run(4.0);
    EXPECT_NEAR(firedAt - 100.0, 3.0, 0.01);
}

TEST_F(FrameLoopTest, AStallIsClampedWhileSomethingAnimates) {
    View& canvas = rt().createCanvas("Canvas");
    View& box = canvas.createChild("Box");
    bool done = false;
    rt().tweens().moveLocalX(box, 100, 1.0f).onComplete([&] { done = true; });
    // A stall far beyond the tween's length between two frames: the tween carries on.
    FrameLoop loop(rt(), 0.1);
    loop.frame(0.0);
    loop.frame(0.016);
    loop.frame(30.0);
    EXPECT_FALSE(done);
    EXPECT_NEAR(loop.lastStep(), 0.1, 1e-9);
    EXPECT_NEAR(box.localPosition().x, 100 * (0.116f), 1.0f);
}

TEST_F(FrameLoopTest, APlannedSleepCountsInFullButAStallAfterItDoesNot) {
    rt().createCanvas("Canvas");
    rt().tweens().delayedCall(5.0f, [] {});
    FrameLoop loop(rt(), 0.1);
    loop.frame(0.0);
    EXPECT_EQ(loop.idleSeconds(0.0), 0.0) << "the first frame is not drawn yet";
    loop.drawn();
    ASSERT_NEAR(loop.idleSeconds(1.0), 4.0, 1e-6);
    loop.wake(5.0);
    EXPECT_NEAR(loop.lastStep(), 5.0, 1e-9);
    loop.drawn();
    EXPECT_EQ(loop.idleSeconds(5.0), FrameLoop::kForever);
    rt().tweens().delayedCall(1.0f, [] {});
    ASSERT_NEAR(loop.idleSeconds(5.0), 1.0, 1e-6);
    loop.wake(3600.0);  // the machine slept through a one-second wait
    EXPECT_NEAR(loop.lastStep(), 1.1, 1e-9);
}

class FrameLoopAdsTest : public FrameLoopTest {
  protected:
    FrameLoopAdsTest() {
        sdk.attach(rt());
        rt().services().ads = &sdk;
    }
    ~FrameLoopAdsTest() override { rt().services().ads = nullptr; }
    LocalAdsSdk sdk;
};

TEST_F(FrameLoopAdsTest, RewardedVideoPaysAfterItsSecondsOfRealTime) {
    RewardBasedVideoAd& video = sdk.rewardBasedVideo();
    double loadedAt = -1, paidAt = -1, closedAt = -1;
    const Connection loaded =
        video.onAdLoaded.subscribe([&](auto&, auto&) { loadedAt = host.now(); });
    const Connection closed =
        video.onAdClosed.subscribe([&](auto&, auto&) { closedAt = host.now(); });
    const Connection paid =
        video.onAdRewarded.subscribe([&](auto&, auto&) { paidAt = host.now(); });
    video.loadAd({}, "unit-r");
    run(2.0);
    ASSERT_GE(loadedAt, 0);
    EXPECT_NEAR(loadedAt - 100.0, sdk.options().loadDelaySeconds, 0.01);
    video.show();
    const double shownAt = host.now();
    const LoopStats stats = run(7.0);
    ASSERT_GE(paidAt, 0) << "the reward never came";
    EXPECT_NEAR(paidAt - shownAt, sdk.options().rewardedSeconds, 0.05);
    // The countdown changes once a second: about one wake per second, not one per frame.
    EXPECT_LE(stats.draws, 12);
    // "Reward earned" for a second, then the ad leaves by itself.
    ASSERT_GE(closedAt, 0) << "the paid video stayed on screen";
    EXPECT_NEAR(closedAt - paidAt, sdk.options().rewardedCloseAfterRewardSeconds, 0.05);
    EXPECT_EQ(rt().find("Countdown"), nullptr);
}

TEST_F(FrameLoopAdsTest, InterstitialCloseButtonShowsOnTime) {
    auto ad = sdk.createInterstitialAd("unit-i");
    ad->loadAd({});
    run(2.0);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    const double shownAt = host.now();
    double seenAt = -1;
    FrameLoopOptions options;
    options.maxSeconds = 5.0;
    options.afterStep = [&](double) {
        if (seenAt < 0 && rt().find("Close")) seenAt = host.now();
    };
    runFrameLoop(rt(), host, options);
    ASSERT_GE(seenAt, 0) << "no close button";
    EXPECT_NEAR(seenAt - shownAt, sdk.options().interstitialCloseAfterSeconds, 0.01);
}

}  // namespace
}  // namespace lp
