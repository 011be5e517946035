/*
 * Checks what happens between the end of a level and the next scene: the overlay's entrance, the
 * recorded completion, the ad, the chapter reward and the way on. `Appear` records the completion
 * and starts the entrance; a press on Next then leads on after one second, with a celebration in
 * between at a chapter's end. Most tests run the overlay for a chosen time and compare positions,
 * texts and saved data with values worked out by hand. Scene loads are only noted in a list, so
 * the order of events can be read from it. The entrance takes 1.2 s, which is why many tests first
 * wait 1.3 or 1.5 s.
 */
#include "screens/level_completed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "platform/easing.h"
#include "platform/local_ads_sdk.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "scenes/ads_layer.h"
#include "scenes/level_complete_overlay.h"
#include "screens/chapter_celebration.h"
#include "support/game_fixture.h"
#include "widgets/widgets.h"

namespace lp {
namespace {

constexpr float kHalf = 960.0f;  // half the canvas height, whatever the window

// Half a canvas unit of slack absorbs rounding in the eased positions, yet is tiny beside the 960
// units the parts travel.
void expectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.5f) << what;
    EXPECT_NEAR(got.y, want.y, 0.5f) << what;
    EXPECT_NEAR(got.z, want.z, 0.5f) << what;
}

class LevelCompletedTest : public ::testing::Test {
  protected:
    explicit LevelCompletedTest(HeadlessOptions options = {})
        : f(testing::SampleContent(), options) {
        Runtime& rt = f.rt();
        // These scenes build nothing and only note their name, so a test can see which scene was
        // asked for and how often.
        rt.registerScene("GamePlay", [this](Runtime&) { loads.push_back("GamePlay"); });
        rt.registerScene("Menu", [this](Runtime&) { loads.push_back("Menu"); });
        // The gameplay screen below the overlay, with a button that counts presses.
        View& canvas = rt.createCanvas("GamePlayCanvas");
        // The board is created before the overlay on the same canvas, so it lies underneath and
        // gets a press only when the overlay lets it through.
        View& board = canvas.createChild("Board");
        board.setSize({kCanvasWidth, kCanvasHeight});
        board.addComponent<Image>();
        board.keep(board.addComponent<Button>().onClick.subscribe([this] { ++boardClicks; }));
        overlay = &BuildLevelCompleteOverlay(canvas);
        f.game().frame();
    }

    LPGameSettings& settings() { return *LPGameSettings::instance; }
    LPGameManager& manager() { return *LPGameManager::instance; }
    // The name must be that of an existing part, since the result of `findChild` is dereferenced
    // without a check.
    View& part(const char* name) { return *overlay->view().findChild(name); }
    std::string percent() {
        return part("Diagramma").findChild("Text")->getComponent<Text>()->text();
    }
    float fill() {
        return part("Diagramma").findChild("Image")->getComponent<Image>()->fillAmount();
    }
    GroupFader& fader() { return *overlay->view().getComponent<GroupFader>(); }
    // Presses a fixed point of the canvas rather than a given view, so whatever lies on top there
    // takes it. This is what shows whether the overlay blocks the board.
    void tapBoard() {
        f.game().press({100, 100});
        f.game().release({100, 100});
    }

    testing::GameFixture f;
    LPLevelCompleted* overlay = nullptr;
    std::vector<std::string> loads;
    int boardClicks = 0;
};

TEST_F(LevelCompletedTest, StartsHiddenAndLetsPressesThrough) {
    EXPECT_EQ(fader().alpha(), 0.0f);
    EXPECT_FALSE(fader().interactable());
    EXPECT_FALSE(fader().blocksInput());
    struct Case {
        const char* name;
        Vec3 rest;
        float dy;
    };
    // The hidden place is the resting place moved by half a canvas: "Completed" and "Next" wait
    // below, "Title" above. Next rests at y = -660, so it waits at -660 - 960 = -1620.
    for (const Case& c : {Case{"Completed", overlay->startCompleted(), -kHalf},
                          Case{"Next", overlay->startNext(), -kHalf},
                          Case{"Title", overlay->startTitle(), kHalf}}) {
        expectNear(part(c.name).localPosition(), c.rest + Vec3{0, c.dy, 0}, c.name);
    }
    EXPECT_NEAR(overlay->startNext().y, -660.0f, 0.01f);  // rest read from the scene data
    tapBoard();
    EXPECT_EQ(boardClicks, 1);

    overlay->Appear();
    f.game().frame();
    EXPECT_EQ(fader().alpha(), 1.0f);
    EXPECT_TRUE(fader().interactable());
    tapBoard();
    EXPECT_EQ(boardClicks, 1);  // the overlay now takes the presses
}

