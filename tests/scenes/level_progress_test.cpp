// A level's progress survives the menu, closing the game and a kill: found words, hint
// letters and collected coins come back on the board as the player left them, without a
// second reveal, charge or payment; completing the level clears them from progress.json.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "gameplay/gameplay_rig.h"
#include "progress/progress_record.h"
#include "progress/save_notice.h"
#include "support/scratch_dir.h"

namespace lp {
namespace {

using testing::GamePlayRig;

// The letters a player can read on the board, in the tree's drawing order.
std::string boardLetters(HeadlessRuntime& game) {
    std::string out;
    const nlohmann::json tree = game.dump();
    for (const auto& v : tree["views"]) {
        if (v["path"].get<std::string>().find("/Crossword/") == std::string::npos) continue;
        if (!v["text"].is_string() || v["opacity"].get<double>() < 0.99) continue;
        out += v["text"].get<std::string>();
    }
    std::sort(out.begin(), out.end());
    return out;
}

ProgressRecord progressOnDisk(HeadlessRuntime& game) {
    const FileRead file = game.files().read(LPGameSettings::kProgressFileName);
    if (!file) return {};
    ProgressReadResult r = DecodeProgressRecord(file.bytes);
    EXPECT_TRUE(r.record) << r.error;
    return r.record.value_or(ProgressRecord{});
}

// The level's state in progress.json, or nothing.
std::optional<LevelInProgress> savedLevel(HeadlessRuntime& game, LPSelectedLevel level) {
    const ProgressRecord r = progressOnDisk(game);
    const LevelInProgress* l = r.level(level);
    return l ? std::optional<LevelInProgress>(*l) : std::nullopt;
}

HeadlessOptions in(const std::filesystem::path& dir) {
    HeadlessOptions o;
    o.dataDir = dir;
    return o;
}

// Level 1-1: ANT across the top, TEEN down from its T; the N of TEEN carries the coin. From
// 100 coins, ANT and three hints (E, E, then the coin's N) leave 25 coins, and the coin 26.
void foundAntAndThreeHints(GamePlayRig& g) {
    g.game().run(1.1);
    g.spell("ANT");
    g.game().run(0.6);
    for (int i = 0; i < 3; ++i) g.game().tap(g.named("Hint"));
    g.game().run(2.0);  // the coin's flight
}

TEST(LevelProgress, TheMenuRoundTripKeepsTheBoardAndCompletionClearsIt) {
    GamePlayRig g;
    g.open();
    HeadlessRuntime& game = g.game();
    foundAntAndThreeHints(g);
    ASSERT_EQ(g.settings().coins(), 26);
    EXPECT_EQ(boardLetters(game), "AEENNT");
    // The bonus jar's words of this level are left as they are by the board's saves.
    g.settings().UpdateLevelProgress({0, 0}, [](LevelInProgress& s) { s.bonusWords = {"EAT"}; });

    const auto saved = savedLevel(game, {0, 0});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->foundWords, std::vector<std::string>{"ANT"});
    EXPECT_EQ(saved->hintCells.size(), 3u);
    EXPECT_EQ(saved->coinCells, (std::vector<LPCell>{{2, 0}}));  // grid rows count from below

    game.tap(g.named("SettingsButton"));
    game.run(0.6);
    game.tap(*g.named("Settings").findPath("Board/Menu"));
    game.run(1.5);
    ASSERT_EQ(g.menuLoads, 1);

    game.audio().clearCalls();
    g.open();
    // Open at once, without a second reveal, sound, payment or charge.
    EXPECT_EQ(boardLetters(game), "AEENNT");
    EXPECT_EQ(g.openTiles(), 6);
    game.run(1.1);
    EXPECT_EQ(g.count("correct") + g.count("hint") + g.count("coin"), 0);
    EXPECT_EQ(g.settings().coins(), 26);
    EXPECT_EQ(g.named("Coins Label").getComponent<Text>()->text(), "<sprite=0>26");
    game.tap(g.named("Hint"));  // nothing is left to open: nothing is taken
    EXPECT_EQ(g.settings().coins(), 26);
    // ANT again is a word found before.
    g.spell("ANT");
    EXPECT_EQ(g.count("wrong_2"), 1);
    EXPECT_EQ(savedLevel(game, {0, 0}).value_or(LevelInProgress{}).bonusWords,
              std::vector<std::string>{"EAT"});

