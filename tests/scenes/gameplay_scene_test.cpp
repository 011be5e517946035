// The whole gameplay scene, played through the wheel with synthetic gestures: from the
// entrance to the next level, with the save file, the coins and the ads checked on the way.

#include "scenes/gameplay_scene.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "gameplay/gameplay_action.h"
#include "gameplay/gameplay_rig.h"
#include "platform/camera.h"
#include "screens/chapter_celebration.h"
#include "screens/popups.h"
#include "support/scratch_dir.h"
#include "wheel/line_drawer.h"

namespace lp {
namespace {

using testing::GamePlayRig;

std::vector<std::string> adShows(HeadlessRuntime& game) {
    std::vector<std::string> out;
    for (const std::string& call : game.ads().calls())
        if (call.ends_with(" show") && !call.starts_with("banner")) out.push_back(call);
    return out;
}

TEST(GamePlayScene, StartsWithInputOffAndEveryPartInItsStartingState) {
    GamePlayRig g;
    g.open();
    LPGamePlay& play = g.play();
    EXPECT_FALSE(play.enable());
    auto* screenFader = g.named("GamePlay").getComponent<GroupFader>();
    EXPECT_FALSE(screenFader->interactable());
    EXPECT_FALSE(screenFader->blocksInput());
    auto* wheelFader = g.board().view().getComponent<GroupFader>();
    EXPECT_FALSE(wheelFader->interactable());
    EXPECT_EQ(g.named("Coins Label").getComponent<Text>()->text(), "<sprite=0>100");
    EXPECT_EQ(g.named("Hint").findChild("Price")->getComponent<Text>()->text(), "<sprite=0>25");
    EXPECT_EQ(g.label(), "");
    EXPECT_EQ(g.clips().front(), "swipe");
    // The level was loaded after the board and its line drawer were ready.
    EXPECT_EQ(g.board().letters().size(), 5u);  // A N T E E
    EXPECT_EQ(g.tiles(), 6);
    EXPECT_EQ(g.rt().camera().clearColor(), g.content().chapters[0].chapterTheme.backgroundColor);
    EXPECT_EQ(g.play().level().words.size(), 2u);
    // The level played is the content's own record, not a copy of it.
    EXPECT_EQ(&g.play().level(), &g.content().chapters[0].levels[0]);

    // Presses during the entrance reach nothing.
    g.game().run(0.5);
    g.spell("ANT");
    EXPECT_EQ(g.count("letter"), 0);
    EXPECT_EQ(g.openTiles(), 0);
    g.game().run(0.6);
    EXPECT_TRUE(play.enable());
    EXPECT_TRUE(screenFader->interactable());
    EXPECT_TRUE(wheelFader->blocksInput());
}

TEST(GamePlayScene, AWholeLevelFromTheFirstLetterToTheNextLevel) {
    GamePlayRig g;
    g.open();
    g.game().run(1.1);
    ASSERT_TRUE(g.play().enable());
    HeadlessRuntime& game = g.game();

    // A wrong word: the low buzz, nothing opens.
    game.audio().clearCalls();
    g.spell("TAE");
    EXPECT_EQ(g.label(), "");
    EXPECT_EQ(g.count("wrong_1"), 1);
    EXPECT_EQ(g.count("letter"), 3);
    EXPECT_EQ(g.openTiles(), 0);

    // A word of the level.
    g.spell("ANT");
    EXPECT_EQ(g.count("correct"), 1);
    game.run(0.6);
    EXPECT_EQ(g.openTiles(), 3);

    // The same word again: the crossword shakes it, nothing more opens, no coin moves.
    g.spell("ANT");
    EXPECT_EQ(g.count("wrong_2"), 1);
    EXPECT_EQ(g.count("wrong_1"), 1);
    game.run(0.5);
    EXPECT_EQ(g.openTiles(), 3);
    EXPECT_EQ(g.settings().coins(), 100);

    // A hint, paid the moment its tile opens.
    game.tap(g.named("Hint"));
    EXPECT_EQ(g.settings().coins(), 75);
    EXPECT_EQ(g.saved().coins, 75);
    EXPECT_EQ(g.named("Coins Label").getComponent<Text>()->text(), "<sprite=0>75");
    EXPECT_EQ(g.openTiles(), 4);
    EXPECT_EQ(g.count("hint"), 1);

    // A shuffle: the same places, dealt anew.
    std::set<std::pair<int, int>> before, after;
    std::vector<Vec3> order;
    for (LPLetterCircle* l : g.board().letters()) {
        const Vec3 p = l->view().localPosition();
        before.insert({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
        order.push_back(p);
    }
    game.tap(g.named("Shuffle"));
    EXPECT_EQ(g.count("shuffle"), 1);
    game.run(0.6);
    bool moved = false;
    for (std::size_t i = 0; i < g.board().letters().size(); ++i) {
        const Vec3 p = g.board().letters()[i]->view().localPosition();
        after.insert({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
        moved = moved || glm::length(p - order[i]) > 1.0f;
    }
    EXPECT_EQ(before, after);
    EXPECT_TRUE(moved);

    // The last word, on the shuffled wheel: its coin flies to the counter and lands.
    g.spell("TEEN");
    EXPECT_EQ(g.count("correct"), 2);
    EXPECT_FALSE(g.named("LevelCompleted").getComponent<GroupFader>()->interactable());
    game.run(1.3);  // 4 letters: the completion step comes 1.4 s after the word
    EXPECT_EQ(g.settings().coins(), 76);
    EXPECT_EQ(g.openTiles(), 6);
    EXPECT_TRUE(g.play().enable());
    game.run(0.2);
    EXPECT_FALSE(g.play().enable());         // the exit has begun
    EXPECT_EQ(g.settings().playcount(), 1);  // recorded with the last word, once
    auto* overlayFader = g.named("LevelCompleted").getComponent<GroupFader>();
    EXPECT_EQ(overlayFader->alpha(), 0.0f);
    game.run(1.0);  // the exit's 1 s: the overlay takes over
    EXPECT_EQ(overlayFader->alpha(), 1.0f);
    EXPECT_TRUE(overlayFader->interactable());
    EXPECT_EQ(g.named("Completed").getComponent<Text>()->text(), "Level 1-1\nCompleted");

    const GameData saved = g.saved();
    EXPECT_EQ(saved.playcount, 1);
    EXPECT_EQ(saved.coins, 76);
    EXPECT_TRUE(saved.completedLevels.Contains({0, 0}));
    EXPECT_TRUE(saved.unlockedLevels.Contains({0, 1}));
    EXPECT_TRUE(adShows(game).empty()) << "the first completion shows no ad";

    // The overlay's timeline settles; the next button leads to the next level.
    game.run(1.3);
    game.tap(g.named("Next"));
    game.run(0.9);
    EXPECT_EQ(g.rt().sceneName(), "GamePlay");
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 0}));
    game.run(0.2);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 1}));
    game.frame();
    EXPECT_EQ(Utf8(g.play().level().words.front().word), "ДОМА");
    EXPECT_FALSE(g.play().enable());
    EXPECT_EQ(g.label(), "");
}

