/*
 * Drives the local ad SDK through a headless runtime and checks load timing, event order,
 * on-screen views and input blocking. Time moves only when a test calls run() or frame() or feeds
 * input through the runtime, so the delays set in fastOptions() decide which side of a threshold
 * each check falls on. Tests create ad objects from the SDK, let a Recorder subscribe to them
 * before the first request, then compare its word list with the expected sequence. What the player
 * would see is read back by looking up views by path.
 */
#include "platform/local_ads_sdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/contrast.h"
#include "platform/headless.h"
#include "platform/ui.h"

namespace lp {
namespace {

// The run times in the tests are chosen around these values: run(1.6) passes the 1.5 s load delay,
// run(2.8) stays under the 3 s close delay, and run(4.9) stays under the 5 s reward. Changing one
// here means going through those calls too.
LocalAdsOptions fastOptions() {
    LocalAdsOptions o;
    o.loadDelaySeconds = 1.5f;
    // At exactly 1 a request fills without drawing a random number, so tests that are not about
    // fill need no scripted random source.
    o.fillRate = 1.0f;
    o.interstitialCloseAfterSeconds = 3.0f;
    o.rewardedSeconds = 5.0f;
    // The house ad is the game's to give; a stand-in of the same shape.
    o.headline = "House Ad";
    o.body = "A line of body text.\nAnd a second one.";
    o.bannerText = "House ad banner";
    return o;
}

// Every event an object raised, in order, as short words.
struct Recorder {
    std::vector<std::string> seen;
    // The lambdas below capture this and write to seen, so a Recorder must not be copied or moved
    // once it watches something.
    Connections connections;
    void watch(InterstitialAd& ad) {
        connections.add(
            ad.onAdLoaded.subscribe([this](auto&, auto&) { seen.push_back("loaded"); }));
        connections.add(
            ad.onAdFailedToLoad.subscribe([this](auto&, const AdFailedToLoadEventArgs& a) {
                // The message goes into the word, so a test can compare the cause as well as the
                // failure, as in "failed No fill".
                seen.push_back("failed " + a.message);
            }));
        connections.add(
            ad.onAdOpening.subscribe([this](auto&, auto&) { seen.push_back("opening"); }));
        connections.add(
            ad.onAdClosed.subscribe([this](auto&, auto&) { seen.push_back("closed"); }));
    }
    void watch(RewardBasedVideoAd& ad) {
        connections.add(
            ad.onAdLoaded.subscribe([this](auto&, auto&) { seen.push_back("loaded"); }));
        connections.add(
            ad.onAdFailedToLoad.subscribe([this](auto&, const AdFailedToLoadEventArgs& a) {
                seen.push_back("failed " + a.message);
            }));
        connections.add(
            ad.onAdOpening.subscribe([this](auto&, auto&) { seen.push_back("opening"); }));
        connections.add(
            ad.onAdClosed.subscribe([this](auto&, auto&) { seen.push_back("closed"); }));
        connections.add(
            ad.onAdRewarded.subscribe([this](auto&, auto&) { seen.push_back("rewarded"); }));
    }
    // Only load results are recorded for a banner; its appearing and leaving are checked by
    // looking for its view.
    void watch(BannerView& ad) {
        connections.add(
            ad.onAdLoaded.subscribe([this](auto&, auto&) { seen.push_back("loaded"); }));
        connections.add(
            ad.onAdFailedToLoad.subscribe([this](auto&, const AdFailedToLoadEventArgs& a) {
                seen.push_back("failed " + a.message);
            }));
    }
};

class LocalAdsTest : public ::testing::Test {
  protected:
    // The body runs after all members exist, so game can be used here although it is declared
    // after sdk.
    explicit LocalAdsTest(LocalAdsOptions options = fastOptions()) : sdk(options) {
        sdk.attach(game.runtime());
        game.runtime().services().ads = &sdk;
    }

    // A full-screen game button under everything, counting the clicks that reach it.
    void addGameButton() {
        View& canvas = game.runtime().createCanvas("Game");
        View& b = canvas.createChild("Whole");
        b.setSize({kCanvasWidth, kCanvasHeight});
        b.addComponent<Image>();
        // The click handler captures the fixture, and the count it raises is how tests tell
        // whether a press got past an ad.
        b.keep(b.addComponent<Button>().onClick.subscribe([this] { ++gameClicks; }));
        game.frame();
    }

