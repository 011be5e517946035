// Save files with values no shipped level has (written by the save tool, as another version
// of the game or a hand edit would leave them): the game reads them without a crash, shows
// and plays only the levels that exist, and writes nothing back until the player changes
// something.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/level_select.h"
#include "screens/menu_fixture.h"
#include "support/scratch_dir.h"

namespace lp {
namespace {

namespace fs = std::filesystem;
using testing::MenuFixture;

class OddSave : public ::testing::Test {
  protected:
    // Writes settings.dat from the record's JSON form with `lumopath-save write`.
    void write(const std::string& json) {
#ifdef LP_SAVE_TOOL
        const fs::path in = dir / "record.json";
        std::ofstream(in) << json;
        const std::string command = std::string("'") + LP_SAVE_TOOL + "' write '" + in.string() +
                                    "' '" + (dir / "settings.dat").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        fs::remove(in);
        std::ifstream file(dir / "settings.dat", std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
#else
        GTEST_SKIP() << "the save tool is not built";
#endif
    }
    // Starts the menu on that file.
    MenuFixture& start() {
        HeadlessOptions options;
        options.dataDir = dir;
        fixture = std::make_unique<MenuFixture>(testing::SampleContent(), options);
        return *fixture;
    }
    std::vector<char> onDisk() {
        std::ifstream file(dir / "settings.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Which sample levels (3 in chapter 1, 1 in chapter 2) the level select opens.
    std::vector<bool> openButtons(MenuFixture& f) {
        std::vector<bool> open;
        auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
        for (int c = 0; c < select.chapterCount(); ++c) {
            select.ScrollToChapter(c);
            for (int i = 0; i < select.layout().levelCount(c); ++i)
                open.push_back(select.button({c, i}) && select.button({c, i})->unlocked());
        }
        return open;
    }

    static std::string record(const std::string& coins, const std::string& completed,
                              const std::string& unlocked) {
        return R"({"sound":true,"music":true,"ads":true,"playcount":9,"coins":)" + coins +
               R"(,"completedLevels":)" + completed + R"(,"unlockedLevels":)" + unlocked +
               R"(,"lastPlayedDate":9862707268854775808})";
    }

    testing::ScratchDir scratch{"lp-odd-save"};  // outlives the game that writes into it
    fs::path dir = scratch.path();
    std::vector<char> written;
    std::unique_ptr<MenuFixture> fixture;
};

TEST_F(OddSave, LevelsThatDoNotExistAreIgnoredEverywhere) {
    // Beyond the last chapter, beyond a chapter's last level, negative, the extremes, and
    // duplicates of real ones.
    write(record("120",
                 R"({"capacity":8,"version":8,"items":[[0,0],[0,0],[0,3],[9,0],[-1,-1],
                     [2147483647,2147483647],[0,0],[-2147483648,0]]})",
                 R"({"capacity":8,"version":6,"items":[[0,0],[0,1],[0,3],[1,1],[5,0],[-1,0]]})"));
    if (IsSkipped()) return;
    MenuFixture& f = start();
    f.runUntil(1.0);
    EXPECT_EQ(openButtons(f), (std::vector<bool>{true, true, false, false}));
    LPGameSettings& s = *LPGameSettings::instance;
    EXPECT_FLOAT_EQ(s.GameCompletedInPercent(), 0.25f);  // one distinct shipped level of four
    EXPECT_EQ(s.coins(), 120);
    EXPECT_EQ(onDisk(), written);  // read, not rewritten

    // Completing the last level of the last chapter: Next goes round to the first level,
    // and no level that does not exist is added.
    LPGameManager& m = *LPGameManager::instance;
    m.selectedLevel = {1, 0};
    EXPECT_EQ(m.Next(), (LPSelectedLevel{0, 0}));
    EXPECT_TRUE(s.AddCompletedLevel());
    EXPECT_FLOAT_EQ(s.GameCompletedInPercent(), 0.5f);
    EXPECT_EQ(s.data.unlockedLevels.Count(), 6u);  // (0, 0) was there already
    f.loadMenu();
    f.runUntil(1.0);
    EXPECT_EQ(openButtons(f), (std::vector<bool>{true, true, false, false}));
}

TEST_F(OddSave, AnEmptyUnlockedListStillOpensTheFirstLevel) {
    write(record("30", R"({"capacity":0,"version":0,"items":[]})",
                 R"({"capacity":0,"version":3,"items":[]})"));
    if (IsSkipped()) return;
    MenuFixture& f = start();
    f.runUntil(1.0);
    EXPECT_EQ(openButtons(f), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(LPGameSettings::instance->IsLevelUnLocked({0, 0}));
    EXPECT_EQ(onDisk(), written);
    // The next real change saves the repaired list with it.
    LPGameSettings::instance->setMusic(false);
    EXPECT_EQ(f.saved().unlockedLevels.items, (std::vector<LPSelectedLevel>{{0, 0}}));
}

TEST_F(OddSave, NegativeCoinsReadAsZero) {
    write(record("-5000", R"({"capacity":0,"version":0,"items":[]})",
                 R"({"capacity":4,"version":1,"items":[[0,0]]})"));
    if (IsSkipped()) return;
    MenuFixture& f = start();
    f.runUntil(1.0);
    EXPECT_EQ(LPGameSettings::instance->coins(), 0);
    EXPECT_EQ(f.get<Text>("Menu/Coins").text(), "<sprite=0>0 Coins");
    EXPECT_EQ(onDisk(), written);
    LPGameSettings::instance->addCoins(3);
    EXPECT_EQ(f.saved().coins, 3);
}

}  // namespace
}  // namespace lp