// The window is half the canvas size here. A shift taken from the window would be 480, while the
// expected one is still 960.
TEST(LevelCompletedHiddenPlaces, UseTheCanvasHeightNotTheWindows) {
    HeadlessOptions small;
    small.screenWidth = 540;
    small.screenHeight = 960;
    testing::GameFixture f(testing::SampleContent(), small);
    View& canvas = f.rt().createCanvas("GamePlayCanvas");
    LPLevelCompleted& overlay = BuildLevelCompleteOverlay(canvas);
    EXPECT_NEAR(overlay.endNext().y, overlay.startNext().y - kHalf, 0.01f);
    EXPECT_NEAR(overlay.endTitle().y, overlay.startTitle().y + kHalf, 0.01f);
    EXPECT_EQ(overlay.endCompleted().z, 0.0f);
    // The z of 40 in the argument has no effect: the result lies on the plane asked for, z = 90,
    // with x and y kept.
    const Vec3 onPlane = overlay.GetWorldPositionOnPlane({1.5f, -2.0f, 40.0f}, 90.0f);
    EXPECT_NEAR(onPlane.x, 1.5f, 1e-3f);
    EXPECT_NEAR(onPlane.y, -2.0f, 1e-3f);
    EXPECT_NEAR(onPlane.z, 90.0f, 1e-3f);
}

TEST_F(LevelCompletedTest, AppearTimeline) {
    // The sample game has four levels, three of them in the first chapter. With {0, 1} done before
    // and {0, 0} completed by `Appear`, the percentage goes to 2 / 4 while the ring goes to 2 / 3.
    settings().data.completedLevels.Add({0, 1});  // one level done before: 2 of 4 after this one
    View& next = part("Next");
    View& title = part("Title");
    View& diagram = part("Diagramma");
    const Vec3 hiddenNext = overlay->endNext();
    const Vec3 hiddenTitle = overlay->endTitle();

    overlay->Appear();
    expectNear(next.localPosition(), hiddenNext, "next at 0");
    EXPECT_EQ(next.localScale().x, 0.0f);
    EXPECT_EQ(diagram.localScale().x, 0.0f);

    f.game().run(0.3);  // the back curve first pulls away from the resting place
    EXPECT_LT(next.localPosition().y, hiddenNext.y);
    EXPECT_EQ(percent(), "0.00%");

    f.game().run(0.3);
    // 0.6 s is half of the 1.2 s move, hence the 0.5. Both curves are symmetric and give 0.5
    // there, so Next is halfway between -1620 and -660, at -1140, and at half its size.
    const float move = ease(Ease::easeInOutBack, 0.5f);
    const float grow = ease(Ease::easeInOutSine, 0.5f);
    expectNear(next.localPosition(), glm::mix(hiddenNext, overlay->startNext(), move), "next 0.6");
    expectNear(title.localPosition(), glm::mix(hiddenTitle, overlay->startTitle(), move),
               "title 0.6");
    EXPECT_NEAR(next.localScale().x, grow, 1e-3f);
    EXPECT_NEAR(diagram.localScale().x, 1.0f, 1e-4f);  // grown by 0.5 s
    EXPECT_NE(percent(), "0.00%");                     // counting from 0.5 s
    EXPECT_NE(percent(), "50.00%");

    // The count runs from 0.5 s to 1.0 s, so at 0.6 s text and ring must both be strictly between
    // their start and end values.
    EXPECT_GT(fill(), 0.0f);  // the chapter's ring fills with the count
    EXPECT_LT(fill(), 2.0f / 3.0f);

    f.game().run(0.4);  // 1.0 s: the count is done
    EXPECT_EQ(percent(), "50.00%");
    // The ring is the chapter's: 2 of its 3 levels, beside the game's 2 of 4.
    EXPECT_NEAR(fill(), 2.0f / 3.0f, 1e-5f);
    const std::string chapter = manager().chapters[0].chapterName;
    EXPECT_EQ(part("Diagramma").findChild("Chapter")->getComponent<Text>()->text(),
              chapter + "  \u00b7  2 / 3");

    f.game().run(0.2);  // 1.2 s: everything rests
    for (const char* name : {"Completed", "Next", "Title"}) {
        EXPECT_NEAR(part(name).localScale().x, 1.0f, 1e-4f) << name;
    }
    expectNear(next.localPosition(), overlay->startNext(), "next 1.2");
    expectNear(title.localPosition(), overlay->startTitle(), "title 1.2");
    expectNear(part("Completed").localPosition(), overlay->startCompleted(), "completed 1.2");
    // The indices {0, 0} are shown counted from one, as "1-1".
    EXPECT_EQ(part("Completed").getComponent<Text>()->text(), "Level 1-1\nCompleted");
}

