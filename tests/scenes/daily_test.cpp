// The daily puzzle as a player meets it: the menu's Daily button on several dates, the day's
// level and title, the reward, the streak on the button and on the completed screen, and
// what the second record keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/level_loader.h"
#include "gameplay/gameplay_rig.h"
#include "platform/timestamp.h"
#include "progress/daily_puzzle.h"
#include "progress/progress_record.h"
#include "scenes/menu_scene.h"
#include "screens/menu.h"
#include "screens/popups.h"
#include "support/scratch_dir.h"
#include "widgets/widgets.h"

namespace lp {
namespace {

std::shared_ptr<GameContent> contentWithPool() {
    auto content = testing::SampleContent();
    // Read as the game reads it: when the Daily button is first tapped.
    content->dailyPool = LevelPool::FromFile(LP_SOURCE_DIR "/assets/levels/daily.json");
    return content;
}

// The menu, its intro over; a new day's daily-reward popup over it closed unopened.
void OpenMenu(testing::GamePlayRig& g) {
    g.rt().loadScene("Menu");
    g.game().run(3.0);
    ASSERT_EQ(g.rt().sceneName(), "Menu");
    if (auto* gift = g.named("DailyReward").getComponent<LPPopup>(); gift->enable()) {
        gift->OnClose();
        g.game().run(1.0);
    }
}

class DailyPlay : public ::testing::Test {
  protected:
    DailyPlay() : g(contentWithPool()) { RegisterMenuScene(g.rt(), g.sharedContent()); }

    // The menu on that date, its intro over.
    void menuOn(int y, int m, int d) {
        g.game().clock().set(timestamp::makeLocal(timestamp::fromCivil(y, m, d, 9, 30)));
        ASSERT_NO_FATAL_FAILURE(OpenMenu(g));
    }
    std::string buttonLine() { return text(g.named("Daily").findChild("Streak")); }
    // Daily, then the level's entrance.
    void openDaily() {
        g.game().tap(g.named("Daily"));
        g.game().run(0.7);
        ASSERT_EQ(g.rt().sceneName(), "Menu");  // the menu shrinks away first
        g.game().run(0.3);
        ASSERT_EQ(g.rt().sceneName(), "GamePlay");
        g.game().run(1.5);
        ASSERT_TRUE(g.play().enable());
    }
    std::string title() { return text(g.named("LevelTitle").findChild("Chapter")); }
    std::vector<std::u16string> words() {
        std::vector<std::u16string> out;
        for (const LPWordData& w : g.play().level().words) out.push_back(w.word);
        return out;
    }
    // Every word, the completed screen; its streak line; Next back to the menu.
    std::string finish() {
        g.solve();
        g.game().run(5.0);
        const std::string line = text(g.named("LevelCompleted").findPath("Completed/Streak"));
        completedText = text(g.named("LevelCompleted").findChild("Completed"));
        g.game().tap(g.named("Next"));
        g.game().run(1.2);
        EXPECT_EQ(g.rt().sceneName(), "Menu");
        return line;
    }
    nlohmann::json dailyRecord() {
        const auto read =
            DecodeProgressRecord(g.game().files().read(LPGameSettings::kProgressFileName).bytes);
        return read.record ? read.record->daily : nlohmann::json();
    }
    static std::string text(View* v) {
        Text* t = v ? v->getComponent<Text>() : nullptr;
        return t ? t->text() : "(no label)";
    }

    testing::GamePlayRig g;
    std::string completedText;
};

TEST_F(DailyPlay, EachDateOpensItsOwnPuzzleAndTheSameDateTheSameOne) {
    std::vector<std::vector<std::u16string>> seen;
    const int days[] = {24, 25, 26};
    for (int d : days) {
        menuOn(2026, 12, d);
        openDaily();
        EXPECT_EQ(title(), "Daily \u00B7 " + std::to_string(d) + " December");
        seen.push_back(words());
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
    menuOn(2026, 12, 25);  // later in the run, the same date again
    openDaily();
    EXPECT_EQ(words(), seen[1]);
}

TEST_F(DailyPlay, FinishingPaysOnceAndTheStreakGrowsDayByDayUntilADayIsMissed) {
    menuOn(2026, 12, 24);
    EXPECT_EQ(buttonLine(), "Play today's puzzle");
    openDaily();
    int before = g.settings().coins();
    EXPECT_EQ(finish(), "Streak 1   +" + CoinText(50));
    EXPECT_EQ(completedText, "Daily \u00B7 24 December\nCompleted");
    const int firstGain = g.settings().coins() - before;
    EXPECT_EQ(buttonLine(), "Streak 1 \u00B7 done today");

    // The same day again: played for fun, nothing paid but its coin tiles.
    g.game().run(3.0);
    openDaily();
    before = g.settings().coins();
    EXPECT_EQ(finish(), "Streak 1");
    EXPECT_EQ(firstGain - (g.settings().coins() - before), 50);

    for (int d : {25, 26}) {
        menuOn(2026, 12, d);
        EXPECT_EQ(buttonLine(), "Streak " + std::to_string(d - 24));
        openDaily();
        EXPECT_EQ(finish(), "Streak " + std::to_string(d - 23) + "   +" + CoinText(50));
    }
    EXPECT_EQ(dailyRecord()["paid"], (nlohmann::json{"2026-12-24", "2026-12-25", "2026-12-26"}));
    EXPECT_EQ(dailyRecord()["best"], 3);

    menuOn(2026, 12, 28);  // the 27th was missed
    EXPECT_EQ(buttonLine(), "Play today's puzzle");
    EXPECT_EQ(dailyRecord()["streak"], 0);
    EXPECT_EQ(dailyRecord()["best"], 3);

    // None of it is chapter progress, a play or a step of the ad cadence.
    const GameData saved = g.saved();
    EXPECT_EQ(saved.playcount, 0);
    EXPECT_TRUE(saved.completedLevels.items.empty());
    EXPECT_EQ(saved.unlockedLevels.items, (std::vector<LPSelectedLevel>{{0, 0}}));
    for (const std::string& call : g.game().ads().calls())
        EXPECT_TRUE(call.rfind("banner", 0) == 0 || call.find(" show") == std::string::npos)
            << call;
}

TEST_F(DailyPlay, ADamagedDailySectionKeepsWhatCanBeRead) {
    const std::string text =
        R"({"version": 1, "daily": {"paid": ["2026-12-23", 5, "junk", "2026-02-30"],
            "streak": "many", "best": [], "board": {}}})";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ASSERT_TRUE(g.game().files().atomicReplace(LPGameSettings::kProgressFileName, bytes).ok);
    menuOn(2026, 12, 24);
    EXPECT_EQ(buttonLine(), "Streak 1");
    EXPECT_EQ(dailyRecord()["streak"], 1) << "the section is written back whole";
    openDaily();
    EXPECT_EQ(finish(), "Streak 2   +" + CoinText(50));
}