TEST(GamePlayScene, AdsOnEverySecondCompletionAndTheMenuAtTheChapterEnd) {
    GamePlayRig g;
    g.open();
    HeadlessRuntime& game = g.game();
    std::vector<std::size_t> shownAfter;
    for (int level = 0; level < 3; ++level) {
        game.run(1.1);
        ASSERT_TRUE(g.play().enable()) << "level " << level + 1;
        g.solve();
        game.run(5.0);  // completion, exit, overlay
        shownAfter.push_back(adShows(game).size());
        // The chapter's last level is celebrated before the menu.
        const auto* celebration = g.named("ChapterComplete").getComponent<LPChapterCelebration>();
        const float party = level < 2 ? 0.0f : celebration->seconds + celebration->fadeSeconds;
        game.tap(g.named("Next"));
        game.run(1.1 + party);
        if (level < 2) game.frame();
    }
    // Completions 1, 2, 3: an ad after the second only (every 2 completions).
    EXPECT_EQ(shownAfter, (std::vector<std::size_t>{0, 1, 1}));
    // The sample chapter has three levels: the third leads to the menu.
    EXPECT_EQ(g.menuLoads, 1);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{1, 0}));
    const GameData saved = g.saved();
    EXPECT_EQ(saved.playcount, 3);
    for (LPSelectedLevel l : {LPSelectedLevel{0, 0}, {0, 1}, {0, 2}})
        EXPECT_TRUE(saved.completedLevels.Contains(l)) << l.chapter << "-" << l.level;
    EXPECT_TRUE(saved.unlockedLevels.Contains({1, 0}));
}