TEST_F(LevelCompletedTest, AppearRecordsTheCompletionInTheSaveFile) {
    manager().selectedLevel = {0, 1};
    overlay->Appear();
    // The file is decoded afresh instead of looking at the settings in memory, which proves that
    // `Appear` itself wrote the save, before any frame has run.
    FileRead file = f.game().files().read(LPGameSettings::kFileName);
    ASSERT_TRUE(file.ok);
    DecodeResult saved = DecodeGameData(file.bytes);
    ASSERT_TRUE(saved.data) << saved.error;
    EXPECT_EQ(saved.data->playcount, 1);
    EXPECT_TRUE(saved.data->completedLevels.Contains({0, 1}));
    EXPECT_TRUE(saved.data->unlockedLevels.Contains({0, 2}));
    EXPECT_EQ(part("Completed").getComponent<Text>()->text(), "Level 1-2\nCompleted");

    // Spelled again right after: counted again, listed once, the ring regrows from nothing.
    f.game().run(1.5);
    // By now the count has ended at 1 of 4 levels. The second `Appear` completes the same level,
    // so the percentage must not move or start again from zero, although the play count rises to
    // 2.
    const std::string shown = percent();
    overlay->Appear();
    EXPECT_EQ(part("Diagramma").localScale().x, 0.0f);
    EXPECT_EQ(percent(), shown);
    EXPECT_EQ(settings().playcount(), 2);
    EXPECT_EQ(settings().data.completedLevels.Count(), 1u);
    f.game().run(1.0);
    EXPECT_EQ(percent(), shown);
    expectNear(part("Next").localPosition(), overlay->startNext(), "buttons stay put");
}

// Writing a value that is already set must not start the animation again. At 0.6 s a restart would
// throw Next from the middle of its way back to y = -1620.
TEST_F(LevelCompletedTest, WritingTheCurrentValueDoesNothing) {
    overlay->Appear();
    f.game().run(0.6);
    const Vec3 mid = part("Next").localPosition();
    overlay->setShowButtons(true);
    overlay->setEnable(true);
    // No frame runs between the two reads, so the positions can be compared exactly.
    EXPECT_EQ(part("Next").localPosition(), mid);  // no restart from the hidden place
    f.game().run(0.6);
    expectNear(part("Next").localPosition(), overlay->startNext(), "rest");
}

// An ad is due when the play count is a multiple of the setting: with 2, the completions 2, 4 and
// 6 offer one. With ads switched off none is offered, even at a setting of 1.
TEST_F(LevelCompletedTest, OffersAnAdOnEveryNthCompletion) {
    struct Case {
        int every;
        bool adsOn;
        std::vector<bool> offered;  // for play counts 1..6
    };
    const Case cases[] = {
        {2, true, {false, true, false, true, false, true}},
        {3, true, {false, false, true, false, false, true}},
        {0, true, {true, true, true, true, true, true}},  // 0 or below counts as 1
        {1, false, {false, false, false, false, false, false}},
    };
    ScriptedAdsSdk& sdk = f.game().ads();
    sdk.finishLoad(AdFormat::Interstitial);
    sdk.finishLoad(AdFormat::RewardedVideo);
    for (const Case& c : cases) {
        // `Appear` raises the count before it is tested, so starting from 0 makes the six rounds
        // the play counts 1 to 6.
        settings().setPlaycount(0);
        settings().setAds(c.adsOn);
        settings().showAdsOnEveryLevelCompl = c.every;
        std::vector<bool> offered;
        for (int i = 0; i < 6; ++i) {
            // Earlier calls are dropped so that a "show" found below can only come from this
            // completion.
            sdk.clearCalls();
            overlay->Appear();
            f.game().frame();
            bool shown = false;
            for (const std::string& call : sdk.calls()) {
                shown = shown || call.ends_with(" show");
            }
            offered.push_back(shown);
            // `closeAd` tells whether an ad was open. Only then is a new video loaded, so that the
            // next due round finds one ready again.
            if (sdk.closeAd()) {
                f.game().frame();
                sdk.finishLoad(AdFormat::RewardedVideo);  // reloaded after the close
            }
        }
        EXPECT_EQ(offered, c.offered) << "every " << c.every << ", ads " << c.adsOn;
    }
}