    // Splits at the first slash: "AdInterstitial/Card/Label" looks up "AdInterstitial" through the
    // runtime and then "Card/Label" below it. Without a slash the whole string is the name. A
    // missing root gives null before any path is followed, so a test can use null as proof that an
    // ad has left the screen.
    View* find(const char* path) {
        std::string p = path;
        const auto slash = p.find('/');
        View* root = game.runtime().find(p.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->findPath(p.substr(slash + 1));
    }
    std::string text(const char* path) {
        View* v = find(path);
        Text* t = v ? v->getComponent<Text>() : nullptr;
        return t ? t->text() : "<none>";
    }

    // The SDK outlives the runtime, as every service does.
    LocalAdsSdk sdk;
    // Members are destroyed in reverse order: rec first, then the runtime, and sdk last. Moving
    // game above sdk would leave the runtime's services pointing at a destroyed SDK during
    // teardown.
    HeadlessRuntime game;
    Recorder rec;
    int gameClicks = 0;
};

TEST_F(LocalAdsTest, RequestsLoadAfterTheDelayOnTheMainLoop) {
    auto ad = sdk.createInterstitialAd("unit-i");
    rec.watch(*ad);
    ad->loadAd({});
    // 1.4 s is just short of the 1.5 s delay; the further 0.2 s brings the total to 1.6 s and
    // crosses it.
    game.run(1.4);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_TRUE(rec.seen.empty());
    game.run(0.2);
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_EQ(rec.seen, std::vector<std::string>{"loaded"});

    // Showing raises nothing inside the call; the opening arrives with the next frame.
    ad->show();
    EXPECT_EQ(rec.seen.size(), 1u);
    game.frame();
    EXPECT_EQ(rec.seen.back(), "opening");
}

TEST_F(LocalAdsTest, FillIsDrawnAgainstTheFillRate) {
    struct Case {
        float fillRate;
        float draw;
        bool fills;
    };
    const Case cases[] = {
        {0.0f, 0.0f, false}, {0.5f, 0.3f, true}, {0.5f, 0.7f, false}, {1.0f, 0.999f, true}};
    for (const Case& c : cases) {
        LocalAdsOptions o = fastOptions();
        o.fillRate = c.fillRate;
        LocalAdsSdk local(o);
        // Declared before the runtime, whose services hold a pointer to it, so it is still alive
        // while the runtime is torn down.
        ScriptedRandom random;
        HeadlessRuntime g;
        local.attach(g.runtime());
        g.runtime().services().ads = &local;
        random.values = {c.draw};
        g.runtime().services().random = &random;
        Recorder r;
        r.watch(local.rewardBasedVideo());
        local.rewardBasedVideo().loadAd({}, "unit-r");
        g.run(2.0);
        const std::vector<std::string> want{c.fills ? "loaded" : "failed No fill"};
        EXPECT_EQ(r.seen, want) << "fill rate " << c.fillRate << ", draw " << c.draw;
        EXPECT_EQ(local.rewardBasedVideo().isLoaded(), c.fills);
        const bool certain = c.fillRate == 0.0f || c.fillRate == 1.0f;
        // One value was scripted. One left means nothing was drawn, none left means the draw took
        // place. A rate of 0 or 1 must leave it untouched.
        EXPECT_EQ(random.values.size(), certain ? 1u : 0u) << "a certain outcome draws nothing";
    }
}

TEST_F(LocalAdsTest, InterstitialCardClosesOnlyOnceItsCloseButtonShows) {
    addGameButton();
    auto ad = sdk.createInterstitialAd("unit-i");
    rec.watch(*ad);
    ad->loadAd({});
    game.run(1.6);
    ad->show();
    game.frame();
    ASSERT_TRUE(sdk.showing());
    EXPECT_EQ(text("AdInterstitial/Card/Label"), "Advertisement");
    EXPECT_NE(text("AdInterstitial/Card/Headline"), "<none>");
    View* close = find("AdInterstitial")->findChild("Close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->activeSelf());

    // 2.8 s after opening is still under the 3 s close delay, and the 0.2 s run further down
    // reaches it.
    game.run(2.8);
    EXPECT_FALSE(close->activeSelf());
    game.tap(*close);  // where the button will be: nothing there yet, and nothing behind
    EXPECT_TRUE(sdk.showing());
    game.run(0.2);
    EXPECT_TRUE(close->activeSelf());

    // A scene change does not take the ad away.
    game.runtime().registerScene("Other", [](Runtime&) {});
    game.runtime().loadScene("Other");
    game.frame();
    EXPECT_NE(find("AdInterstitial"), nullptr);

    // Looked up again by path after the scene change, which also shows that the button is still
    // part of the ad.
    game.tap(*find("AdInterstitial/Close"));
    game.frame();
    EXPECT_FALSE(sdk.showing());
    EXPECT_EQ(find("AdInterstitial"), nullptr);
    EXPECT_FALSE(ad->isLoaded());  // a shown ad is used up
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
    // The tap made while the close button was hidden landed above the full-screen game button, so
    // a zero here means the ad took that press.
    EXPECT_EQ(gameClicks, 0);
}

TEST_F(LocalAdsTest, RewardedVideoPaysOnlyWhenItRunsToItsEnd) {
    RewardBasedVideoAd& video = sdk.rewardBasedVideo();
    rec.watch(video);
    video.loadAd({}, "unit-r");
    game.run(1.6);
    video.show();
    game.frame();
    EXPECT_EQ(text("AdRewardedVideo/Countdown"), "Reward in 5");
    // About 2.5 s of the 5 remain, and the countdown shows 3: part seconds are rounded up.
    game.run(2.5);
    EXPECT_EQ(text("AdRewardedVideo/Countdown"), "Reward in 3");

    // Closed early: no reward now or later, and it can load again.
    game.tap(*find("AdRewardedVideo/Close"));
    // Longer than the whole 5 s video, so a reward timer still running after the early close would
    // show up in the list.
    game.run(6.0);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_FALSE(video.isLoaded());

    rec.seen.clear();
    video.loadAd({}, "unit-r");
    game.run(1.6);
    video.show();
    // The reward falls between two checks: 4.9 s is too early, and 0.2 s more makes 5.1 s.
    game.run(4.9);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"loaded", "opening"}));
    game.run(0.2);
    EXPECT_EQ(rec.seen.back(), "rewarded");
    EXPECT_EQ(text("AdRewardedVideo/Countdown"), "Reward earned");
    game.run(0.7);  // "Reward earned" stays a moment, its close button still there
    EXPECT_TRUE(sdk.showing());
    EXPECT_NE(find("AdRewardedVideo/Close"), nullptr);
    // The totals since show() are 5.8 s at the previous check and 6.2 s here, so the ad must close
    // itself somewhere between them.
    game.run(0.4);  // then the ad leaves by itself, having paid once
    EXPECT_FALSE(sdk.showing());
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"loaded", "opening", "rewarded", "closed"}));

    // Closed by the player right after the reward: paid once, closed once.
    rec.seen.clear();
    video.loadAd({}, "unit-r");
    game.run(1.6);
    video.show();
    game.run(5.1);
    game.tap(*find("AdRewardedVideo/Close"));
    // Runs past the moment at which the ad would have closed itself, so a second "closed" would be
    // caught.
    game.run(2.0);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"loaded", "opening", "rewarded", "closed"}));
}