    g.spell("TEEN");
    game.run(0.2);
    EXPECT_FALSE(savedLevel(game, {0, 0}));
    EXPECT_TRUE(g.saved().completedLevels.Contains({0, 0}));
    game.run(5.0);  // the coin tiles of a completed level pay nothing more
    EXPECT_FALSE(savedLevel(game, {0, 0}));
}

TEST(LevelProgress, ClosingTheGameKeepsTheBoardForTheNextStart) {
    const testing::ScratchDir dir("lp_level_progress_close");
    {
        GamePlayRig g(testing::SampleContent(), in(dir));
        g.open();
        foundAntAndThreeHints(g);
    }
    GamePlayRig g(testing::SampleContent(), in(dir));
    g.open();
    EXPECT_EQ(boardLetters(g.game()), "AEENNT");
    EXPECT_EQ(g.settings().coins(), 26);
}

// SIGKILL, so nothing runs on the way out, in the frame right after the change.
TEST(LevelProgress, AKillRightAfterAWordOrAHintKeepsIt) {
    struct Case {
        const char* what;
        std::function<void(GamePlayRig&)> play;
        std::string letters;
        int coins;
    };
    const Case cases[] = {
        {"a word", [](GamePlayRig& g) { g.spell("ANT"); }, "ANT", 100},
        {"a hint",
         [](GamePlayRig& g) {
             g.spell("ANT");
             g.game().run(0.6);
             g.game().tap(g.named("Hint"));
         },
         "AENT", 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ScratchDir dir("lp_level_progress_kill");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GamePlayRig g(testing::SampleContent(), in(dir));
            g.open();
            g.game().run(1.1);
            c.play(g);
            ::raise(SIGKILL);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        GamePlayRig g(testing::SampleContent(), in(dir));
        g.open();
        EXPECT_EQ(boardLetters(g.game()), c.letters);
        EXPECT_EQ(g.settings().coins(), c.coins);
    }
}

// Killed while a coin flies to the counter: it was not paid, so it flies on the next start,
// and pays once.
TEST(LevelProgress, ACoinInFlightWhenTheGameStopsLandsOnceOnTheNextStart) {
    const testing::ScratchDir dir("lp_level_progress_flight");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GamePlayRig g(testing::SampleContent(), in(dir));
        g.open();
        g.game().run(1.1);
        g.spell("TEEN");
        g.game().run(0.35);  // the N has opened and its coin is on its way
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    {
        GamePlayRig g(testing::SampleContent(), in(dir));
        g.open();
        ASSERT_EQ(g.settings().coins(), 100) << "the coin had landed before the kill";
        EXPECT_EQ(boardLetters(g.game()), "EENT");
        g.game().run(2.0);
        EXPECT_EQ(g.settings().coins(), 101);
        EXPECT_EQ(savedLevel(g.game(), {0, 0}).value_or(LevelInProgress{}).coinCells,
                  (std::vector<LPCell>{{2, 0}}));
    }
    GamePlayRig g(testing::SampleContent(), in(dir));
    g.open();
    g.game().run(2.0);
    EXPECT_EQ(g.settings().coins(), 101);
}

TEST(LevelProgress, AStateThatNoLongerFitsTheLevelIsDroppedWhole) {
    struct Case {
        const char* what;
        LevelInProgress state;
    };
    const Case cases[] = {
        {"a word the level lacks", {{"ANT", "NET"}, {}, {}, {}}},
        {"a hint cell outside the board", {{"ANT"}, {{9, 9}}, {}, {}}},
        {"a hint cell without a tile", {{"ANT"}, {{4, 3}}, {}, {}}},
        {"a coin cell on a tile without a coin", {{"ANT"}, {}, {{0, 3}}, {}}},
        {"the same word twice", {{"ANT", "ANT"}, {}, {}, {}}},
        {"every word found", {{"ANT", "TEEN"}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ScratchDir dir("lp_level_progress_misfit");
        ProgressRecord r;
        r.setLevel({0, 0}, c.state);
        r.setLevel({0, 1}, {{"OTHER"}, {}, {}, {}});  // another level's state stays
        ASSERT_TRUE(DiskFileSystem(dir).atomicReplace(LPGameSettings::kProgressFileName,
                                                      EncodeProgressRecord(r)));
        GamePlayRig g(testing::SampleContent(), in(dir));
        g.open();
        EXPECT_EQ(boardLetters(g.game()), "");
        EXPECT_EQ(g.openTiles(), 0);
        EXPECT_FALSE(savedLevel(g.game(), {0, 0}));
        EXPECT_TRUE(savedLevel(g.game(), {0, 1}));
        const View* notice = g.rt().find(kSaveNoticeName);
        ASSERT_NE(notice, nullptr) << "the player is told";
        EXPECT_EQ(notice->findPath("Band/Text")->getComponent<Text>()->text(),
                  "The saved progress of this level no longer fits it; it starts afresh.");
        g.game().run(1.1);
        g.spell("ANT");  // and the level plays on from scratch
        EXPECT_EQ(g.count("correct"), 1);
    }
}

}  // namespace
}  // namespace lp