// The cases are a next level in the same chapter, the step over a chapter's end, and a name
// without a registered scene. In the last one nothing loads, yet the selected level still moves
// on.
TEST(LevelCompletedNext, LeadsOnOneSecondAfterTheFirstPress) {
    struct Case {
        LPSelectedLevel from;
        LPSelectedLevel to;
        const char* scene;  // null: no scene of that name, so the overlay stays
    };
    const Case cases[] = {
        {{0, 0}, {0, 1}, "GamePlay"}, {{0, 2}, {1, 0}, "Menu"}, {{0, 0}, {0, 1}, nullptr}};
    for (const Case& c : cases) {
        testing::GameFixture g;
        std::vector<std::string> seen;
        if (c.scene) {
            g.rt().registerScene("GamePlay", [&](Runtime&) { seen.push_back("GamePlay"); });
            g.rt().registerScene("Menu", [&](Runtime&) { seen.push_back("Menu"); });
        }
        LPLevelCompleted& o = BuildLevelCompleteOverlay(g.rt().createCanvas("GamePlayCanvas"));
        g.game().frame();
        LPGameManager::instance->selectedLevel = c.from;
        // For {0, 2} this adds levels 0 and 1, so the completion below finishes the chapter. For
        // {0, 0} it adds nothing.
        for (int l = 0; l < c.from.level; ++l)  // the chapter played in turn up to here
            LPGameSettings::instance->data.completedLevels.Add({c.from.chapter, l});
        o.Appear();
        g.game().run(1.3);
        // The overlay goes with its scene once the next one loads: read what it holds first.
        LPChapterCelebration* celebration =
            LPChapterCelebration::IsChapterEnd(c.from) ? o.celebration : nullptr;

        View& next = *o.view().findChild("Next");
        g.game().tap(next);
        g.game().run(0.3);
        // The second press comes 0.3 s after the first. The checks at 0.8 s and 1.1 s after the
        // first press prove that it does not restart the wait, which would then end only at 1.3 s.
        g.game().tap(next);  // still on screen and taking input: ignored
        g.game().run(0.5);
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(LPGameManager::instance->selectedLevel, c.from);
        g.game().run(0.3);
        if (celebration) {
            // A chapter's end is celebrated first, on the overlay, before anything loads.
            EXPECT_TRUE(celebration->showing());
            EXPECT_TRUE(seen.empty());
            g.game().run(celebration->seconds);
            EXPECT_TRUE(seen.empty()) << "the fade plays before the scene changes";
            g.game().run(celebration->fadeSeconds + 0.02);
        }
        const std::vector<std::string> want =
            c.scene ? std::vector<std::string>{c.scene} : std::vector<std::string>{};
        EXPECT_EQ(seen, want);
        EXPECT_EQ(LPGameManager::instance->selectedLevel, c.to);
        // Two more seconds would bring out a late effect of the ignored press: a second load, or a
        // level skipped.
        g.game().run(2.0);
        EXPECT_EQ(seen, want);
        EXPECT_EQ(LPGameManager::instance->selectedLevel, c.to) << "one level per completion";
    }
}

