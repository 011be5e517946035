// What the player sees when the game answers: a rejected word and a refused hint, the hand
// that teaches the first word, and the celebration at a chapter's end. Played on the real
// gameplay scene through the wheel and the buttons.

#include <gtest/gtest.h>

#include <algorithm>

#include "gameplay/gameplay_rig.h"
#include "gameplay/tutorial_hand.h"
#include "platform/drawing.h"
#include "platform/frame_loop.h"
#include "screens/chapter_celebration.h"
#include "widgets/cues.h"

namespace lp {
namespace {

using testing::GamePlayRig;

Text& echo(GamePlayRig& g) {
    return *g.named("Rejected").getComponent<Text>();
}

TEST(Feedback, AWrongWordLingersTintedAndShakingWhileARightOneDoesNot) {
    GamePlayRig g;
    g.open();
    g.game().run(1.1);
    LPWordCue& cue = *g.play().wordCue;
    View& rejected = g.named("Rejected");
    const Vec3 rest = rejected.localPosition();

    g.spell("TAE");
    EXPECT_EQ(g.label(), "") << "the label is free for the next word at once";
    EXPECT_EQ(g.count("wrong_1"), 1) << "the sound stays as it was";
    ASSERT_TRUE(cue.showing());
    EXPECT_EQ(echo(g).text(), "TAE");
    EXPECT_EQ(echo(g).color().withAlpha(1), cue.tint.withAlpha(1));
    g.game().run(0.05);
    EXPECT_GT(std::abs(rejected.localPosition().x - rest.x), 5.0f) << "it shakes";
    g.game().run(0.5);
    EXPECT_FALSE(cue.showing());
    EXPECT_EQ(echo(g).text(), "");
    EXPECT_EQ(rejected.localPosition(), rest);

    // A word of the level, and a word found before, leave the cue alone.
    g.spell("ANT");
    EXPECT_FALSE(cue.showing());
    g.game().run(0.6);
    g.spell("ANT");
    EXPECT_FALSE(cue.showing());
    EXPECT_EQ(echo(g).text(), "");

    // A new word started during the cue sweeps the old one away.
    g.spell("TAE");
    ASSERT_TRUE(cue.showing());
    g.game().press(g.game().canvasCenter(g.buttonsFor("E").front()->view()));
    EXPECT_FALSE(cue.showing());
    EXPECT_EQ(echo(g).text(), "");
    EXPECT_EQ(g.label(), "E");
}

TEST(Feedback, AHintTooDearShakesTheCoinCounterWithoutATap) {
    GamePlayRig g;
    g.game().ads().autoAnswer(AdFormat::RewardedVideo, "No fill");  // no video to offer
    g.open();
    g.game().run(1.1);
    LPCoinCue& cue = *g.play().coinCue;
    View& counter = g.named("Coins Label");
    Image& plate = *counter.getComponent<Image>();
    const Color plateColor = plate.color();
    const Vec3 rest = counter.localPosition();

    g.settings().setCoins(g.settings().hintPrice - 1);
    g.game().audio().clearCalls();
    g.game().tap(g.named("Hint"));
    EXPECT_TRUE(cue.showing());
    EXPECT_EQ(g.count("tap"), 0);
    EXPECT_EQ(g.count("hint"), 0);
    EXPECT_EQ(g.settings().coins(), g.settings().hintPrice - 1);
    EXPECT_EQ(g.openTiles(), 0);
    g.game().run(0.1);
    EXPECT_NE(plate.color(), plateColor) << "the plate flashes";
    EXPECT_NE(counter.localPosition(), rest) << "the counter shakes";
    // Asked again while it still shakes: it starts over from the plate's own colour.
    g.game().tap(g.named("Hint"));
    g.game().run(0.5);
    EXPECT_FALSE(cue.showing());
    EXPECT_EQ(plate.color(), plateColor);
    EXPECT_EQ(counter.localPosition(), rest);

    // Exactly the price: bought, with the tap, and no refusal.
    g.settings().setCoins(g.settings().hintPrice);
    g.game().audio().clearCalls();
    g.game().tap(g.named("Hint"));
    EXPECT_FALSE(cue.showing());
    EXPECT_EQ(g.count("tap"), 1);
    EXPECT_EQ(g.count("hint"), 1);
    EXPECT_EQ(g.settings().coins(), 0);
}

LPTutorialHand* hand(GamePlayRig& g) {
    View* v = g.rt().find("TutorialHand");
    return v ? v->getComponent<LPTutorialHand>() : nullptr;
}

TEST(Feedback, TheHandTeachesTheFirstLevelUntilTheFirstWord) {
    GamePlayRig g;
    g.open();
    ASSERT_NE(hand(g), nullptr);
    EXPECT_FALSE(hand(g)->showing()) << "not during the entrance";
    g.game().run(1.1);
    g.game().run(0.4);
    LPTutorialHand& h = *hand(g);
    ASSERT_TRUE(h.showing());
    // It spells the level's shortest word, on the wheel's own buttons.
    std::string spelled;
    for (LPLetterCircle* l : h.path()) spelled += l->letter();
    EXPECT_EQ(spelled, "ANT");
    // Over one round the fingertip (the view's position: its pivot) passes over every
    // letter of the word, in order.
    View& screen = g.named("GamePlay");
    auto onScreen = [&](const View& v) {
        const glm::vec4 p = glm::inverse(screen.worldMatrix()) * glm::vec4(v.worldPosition(), 1);
        return Vec2(p.x, p.y);
    };
    // From the start of a round: after its rest, as it shows again.
    while (h.showing()) g.game().frame();
    while (!h.showing()) g.game().frame();
    std::vector<float> closest(h.path().size(), 1e9f);
    std::vector<double> first(h.path().size(), -1);
    const double begin = g.game().time();
    while (g.game().time() < begin + h.period() - 0.1) {
        if (h.showing()) {
            for (std::size_t i = 0; i < h.path().size(); ++i) {
                const float d =
                    glm::distance(Vec2(h.view().localPosition()), onScreen(h.path()[i]->view()));
                closest[i] = std::min(closest[i], d);
                if (d < 2.0f && first[i] < 0) first[i] = g.game().time();
            }
        }
        g.game().frame();
    }
    for (std::size_t i = 0; i < closest.size(); ++i) {
        EXPECT_LT(closest[i], 2.0f) << "letter " << i;
        if (i > 0) {
            EXPECT_GT(first[i], first[i - 1]) << "letter " << i;
        }
    }
    auto showsWithinARound = [&] {
        bool seen = false;
        const double until = g.game().time() + hand(g)->period();
        while (g.game().time() < until && hand(g)) {
            g.game().frame();
            seen = seen || hand(g)->showing();
        }
        return seen;
    };
    EXPECT_TRUE(showsWithinARound()) << "it comes round again";

    // The player's own drag sends it away (it waits while a finger is down); a wrong word
    // brings it back.
    const std::vector<LPLetterCircle*> ne = g.buttonsFor("NE");
    g.game().press(g.game().canvasCenter(ne[0]->view()));
    g.game().move(g.game().canvasCenter(ne[1]->view()));
    g.game().run(h.period());
    EXPECT_FALSE(hand(g)->showing());
    g.game().release(g.game().canvasCenter(ne[1]->view()));
    EXPECT_TRUE(showsWithinARound());

    // A swipe that starts between the letters picks none, but it is the player trying too.
    while (!hand(g)->showing()) g.game().frame();
    g.game().press(g.game().canvasCenter(g.named("BoardImage")));
    g.game().run(0.1);
    EXPECT_FALSE(hand(g)->showing());
    g.game().release(g.game().canvasCenter(g.named("BoardImage")));
    EXPECT_TRUE(showsWithinARound());

    // The first word found: gone for good (it was hidden from the first letter on).
    g.spell("ANT");
    g.game().run(0.3);
    EXPECT_EQ(hand(g), nullptr);
    g.game().run(3.0);
    EXPECT_EQ(hand(g), nullptr);
}

// The wheel replaces its buttons (a level loaded onto it again) while the hand is mid-gesture:
// the hand's next timed step must not touch the old buttons, which are gone by then, but
// teach on the new ones.
TEST(Feedback, TheHandFollowsAWheelWhoseButtonsWereReplacedMidGesture) {
    GamePlayRig g;
    g.open();
    g.game().run(1.5);
    LPTutorialHand* h = hand(g);
    ASSERT_NE(h, nullptr);
    while (!h->showing()) g.game().frame();
    ASSERT_EQ(h->path().size(), 3u);
    g.board().LoadLevel(g.play().level(), g.play().chapterTheme());
    g.game().run(h->period());  // the old buttons are destroyed at the end of the first frame

    ASSERT_EQ(hand(g), h);
    std::string spelled;
    for (LPLetterCircle* l : h->path()) {
        spelled += l->letter();
        EXPECT_NE(std::find(g.board().letters().begin(), g.board().letters().end(), l),
                  g.board().letters().end());
    }
    EXPECT_EQ(spelled, "ANT");
    bool seen = false;
    for (const double until = g.game().time() + h->period(); g.game().time() < until;) {
        g.game().frame();
        seen = seen || h->showing();
    }
    EXPECT_TRUE(seen);
}

// While the hand shows, the real frame loop draws as often as the hand moves, not at the
// display's rate, and not at all through its rest.
TEST(Feedback, TheHandDrawsOnlyAsOftenAsItMoves) {
    struct Host final : LoopHost {
        double t = 10.0;
        int draws = 0;
        double now() override { return t; }
        void waitForEvent(double seconds) override { t += seconds; }
        void sleep(double seconds) override { t += seconds; }
        bool pumpEvents() override { return true; }
        void draw() override { ++draws; }
    };
    GamePlayRig g;
    g.open();
    g.game().run(1.5);  // the entrance is over; the hand is at work
    LPTutorialHand& h = *hand(g);
    const double seconds = 3.0 * h.period();
    Host host;
    FrameLoopOptions options;
    options.maxSeconds = seconds;
    const LoopStats stats = runFrameLoop(g.rt(), host, options);
    const double moving = seconds * (1.0 - h.restSeconds / h.period());
    EXPECT_LE(stats.draws, static_cast<long>(moving * h.framesPerSecond * 1.1) + 5);
    EXPECT_GE(stats.draws, static_cast<long>(moving * h.framesPerSecond * 0.8));
    EXPECT_LT(stats.draws, static_cast<long>(seconds * 60.0 * 0.6)) << "not at 60 per second";
    EXPECT_GT(stats.sleeps, 0);

    // Under the settings it waits unseen, and the loop all but sleeps.
    g.game().tap(g.named("SettingsButton"));
    g.game().run(1.0);
    EXPECT_FALSE(h.showing());
    Host again;
    options.maxSeconds = 2.0;
    EXPECT_LE(runFrameLoop(g.rt(), again, options).draws, 3);
}

TEST(Feedback, NoHandOnAnyOtherLevelNorOnTheFirstOnceCompleted) {
    {
        GamePlayRig g;
        g.start->pending = true;
        g.start->level = LPSelectedLevel{0, 1};
        g.open();
        g.game().run(2.0);
        EXPECT_EQ(hand(g), nullptr);
    }
    {
        GamePlayRig g;
        g.open();
        LPGameManager::instance->selectedLevel = {0, 0};
        g.settings().AddCompletedLevel();
        g.open();
        g.game().run(2.0);
        EXPECT_EQ(hand(g), nullptr);
    }
}

// Solves the level being played and runs on to its level-complete screen.
void finish(GamePlayRig& g) {
    g.game().run(1.1);
    g.solve();
    g.game().run(5.0);
}

int confetti(GamePlayRig& g) {
    int n = 0;
    View* panel = g.named("ChapterComplete").findChild("Burst");
    for (std::size_t i = 0; panel && i < panel->childCount(); ++i)
        n += panel->child(i)->getComponent<ParticleBurst>() ? 1 : 0;
    return n;
}

TEST(Feedback, AChaptersLastLevelIsCelebratedBeforeTheMenuAndNoOtherIs) {
    GamePlayRig g;
    g.start->pending = true;
    g.start->level = LPSelectedLevel{0, 1};
    g.open();
    g.settings().data.completedLevels.Add({0, 0});  // the chapter played in turn

    // Not the last level: straight on to the next one, as before.
    finish(g);
    g.game().tap(g.named("Next"));
    g.game().run(0.9);
    EXPECT_FALSE(g.named("ChapterComplete").getComponent<LPChapterCelebration>()->showing());
    g.game().run(0.2);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 2}));
    EXPECT_FALSE(g.named("ChapterComplete").getComponent<LPChapterCelebration>()->showing());
    EXPECT_EQ(confetti(g), 0);

    // The chapter's last level.
    g.game().frame();
    auto& last = *g.named("ChapterComplete").getComponent<LPChapterCelebration>();
    auto& lastFader = *g.named("ChapterComplete").getComponent<GroupFader>();
    finish(g);
    const int plays = g.settings().playcount();
    g.game().tap(g.named("Next"));
    g.game().run(1.0);  // the level-complete screen leaves
    ASSERT_TRUE(last.showing());
    g.game().run(0.4);
    EXPECT_EQ(lastFader.alpha(), 1.0f);
    EXPECT_EQ(g.named("ChapterComplete").findPath("Panel/Name")->getComponent<Text>()->text(),
              g.content().chapters[0].chapterName);
    EXPECT_EQ(g.named("ChapterComplete").findPath("Panel/Caption")->getComponent<Text>()->text(),
              "Chapter complete");
    EXPECT_EQ(confetti(g), 3);
    EXPECT_EQ(g.menuLoads, 0) << "the game waits for the celebration";
    EXPECT_EQ(g.settings().playcount(), plays) << "it records nothing";
    g.game().run(last.seconds);
    EXPECT_EQ(g.menuLoads, 1);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{1, 0}));
}

// A fresh save started at a chapter's last level (--level, ?level=): the chapter is not
// played, so it is neither celebrated nor paid for; the game goes on to the next chapter.
TEST(Feedback, AChapterStartedAtItsLastLevelIsNeitherCelebratedNorPaid) {
    GamePlayRig g;
    g.start->pending = true;
    g.start->level = LPSelectedLevel{0, 2};
    g.open();
    finish(g);
    const int coins = g.settings().coins();
    EXPECT_EQ(g.named("LevelCompleted").getComponent<LPLevelCompleted>()->rewardPaid(), 0);
    g.game().tap(g.named("Next"));
    g.game().run(1.2);
    EXPECT_EQ(g.menuLoads, 1) << "straight on, with no celebration to wait for";
    EXPECT_EQ(g.settings().coins(), coins);
    EXPECT_EQ(g.saved().coins, coins);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{1, 0}));
}

}  // namespace
}  // namespace lp