TEST_F(LocalAdsTest, FullScreenAdsTakeEveryPressAndBannerOnlyItsStrip) {
    addGameButton();
    game.tap(*find("Game/Whole"));
    EXPECT_EQ(gameClicks, 1);

    auto banner = sdk.createBannerView("unit-b", AdSize::banner(), AdPosition::Bottom);
    banner->loadAd({});
    banner->show();  // asked before it has an ad: shows once it loads
    game.frame();
    EXPECT_EQ(find("AdBanner"), nullptr);
    game.run(1.6);
    View* strip = find("AdBanner/Strip");
    ASSERT_NE(strip, nullptr);
    const Vec2 at = game.canvasCenter(*strip);
    // The strip's centre sits 75 units above the bottom edge, so the strip is 150 units tall: 50
    // dp at 3 canvas units each. Here y grows downwards.
    EXPECT_NEAR(at.y, kCanvasHeight - 75.0f, 1.0f);  // 50 dp tall, on the bottom edge
    game.tap(*strip);
    EXPECT_EQ(gameClicks, 1);
    game.press({540, 400});
    game.release({540, 400});
    EXPECT_EQ(gameClicks, 2);  // the banner leaves the rest of the screen to the game

    sdk.rewardBasedVideo().loadAd({}, "unit-r");
    game.run(1.6);
    sdk.rewardBasedVideo().show();
    game.frame();
    // The centre, two opposite corners and a spot below the middle: the whole screen has to be
    // covered, not only the parts where the ad draws something.
    for (Vec2 p : {Vec2{540, 960}, Vec2{10, 10}, Vec2{1070, 1910}, Vec2{540, 1400}}) {
        game.press(p);
        game.release(p);
    }
    game.drag({{100, 300}, {900, 1500}});
    EXPECT_EQ(gameClicks, 2);

    game.tap(*find("AdRewardedVideo/Close"));
    game.frame();
    // With the video closed the same tap counts again, so the ad's input block went away with it.
    // The banner is still up, but its strip does not reach the centre of the screen.
    game.tap(*find("Game/Whole"));
    EXPECT_EQ(gameClicks, 3);

    banner->hide();
    game.frame();
    EXPECT_EQ(find("AdBanner"), nullptr);
    banner->destroy();
    banner->show();  // ignored once destroyed
    game.run(2.0);
    EXPECT_EQ(find("AdBanner"), nullptr);
}