TEST_F(LevelCompletedTest, DisappearSendsThePartsAwayAndNeverCountsDown) {
    overlay->Appear();
    f.game().run(1.5);
    const std::string shown = percent();
    const float filled = fill();
    int called = 0;
    overlay->Disappear([&] { ++called; });
    // Percentage and ring are compared at each tenth of a second up to 0.6 s, because a count
    // running backwards would show only while the parts are leaving.
    for (int i = 0; i < 6; ++i) {
        f.game().run(0.1);
        EXPECT_EQ(percent(), shown) << "leaving must not look like progress lost";
        EXPECT_EQ(fill(), filled);
    }
    // The diagram leaves last: it starts to shrink at 0.5 s and takes half a second, so at 0.6 s
    // it is 0.1 / 0.5 = 0.2 of the way and its scale is about 0.90.
    EXPECT_NEAR(part("Diagramma").localScale().x, 1.0f - ease(Ease::easeInOutSine, 0.2f), 1e-3f);
    EXPECT_EQ(called, 0);
    // This brings the time to 1.05 s, just past the callback at 1 s. The parts still need until
    // 1.2 s, so their final places are checked only after another 0.2 s.
    f.game().run(0.45);
    EXPECT_EQ(called, 1);
    f.game().run(0.2);
    expectNear(part("Title").localPosition(), overlay->endTitle(), "title away");
    EXPECT_EQ(part("Next").localScale().x, 0.0f);
    EXPECT_EQ(fader().alpha(), 1.0f);  // the fader stays as it was
}

// Text, stored value and ring must agree for each input. Values outside 0 to 1 are pulled to the
// nearer end, so 1.5 is stored as 1 and -0.2 as 0.
TEST(LPDiagrammaValue, ShowsTwoDecimalsAndClamps) {
    testing::GameFixture f;
    LPLevelCompleted& o = BuildLevelCompleteOverlay(f.rt().createCanvas("GamePlayCanvas"));
    View& view = *o.view().findChild("Diagramma");
    LPDiagramma& d = *view.getComponent<LPDiagramma>();
    struct Case {
        float v;
        const char* label;
        float stored;
    };
    for (const Case& c : {Case{0.375f, "37.50%", 0.375f}, Case{0.0f, "0.00%", 0.0f},
                          Case{1.0f, "100.00%", 1.0f}, Case{0.33333f, "33.33%", 0.33333f},
                          Case{1.5f, "100.00%", 1.0f}, Case{-0.2f, "0.00%", 0.0f}}) {
        d.setValue(c.v);
        EXPECT_EQ(d.label->text(), c.label) << c.v;
        EXPECT_FLOAT_EQ(d.value(), c.stored) << c.v;
        EXPECT_FLOAT_EQ(d.progress->fillAmount(), c.stored) << c.v;
    }
}

// A chapter's reward: paid with the completion that finishes the chapter, in the saved coins
// at once, shown on the celebration's card and counted on the counter when its coin lands;
// a replay, any other level, or the last level reached out of turn (a fresh save started
// there) pays nothing.
TEST(ChapterReward, PaidOnceWhenTheChapterIsFinishedAndFlownToTheCounter) {
    testing::GameFixture g;
    std::vector<std::string> loads;
    g.rt().registerScene("Menu", [&](Runtime&) { loads.push_back("Menu"); });
    g.rt().registerScene("GamePlay", [&](Runtime&) { loads.push_back("GamePlay"); });
    View& canvas = g.rt().createCanvas("GamePlayCanvas");
    LPLevelCompleted& o = BuildLevelCompleteOverlay(canvas, 70);
    View& counter = canvas.createChild("Coins Label");
    Text& shown = counter.addComponent<Text>();
    auto& label = counter.addComponent<LPCoinLabel>();
    g.game().frame();
    LPGameSettings& settings = *LPGameSettings::instance;
    // Returns -1 when the save cannot be decoded, which no expected balance equals, so a broken
    // save fails the comparison.
    auto savedCoins = [&] {
        DecodeResult saved = DecodeGameData(g.game().files().read(LPGameSettings::kFileName).bytes);
        return saved.data ? saved.data->coins : -1;
    };
    const int before = settings.coins();

    struct Case {
        LPSelectedLevel level;
        int pays;
    };
    // The sample's first chapter has three levels. Its last one first, as a start there does;
    // the other two after it, the second finishing the chapter; then replays.
    const LPSelectedLevel payer{0, 1};
    // The order matters. {0, 2} comes with two levels still open, {0, 0} leaves one open, and {0,
    // 1} closes the chapter and pays 70. After that no level of the chapter is new, so the last
    // two pay nothing.
    for (const Case& c :
         {Case{{0, 2}, 0}, Case{{0, 0}, 0}, Case{payer, 70}, Case{{0, 2}, 0}, Case{payer, 0}}) {
        SCOPED_TRACE(std::to_string(c.level.level + 1) + " pays " + std::to_string(c.pays));
        // Only the paying completion uses `o`, because that overlay is shown afterwards and must
        // still hold the 70 it paid. The others get an overlay of their own so that they cannot
        // overwrite it.
        LPLevelCompleted& overlay =
            c.level == payer && c.pays ? o : BuildLevelCompleteOverlay(canvas, 70);
        LPGameManager::instance->selectedLevel = c.level;
        const int had = settings.coins();
        overlay.RecordCompletion();  // the moment the last word is found
        EXPECT_EQ(overlay.rewardPaid(), c.pays);
        EXPECT_EQ(settings.coins(), had + c.pays);
        EXPECT_EQ(savedCoins(), had + c.pays) << "in the save before anything is shown";
    }
    EXPECT_EQ(settings.coins(), before + 70);
    // Purse and counter differ on purpose here: the purse already holds the 70, while the counter
    // waits for the coin to land.
    EXPECT_EQ(shown.text(), CoinText(before)) << "the reward is still on its way";

    LPGameManager::instance->selectedLevel = payer;
    // The completion was recorded in the loop, so `Appear` must not pay for it again; the balance
    // checked after the landing would show it.
    o.Appear();
    g.game().run(1.3);
    g.game().tap(*o.view().findChild("Next"));
    g.game().run(1.1);
    ASSERT_TRUE(o.celebration->showing());
    EXPECT_EQ(o.celebration->reward->text(), "+70");
    EXPECT_TRUE(o.celebration->coin->activeInHierarchy());
    // One second beyond the coin's delay gives it time to reach the counter, so nothing is in
    // flight any more.
    g.game().run(o.celebration->coinDelay + 1.0);
    EXPECT_EQ(label.inFlight(), 0);
    EXPECT_EQ(shown.text(), CoinText(before + 70));
    EXPECT_EQ(settings.coins(), before + 70) << "landing adds nothing more";
    g.game().run(o.celebration->seconds + o.celebration->fadeSeconds);
    EXPECT_EQ(loads, std::vector<std::string>{"Menu"}) << "not on to a level already done";
}