TEST(GamePlayScene, TheFirstLoadStartsAtTheGivenOrTheFirstOpenLevel) {
    {
        GamePlayRig g;
        g.start->pending = true;
        g.start->level = LPSelectedLevel{1, 0};
        g.open();
        EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{1, 0}));
        EXPECT_EQ(g.rt().camera().clearColor(),
                  g.content().chapters[1].chapterTheme.backgroundColor);
    }
    {
        // A save with the first two levels done: the game picks up at the third.
        GamePlayRig g;
        g.open();
        LPGameSettings& s = g.settings();
        for (LPSelectedLevel l : {LPSelectedLevel{0, 0}, {0, 1}}) {
            LPGameManager::instance->selectedLevel = l;
            s.AddCompletedLevel();
        }
        EXPECT_EQ(FirstOpenLevel(*LPGameManager::instance, s), (LPSelectedLevel{0, 2}));
        LPGameManager::instance->selectedLevel = {0, 0};
        g.start->pending = true;
        g.open();
        EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 2}));
        EXPECT_FALSE(g.start->pending);
        // Later loads keep the sequence's selection.
        LPGameManager::instance->selectedLevel = {0, 1};
        g.open();
        EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 1}));
    }
}

TEST(GamePlayScene, AGestureHeldAcrossTheCompletionEndsSilently) {
    GamePlayRig g;
    g.open();
    g.game().run(1.1);
    HeadlessRuntime& game = g.game();
    g.spell("ANT");
    game.run(0.5);
    g.spell("TEEN");
    // The level is complete; a new gesture begins and is still held when the input goes off.
    const std::vector<Vec2> places = g.placesOf(g.buttonsFor("NET"));
    game.press(places[0]);
    for (int i = 1; i <= 6; ++i) game.move(places[0] + (places[1] - places[0]) * (i / 6.0f));
    ASSERT_EQ(g.board().selectedLetters().size(), 2u);
    EXPECT_EQ(g.label(), "NE");
    game.run(1.5);
    ASSERT_FALSE(g.play().enable());
    EXPECT_EQ(g.label(), "");
    EXPECT_TRUE(g.board().selectedLetters().empty());
    for (LPLetterCircle* l : g.board().letters()) EXPECT_FALSE(l->active());
    EXPECT_TRUE(g.board().view().getComponent<LPLineDrawer>()->lines().empty());

    // Moving on and letting go during the exit: no line comes back, no sound.
    game.audio().clearCalls();
    for (int i = 1; i <= 6; ++i) game.move(places[1] + (places[2] - places[1]) * (i / 6.0f));
    EXPECT_TRUE(g.board().view().getComponent<LPLineDrawer>()->lines().empty());
    game.release(places[2]);
    EXPECT_TRUE(g.clips().empty());
    EXPECT_EQ(g.label(), "");
    game.run(2.0);
    EXPECT_TRUE(g.named("LevelCompleted").getComponent<GroupFader>()->interactable());
}

// The process dies (SIGKILL, so nothing runs on the way out) in the frame right after the
// last word: the save file already has the level completed.
TEST(GamePlayScene, AKillRightAfterTheLastWordKeepsTheCompletion) {
    const testing::ScratchDir dir("lp_kill_after_last_word");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HeadlessOptions options;
        options.dataDir = dir;
        GamePlayRig g(testing::SampleContent(), options);
        g.open();
        g.game().run(1.1);
        g.spell("ANT");
        g.game().run(0.5);
        g.spell("TEEN");  // the release frame ends the level
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    HeadlessOptions options;
    options.dataDir = dir;
    HeadlessRuntime reader(options);
    FileRead file = reader.files().read(LPGameSettings::kFileName);
    ASSERT_TRUE(file.ok) << file.error;
    DecodeResult decoded = DecodeGameData(file.bytes);
    ASSERT_TRUE(decoded.data) << decoded.error;
    EXPECT_TRUE(decoded.data->completedLevels.Contains({0, 0}));
    EXPECT_TRUE(decoded.data->unlockedLevels.Contains({0, 1}));
    EXPECT_EQ(decoded.data->playcount, 1);
}

}  // namespace
}  // namespace lp

namespace lp {
namespace {

TEST(GamePlayScene, TheGearOpensSettingsAndItsMenuButtonLeavesForTheMenu) {
    testing::GamePlayRig g;
    g.open();
    HeadlessRuntime& game = g.game();
    game.run(1.1);
    auto* popup = g.named("Settings").getComponent<LPPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->enable());
    game.tap(g.named("SettingsButton"));
    game.run(0.6);
    EXPECT_TRUE(popup->enable());
    // The popup sits above the wheel: a gesture there reaches no letter.
    g.spell("ANT");
    EXPECT_EQ(g.count("letter"), 0);
    game.tap(*popup->view().findPath("Board/Menu"));
    game.run(1.5);
    EXPECT_EQ(g.menuLoads, 1);
}

}  // namespace
}  // namespace lp