TEST_F(DailyPlay, TheDaysBoardIsKeptApartFromTheChaptersAndDroppedTheNextDay) {
    menuOn(2026, 12, 24);
    // A chapter level half played: its saved board must survive the daily puzzle.
    g.settings().UpdateLevelProgress({0, 0}, [](LevelInProgress& s) { s.foundWords = {"ANT"}; });
    openDaily();
    const std::string first = Utf8(g.play().level().words.front().word);
    g.spell(first);
    g.game().run(1.0);
    g.game().tap(g.named("SettingsButton"));
    g.game().run(0.6);
    g.game().tap(*g.named("Settings").findPath("Board/Menu"));
    g.game().run(1.5);
    ASSERT_EQ(g.rt().sceneName(), "Menu");

    const ProgressRecord& record = g.settings().progressRecord();
    ASSERT_NE(record.level({0, 0}), nullptr);
    EXPECT_EQ(record.level({0, 0})->foundWords, std::vector<std::string>{"ANT"});
    ASSERT_NE(record.level(kDailyPuzzleLevel), nullptr);
    EXPECT_EQ(record.level(kDailyPuzzleLevel)->foundWords, std::vector<std::string>{first});

    g.game().run(3.0);
    openDaily();  // the same day: the word is still found
    EXPECT_EQ(g.crossword().foundCount(), 1);

    menuOn(2026, 12, 25);
    openDaily();  // a new day: a new board
    EXPECT_EQ(g.crossword().foundCount(), 0);
    EXPECT_EQ(g.settings().progressRecord().level({0, 0})->foundWords,
              std::vector<std::string>{"ANT"});
}

}  // namespace
}  // namespace lp

namespace lp {
namespace {

TEST(DailyWithoutPool, TheMenuOffersNoDailyPuzzleAndPlaysOn) {
    testing::GamePlayRig g;  // the sample chapters alone: no daily.json
    RegisterMenuScene(g.rt(), g.sharedContent());
    g.rt().loadScene("Menu");
    g.game().run(3.0);
    ASSERT_EQ(g.rt().sceneName(), "Menu");
    View* daily = g.named("Menu").findChild("Daily");
    ASSERT_NE(daily, nullptr) << "laid out, and put away";
    EXPECT_FALSE(daily->activeInHierarchy());
    EXPECT_TRUE(g.named("Play").activeInHierarchy());
}

TEST(DailyWithoutPool, ABrokenPoolFileFoundOnTheFirstTapLeavesTheMenuPlaying) {
    const testing::ScratchDir dir("lp-broken-daily");
    const auto path = dir / "daily.json";
    std::ofstream(path) << R"({"levels": [{"grid": [3, 1]})";
    auto content = testing::SampleContent();
    content->dailyPool = LevelPool::FromFile(path);
    testing::GamePlayRig g(content);
    RegisterMenuScene(g.rt(), g.sharedContent());
    ASSERT_NO_FATAL_FAILURE(OpenMenu(g));
    View& daily = g.named("Daily");
    ASSERT_TRUE(daily.activeInHierarchy()) << "the file is there: offered before it is read";
    g.game().tap(daily);
    g.game().run(1.0);
    EXPECT_EQ(g.rt().sceneName(), "Menu");
    EXPECT_FALSE(daily.activeInHierarchy()) << "nothing to offer once the file proved broken";
    EXPECT_FALSE(g.named("Menu").getComponent<LPMenuAction>()->leaving())
        << "the menu stays, not half gone";
    EXPECT_TRUE(g.named("Play").activeInHierarchy());
}

}  // namespace
}  // namespace lp