// The whole road with the desktop ad layer: the ad covers the overlay, pays, and hands the
// screen back as it was.
TEST(LevelCompletedWithLocalAds, RewardedVideoCoversTheOverlayAndPays) {
    LocalAdsSdk sdk(LocalAdsOptionsFrom(testing::SampleContent()->config.ads));
    HeadlessRuntime game;  // after the SDK: the ad manager lets go of it as the runtime ends
    sdk.attach(game.runtime());
    // The SDK has to be in the services before `BuildManagers` runs, so that the managers find it
    // when they are built.
    game.runtime().services().ads = &sdk;
    auto content = testing::SampleContent();
    game.runtime().beginBatch();
    BuildManagers(game.runtime(), *content);
    game.runtime().endBatch();
    std::vector<std::string> seen;
    game.runtime().registerScene("GamePlay", [&](Runtime&) { seen.push_back("GamePlay"); });
    LPLevelCompleted& o = BuildLevelCompleteOverlay(game.runtime().createCanvas("GamePlayCanvas"));
    // With a setting of 1 the very first completion is due for an ad, and the wait below lets one
    // finish loading before it is needed.
    LPGameSettings::instance->showAdsOnEveryLevelCompl = 1;
    game.run(content->config.ads.loadDelaySeconds + 0.1);

    const int coins = LPGameSettings::instance->coins();
    o.Appear();
    game.frame();
    ASSERT_TRUE(sdk.showing());
    // The entrance plays to its end under the ad, so the press that follows aims at a button
    // already in its place.
    game.run(1.3);
    View& next = *o.view().findChild("Next");
    game.tap(next);  // under the ad: never reaches the button
    game.run(content->config.ads.rewardedSeconds);
    // The reward for the watched video is 20 coins, paid while the overlay still waits underneath.
    EXPECT_EQ(LPGameSettings::instance->coins(), coins + 20);
    EXPECT_TRUE(seen.empty());

    game.run(1.0);  // a paid video leaves the screen by itself
    EXPECT_FALSE(sdk.showing());
    expectNear(next.localPosition(), o.startNext(), "overlay as it was");
    // The same press that was swallowed under the ad now works, and the usual one-second wait
    // leads to the next level.
    game.tap(next);
    game.run(1.1);
    EXPECT_EQ(seen, std::vector<std::string>{"GamePlay"});
}

}  // namespace
}  // namespace lp