TEST_F(LocalAdsTest, DestroyingAShownInterstitialTakesItDownWithoutEvents) {
    auto ad = sdk.createInterstitialAd("unit-i");
    rec.watch(*ad);
    ad->loadAd({});
    game.run(1.6);
    ad->show();
    game.frame();
    ad->destroy();
    // Two frames, because events arrive with a later frame and not inside the call; a late
    // "closed" would have time to appear.
    game.frame();
    game.frame();
    EXPECT_FALSE(sdk.showing());
    EXPECT_EQ(find("AdInterstitial"), nullptr);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"loaded", "opening"}));
    ad->loadAd({});  // a destroyed object ignores everything
    game.run(2.0);
    EXPECT_FALSE(ad->isLoaded());
}

// Every word of a shown ad reads on what lies behind it: the card of the interstitial, the
// dark backdrop of the video.
TEST_F(LocalAdsTest, EveryTextOfAShownAdIsReadable) {
    // Walks all views below the root with an explicit stack. Text colour is first blended over the
    // background, so a translucent text is judged by the colour that is seen, and the ratio must
    // be at least 4.5.
    auto check = [&](const char* rootName, const char* back) {
        SCOPED_TRACE(rootName);
        View* behind = find(back);
        // Inside a lambda this leaves only the lambda, not the test. It also comes before the
        // walk, so a missing ad is not dereferenced.
        ASSERT_NE(behind, nullptr);
        const Color under = behind->getComponent<Image>()->color();
        int texts = 0;
        std::vector<View*> stack{find(rootName)};
        while (!stack.empty()) {
            View* v = stack.back();
            stack.pop_back();
            // Children are pushed before the skip below, so texts inside views that have none
            // themselves are still reached.
            for (std::size_t i = 0; i < v->childCount(); ++i) stack.push_back(v->child(i));
            const Text* t = v->getComponent<Text>();
            if (!t || t->text().empty()) continue;
            ++texts;
            EXPECT_GE(ContrastRatio(Over(t->color(), under), under), 4.5f)
                << v->name() << ": " << t->color().toHex() << " on " << under.toHex();
        }
        // Without a minimum count, a card with no texts at all would pass.
        EXPECT_GE(texts, 3);
    };
    auto card = sdk.createInterstitialAd("unit-i");
    card->loadAd({});
    game.run(1.6);
    card->show();
    game.frame();
    check("AdInterstitial", "AdInterstitial/Card");
    game.run(3.1);
    game.tap(*find("AdInterstitial/Close"));
    game.frame();

    RewardBasedVideoAd& video = sdk.rewardBasedVideo();
    video.loadAd({}, "unit-r");
    game.run(1.6);
    video.show();
    game.frame();
    check("AdRewardedVideo", "AdRewardedVideo/Backdrop");
}

TEST(LocalAdsLifetime, ObjectsOutliveTheRuntimeAndTheSdkSafely) {
    // Declared outside both scopes so that the handles live on first without the runtime, then
    // without the SDK as well.
    std::shared_ptr<InterstitialAd> ad;
    std::shared_ptr<BannerView> banner;
    {
        LocalAdsSdk sdk(fastOptions());
        {
            HeadlessRuntime game;
            sdk.attach(game.runtime());
            game.runtime().services().ads = &sdk;
            ad = sdk.createInterstitialAd("unit-i");
            banner = sdk.createBannerView("unit-b", AdSize::banner(), AdPosition::Bottom);
            ad->loadAd({});
            banner->loadAd({});
            banner->show();
            game.run(1.6);
            ad->show();
            game.frame();
            EXPECT_TRUE(sdk.showing());
        }
        // The runtime is gone: the SDK let go of it, and the ad on screen went with it.
        EXPECT_FALSE(sdk.attached());
        EXPECT_FALSE(sdk.showing());
        // These calls run with the SDK alive but no runtime attached. They have no expectations of
        // their own: the test passes if they return normally.
        ad->loadAd({});
        sdk.pump();
        banner->hide();
    }
    // The SDK itself is destroyed now, so the objects may no longer reach back into it.
    ad->show();
    ad->destroy();
    banner->show();
    banner->destroy();
}

}  // namespace
}  // namespace lp
