/*
 * Runs the settings service inside a small runtime and checks what it keeps in memory against what
 * reaches the save file. A test usually prepares the data folder or the failure switches, calls
 * start(), which loads or creates the record, and then compares s.data with onDisk(), the write
 * count and the log lines. Order matters: the file and the switches that affect loading have to be
 * set before start(). The expected dates and file names come from the test clock, which moves only
 * when a test sets or advances it. Later tests cover unreadable, misplaced, stale and unsavable
 * files, where the game must go on with a usable record.
 */
#include "progress/game_settings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "progress/game_manager.h"
#include "progress/nrbf.h"
#include "progress_fixture.h"

namespace lp {
namespace {

namespace fs = std::filesystem;
namespace ts = timestamp;
using testing::chaptersOf;

class GameSettingsTest : public testing::ProgressTest {
  protected:
    // What the first scene's builder does: one view with both services, fields set in the
    // creation batch.
    LPGameSettings& start(std::initializer_list<int> levels = {3, 2}) {
        // The service takes its first coins from defaultCoinsAmount, and the tests expect 100 in
        // the first record, so the fields must be set before the batch ends and the service begins
        // its work.
        runtime->beginBatch();
        View& v = runtime->createRoot("Game");
        auto& m = v.addComponent<LPGameManager>();
        m.chapters = chaptersOf(levels);
        auto& s = v.addComponent<LPGameSettings>();
        s.defaultCoinsAmount = 100;
        s.hintPrice = 25;
        runtime->endBatch();
        return s;
    }
    // The record in the file now.
    GameData onDisk() {
        // Reads and decodes the file itself rather than asking the service, so a value that
        // changed only in memory shows up as a difference.
        const FileRead r = files->read(LPGameSettings::kFileName);
        EXPECT_TRUE(r) << r.error;
        const DecodeResult d = DecodeGameData(r.bytes);
        EXPECT_TRUE(d.data) << d.error;
        // EXPECT records a failure but does not leave the function, so an undecodable file has to
        // yield some value here; an empty record lets the caller's comparison run on without
        // touching an empty optional.
        return d.data.value_or(GameData{});
    }
    // Goes to files->disk directly, so this write is not counted: the tests that prepare a save
    // this way still expect files->writes to be 0 after start(). Call it before start(), since
    // loading happens there.
    void writeSave(const GameData& d) {
        ASSERT_TRUE(files->disk.atomicReplace(LPGameSettings::kFileName, EncodeGameData(d)));
    }
    std::vector<std::string> filesInDir() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        // Directory iteration has no defined order, so the names are sorted before a test compares
        // them with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(GameSettingsTest, FirstStartWritesAFreshRecord) {
    LPGameSettings& s = start();
    EXPECT_EQ(LPGameSettings::instance, &s);
    EXPECT_TRUE(s.view().persistent());
    EXPECT_EQ(files->writes, 1);
    // Built after start() has returned, yet expected to equal the saved record to the tick; this
    // works because the test clock stands still between the two calls.
    const GameData expected(100, clock.now());
    EXPECT_EQ(s.data, expected);
    EXPECT_EQ(onDisk(), expected);
    EXPECT_TRUE(s.music() && s.sound() && s.ads());
    EXPECT_TRUE(s.IsLevelUnLocked({0, 0}));
}

TEST_F(GameSettingsTest, AnExistingFileIsLoadedWithoutRewriting) {
    // Every value set here differs from a fresh record, for example 40 coins against the default
    // 100, so equality below can only come from reading the file.
    GameData saved(40, ts::makeLocal(ts::fromCivil(2024, 1, 1)));
    saved.sound = false;
    saved.completedLevels.Add({0, 0});
    writeSave(saved);
    LPGameSettings& s = start();
    EXPECT_EQ(s.data, saved);
    EXPECT_EQ(files->writes, 0);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(GameSettingsTest, PropertiesSaveOnlyWhenTheValueChanges) {
    LPGameSettings& s = start();
    // A case has a write that either repeats the current value or changes it, and a check that
    // looks for the change in the decoded file.
    struct Case {
        const char* name;
        std::function<void(bool other)> write;  // false: the current value, true: another
        std::function<bool(const GameData&)> changed;
    };
    const Case cases[] = {
        {"coins", [&](bool o) { s.setCoins(o ? s.coins() + 7 : s.coins()); },
         [](const GameData& d) { return d.coins == 107; }},
        {"music", [&](bool o) { s.setMusic(o ? !s.music() : s.music()); },
         [](const GameData& d) { return !d.music; }},
        {"sound", [&](bool o) { s.setSound(o ? !s.sound() : s.sound()); },
         [](const GameData& d) { return !d.sound; }},
        {"ads", [&](bool o) { s.setAds(o ? !s.ads() : s.ads()); },
         [](const GameData& d) { return !d.ads; }},
        {"playcount", [&](bool o) { s.setPlaycount(o ? 9 : s.playcount()); },
         [](const GameData& d) { return d.playcount == 9; }},
    };
    // All cases share one service, so earlier changes stay in the record; a check therefore looks
    // at its own field only. Starting from 100 coins, the first case stores 107.
    for (const Case& c : cases) {
        const int before = files->writes;
        c.write(false);
        EXPECT_EQ(files->writes, before) << c.name;
        c.write(true);
        EXPECT_EQ(files->writes, before + 1) << c.name;
        EXPECT_TRUE(c.changed(onDisk())) << c.name;  // already on disk when the setter returns
    }
}

TEST_F(GameSettingsTest, ChangeSignalsFollowEveryWriterOfCoinsAndSwitches) {
    LPGameSettings& s = start();
    std::vector<int> coins;
    int switches = 0;
    // The order of the coin values is recorded, not just their number: 100 to 100 is silent, 130
    // is raised, and Reset raises 100 again, giving {130, 100}.
    const Connection coinsSeen = s.coinsChanged.subscribe([&](int c) { coins.push_back(c); });
    const Connection switched = s.switchesChanged.subscribe([&] { ++switches; });
    s.setCoins(100);  // unchanged: silent
    s.setCoins(130);
    s.setSound(false);
    s.setSound(false);
    s.setMusic(false);
    s.setPlaycount(3);
    s.Reset();  // back to 100 coins, switches on
    EXPECT_EQ(coins, (std::vector<int>{130, 100}));
    // One signal for the first setSound(false), none for its repeat, one for setMusic(false), none
    // for the play count, and a single one from Reset although it turns both switches back on.
    EXPECT_EQ(switches, 3);
}

TEST_F(GameSettingsTest, CoinsSaturateAtTheEndsOfTheirRange) {
    LPGameSettings& s = start();
    // Kept in 64 bits so that the sums in the table cannot overflow in the test itself; -kMax -
    // 10, for instance, lies below the 32-bit minimum.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int64_t from, add, want;
    } cases[] = {
        {kMax - 1, 1, kMax}, {kMax - 1, 5, kMax}, {kMax, 1, kMax},    {kMax, kMax, kMax},
        {10, -25, 0},        {0, -1, 0},          {5, -kMax - 10, 0}, {kMax - 3, 2, kMax - 1},
    };
    // Results outside 0 to kMax are clamped and the rest pass unchanged: 10 - 25 gives 0, kMax - 1
    // + 5 gives kMax, while kMax - 3 + 2 stays kMax - 1. The file must hold the clamped value as
    // well.
    for (const Case& c : cases) {
        s.setCoins(c.from);
        s.addCoins(c.add);
        EXPECT_EQ(s.coins(), c.want) << c.from << " + " << c.add;
        EXPECT_EQ(onDisk().coins, c.want) << c.from << " + " << c.add;
    }
    // Past the maximum nothing changes, so nothing is saved or signalled.
    s.setCoins(kMax);
    // The count is taken once the value already sits at the maximum. Both calls below clamp to
    // that same value, so they must behave like setting an unchanged one.
    const int writes = files->writes;
    int raised = 0;
    const Connection counted = s.coinsChanged.subscribe([&](int) { ++raised; });
    s.addCoins(100);
    s.setCoins(kMax + 1);
    EXPECT_EQ(files->writes, writes);
    EXPECT_EQ(raised, 0);
}

TEST_F(GameSettingsTest, CompletingALevelTwice) {
    LPGameSettings& s = start({3, 2});
    // Drops the write that start() made for the fresh record, so that the counts below belong to
    // AddCompletedLevel alone.
    files->writes = 0;
    EXPECT_TRUE(s.AddCompletedLevel());
    EXPECT_EQ(files->writes, 2);  // play count, then the lists
    EXPECT_EQ(s.playcount(), 1);
    // The selected level is (0, 0) here. Finishing it puts it in the completed list and appends
    // the following level, (0, 1), to the unlocked list, which already held (0, 0).
    EXPECT_EQ(s.data.completedLevels.items, (std::vector<LPSelectedLevel>{{0, 0}}));
    EXPECT_EQ(s.data.unlockedLevels.items, (std::vector<LPSelectedLevel>{{0, 0}, {0, 1}}));
    EXPECT_TRUE(s.IsLevelCompleted());
    EXPECT_TRUE(s.IsLevelCompleted({0, 0}));
    EXPECT_FALSE(s.IsLevelCompleted({0, 1}));
    EXPECT_EQ(onDisk(), s.data);

    files->writes = 0;
    // False means the level was completed before. The play still counts, which costs the one
    // write, but neither list grows.
    EXPECT_FALSE(s.AddCompletedLevel());
    EXPECT_EQ(files->writes, 1);
    EXPECT_EQ(s.playcount(), 2);
    EXPECT_EQ(s.data.completedLevels.items.size(), 1u);
    EXPECT_EQ(s.data.unlockedLevels.items.size(), 2u);
}

TEST_F(GameSettingsTest, TheLastLevelOfAChapterUnlocksTheNextChapter) {
    LPGameSettings& s = start({3, 2});
    // With chapters of 3 and 2 levels, (0, 2) ends the first chapter, so the level after it is (1,
    // 0). The level is selected without having been unlocked, and completing it works all the
    // same.
    LPGameManager::instance->selectedLevel = {0, 2};
    EXPECT_TRUE(s.AddCompletedLevel());
    EXPECT_TRUE(s.IsLevelUnLocked({1, 0}));
    EXPECT_FALSE(s.IsLevelUnLocked({0, 2}));  // completing does not unlock itself
    // After the last level of the game the next one is (0, 0), unlocked already.
    LPGameManager::instance->selectedLevel = {1, 1};
    EXPECT_TRUE(s.AddCompletedLevel());
    // (1, 1) is newly completed, so the call returned true, but wrapping round to (0, 0) adds no
    // second entry for it.
    EXPECT_EQ(s.data.unlockedLevels.items, (std::vector<LPSelectedLevel>{{0, 0}, {1, 0}}));
}

TEST_F(GameSettingsTest, UnlockNextLevelAppendsOnceWithoutSaving) {
    LPGameSettings& s = start();
    files->writes = 0;
    // Despite the name, the argument is the level to unlock, not the one just finished: passing
    // (1, 1) makes (1, 1) itself unlocked. Saving is left to the caller.
    s.UnlockNextLevel({1, 1});
    s.UnlockNextLevel({1, 1});
    EXPECT_EQ(s.data.unlockedLevels.items.size(), 2u);
    EXPECT_TRUE(s.IsLevelUnLocked(LPSelectedLevel(1, 1)));
    EXPECT_EQ(files->writes, 0);
}

TEST_F(GameSettingsTest, CompletedShareIsAFractionOfAllLevels) {
    // 5 + 10 + 5 makes 20 levels, the divisor for the fractions below. Five entries give 5/20, or
    // 0.25.
    LPGameSettings& s = start({5, 10, 5});
    EXPECT_EQ(s.GameCompletedInPercent(), 0.0f);
    for (int i = 0; i < 5; ++i) s.data.completedLevels.Add({1, i});
    EXPECT_FLOAT_EQ(s.GameCompletedInPercent(), 0.25f);
    // A save from a bigger game: only the levels this game has count.
    for (int i = 0; i < 30; ++i) s.data.completedLevels.Add({2, i});
    // Of the 30 entries for chapter 2 only levels 0 to 4 exist in this game, so 5 more count:
    // 10/20.
    EXPECT_FLOAT_EQ(s.GameCompletedInPercent(), 0.5f);
    // Every level done, some twice: 1 and no more.
    for (int c : {0, 1})
        for (int i = 0; i < 10; ++i) s.data.completedLevels.Add({c, i});
    // Chapter 0 adds its five real levels and chapter 1 the five it still lacked, which makes 20
    // of 20. Counting entries instead of distinct existing levels would go above 1.
    EXPECT_EQ(s.GameCompletedInPercent(), 1.0f);
    LPGameManager::instance->levelCount = 0;  // an empty game
    // With no levels there is nothing to divide by, and the share is defined as 0.
    EXPECT_EQ(s.GameCompletedInPercent(), 0.0f);
}

TEST_F(GameSettingsTest, DaysSinceLastPlayedCountsWhole24HourPeriods) {
    LPGameSettings& s = start();
    const std::int64_t now = ts::fromCivil(2024, 3, 10, 8, 0);
    clock.set(ts::makeLocal(now));
    const std::pair<std::int64_t, int> cases[] = {
        {ts::fromCivil(2024, 3, 9, 23, 0), 0},  // across midnight, under a day
        {ts::fromCivil(2024, 3, 9, 8, 1), 0},   // 23 h 59 min
        {ts::fromCivil(2024, 3, 9, 7, 0), 1},
        {ts::fromCivil(2024, 3, 8, 7, 0), 2},
        {ts::fromCivil(2023, 3, 10, 8, 0), 366},
        {ts::fromCivil(2024, 3, 10, 20, 0), 0},  // clock set back by hours
        {ts::fromCivil(2024, 3, 12, 9, 0), -2},  // and by days
    };
    // The difference is cut toward zero: 25 hours give 1, -12 hours give 0 and -49 hours give -2.
    // Rounding down would turn the last two into -1 and -3. The 366 comes from 29 February 2024
    // lying between the dates.
    for (const auto& [last, days] : cases) {
        s.data.lastPlayedDate = ts::makeLocal(last);
        EXPECT_EQ(s.DaysSinceLastPlayed(), days) << last;
    }
    // The repeated-hour bit is a kind, not time.
    s.data.lastPlayedDate = ts::makeLocal(ts::fromCivil(2024, 3, 9, 7, 0), true);
    EXPECT_EQ(s.DaysSinceLastPlayed(), 1);
}

TEST_F(GameSettingsTest, LastPlayedTimeReachesTheFileOnlyWithTheNextSave) {
    LPGameSettings& s = start();
    // A copy by value, because the next update overwrites the field it came from.
    const std::uint64_t old = s.data.lastPlayedDate;
    clock.advanceSeconds(3 * 86400);
    s.UpdateLastPlayedTime();
    EXPECT_EQ(s.data.lastPlayedDate, clock.now());
    EXPECT_EQ(onDisk().lastPlayedDate, old);  // quitting now keeps the old date
    // Saving writes the whole record, so a change of coins also carries the date that was waiting
    // in memory.
    s.setCoins(5);
    EXPECT_EQ(onDisk().lastPlayedDate, clock.now());
}

TEST_F(GameSettingsTest, ApplyDefaultFontOnlyWithALevelFont) {
    LPGameSettings& s = start();
    std::string font = "Label Font";
    int calls = 0;
    // While levelFont is empty, both forms must do nothing: the one that overwrites a string in
    // place and the one that hands the font name to a callback.
    s.ApplyDefaultFont(font);
    s.ApplyDefaultFont([&](const std::string&) { ++calls; });
    EXPECT_EQ(font, "Label Font");
    EXPECT_EQ(calls, 0);
    s.levelFont = "Crossword Bold";
    s.ApplyDefaultFont(font);
    // Adds 1 only when the name handed over is the right one, so a final count of 1 covers both
    // the call and its argument.
    s.ApplyDefaultFont([&](const std::string& f) { calls += f == "Crossword Bold"; });
    EXPECT_EQ(font, "Crossword Bold");
    EXPECT_EQ(calls, 1);
}

TEST_F(GameSettingsTest, ASecondServiceFromASceneReloadIsDestroyed) {
    // This builder runs on each load of the scene, so the second loadScene adds another settings
    // service while the first, on its persistent view, is still alive.
    runtime->registerScene("Menu", [](Runtime& rt) {
        View& v = rt.createRoot("Settings");
        v.addComponent<LPGameSettings>().defaultCoinsAmount = 100;
    });
    runtime->loadScene("Menu");
    runtime->step(0.016f);
    LPGameSettings* first = LPGameSettings::instance;
    ASSERT_NE(first, nullptr);
    first->setCoins(250);
    const int writes = files->writes;

    runtime->loadScene("Menu");
    runtime->step(0.016f);
    runtime->step(0.016f);
    EXPECT_EQ(LPGameSettings::instance, first);
    EXPECT_EQ(LPGameSettings::instance->coins(), 250);
    EXPECT_EQ(files->writes, writes);  // the duplicate loaded and saved nothing
    EXPECT_EQ(onDisk().coins, 250);
    int services = 0;
    // The instance pointer alone would not show a second service left in the tree, so all roots
    // are searched.
    for (const auto& root : runtime->roots())
        services += static_cast<int>(root->getComponentsInChildren<LPGameSettings>().size());
    EXPECT_EQ(services, 1);
}

TEST_F(GameSettingsTest, AnUnreadableFileIsMovedAsideAndAFreshRecordSaved) {
    const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
    ASSERT_TRUE(files->disk.atomicReplace(LPGameSettings::kFileName, garbage));
    LPGameSettings& s = start();
    EXPECT_EQ(s.data, GameData(100, clock.now()));
    EXPECT_EQ(onDisk(), s.data);
    // The time in the name is the test clock's starting time, 2024-03-10 08:00:00.
    const std::string aside = "settings.dat.unreadable-20240310-080000";
    // In sorted order settings.dat comes before the aside name, which begins with the same text
    // and is longer.
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"progress.json", "settings.dat", aside}));
    EXPECT_EQ(files->read(aside).bytes, garbage);  // kept, never deleted
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("moved to " + aside), std::string::npos) << lines[0];
}

TEST_F(GameSettingsTest, MovingAsideFallsBackToACopyAndNeverOverwritesTheOnlyCopy) {
    // A file of zero bytes can be read but holds no record, so it counts as unreadable just like
    // garbage does.
    const std::vector<std::uint8_t> empty;
    ASSERT_TRUE(files->disk.atomicReplace(LPGameSettings::kFileName, empty));
    ASSERT_TRUE(files->disk.atomicReplace("settings.dat.unreadable-20240310-080000", empty));
    // With renaming blocked, the only way to keep the bad file is to copy it before the fresh
    // record replaces it.
    files->failRenames = true;
    LPGameSettings& s = start();
    // The name was taken: the copy gets a number.
    EXPECT_TRUE(files->exists("settings.dat.unreadable-20240310-080000-2"));
    EXPECT_EQ(onDisk(), s.data);
    runtime.reset();

    // Neither a move nor a copy: the bad file stays where it is until the next change.
    emptyDataFolder();
    ASSERT_TRUE(files->disk.atomicReplace(LPGameSettings::kFileName, empty));
    // The switches are set after the bad file is in place and before start(), which is where the
    // service tries to move it or copy it.
    files->failRenames = true;
    files->failWrites = true;
    LPGameSettings& again = start();
    EXPECT_EQ(again.coins(), 100);
    EXPECT_EQ(files->read(LPGameSettings::kFileName).bytes.size(), 0u);
}

TEST_F(GameSettingsTest, ASaveThatIsADirectoryIsSetAsideAndTheGamePlaysOn) {
    // The inner directory gives settings.dat some content, so the test can tell a directory moved
    // whole from one emptied or recreated.
    fs::create_directories(dir / "settings.dat" / "old");
    // A reference declared inside ASSERT_NO_THROW would end with the macro's own block, so the
    // service is handed out through a pointer.
    LPGameSettings* s = nullptr;
    ASSERT_NO_THROW(s = &start());
    EXPECT_EQ(s->data, GameData(100, clock.now()));
    const std::string aside = "settings.dat.unreadable-20240310-080000";
    EXPECT_TRUE(fs::is_directory(dir / aside / "old"));  // kept whole under the aside name
    EXPECT_EQ(onDisk(), s->data);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("could not be read"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("moved to " + aside), std::string::npos) << lines[0];
}

TEST_F(GameSettingsTest, ASaveThatIsADirectoryAndCannotBeMovedIsLeftAlone) {
    fs::create_directories(dir / "settings.dat" / "old");
    files->failRenames = true;
    LPGameSettings* s = nullptr;
    ASSERT_NO_THROW(s = &start());
    EXPECT_EQ(s->coins(), 100);
    // The fresh record must not be written while the old entry still occupies the name, so the
    // game starts from memory alone.
    EXPECT_EQ(files->writes, 0);
    EXPECT_TRUE(fs::is_directory(dir / "settings.dat" / "old"));
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"settings.dat"});
    // Playing on: the change is kept in memory, and its failed save is one clear line.
    ASSERT_NO_THROW(s->addCoins(5));
    EXPECT_EQ(s->coins(), 105);
    EXPECT_TRUE(fs::is_directory(dir / "settings.dat" / "old"));
    const auto lines = logLines();
    // One line from loading, saying that the entry could be neither read nor moved, and one from
    // the save that addCoins triggered.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("nor moved aside"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("not saved"), std::string::npos) << lines[1];
}

TEST_F(GameSettingsTest, LoadingRemovesWhatAnInterruptedSaveLeftBehind) {
    writeSave(GameData(42, clock.now()));
    // The temporary file's name carries a process id, and the test needs one whose process has
    // ended. A child that exits at once and is then waited for supplies it. The child leaves
    // through _exit so that it does not run the parent's exit handlers or flush its buffers a
    // second time.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string stale = ".settings.dat.tmp" + std::to_string(child) + "-1";
    ASSERT_TRUE(files->disk.atomicReplace(stale, std::vector<std::uint8_t>{1, 2}));
    LPGameSettings& s = start();
    EXPECT_EQ(s.coins(), 42);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"settings.dat"});
    EXPECT_EQ(files->writes, 0);  // nothing rewritten for it
}

TEST_F(GameSettingsTest, ADatePastTheLastDayKeepsTheRecordAndTakesToday) {
    GameData stored(77, clock.now());
    stored.completedLevels.Add({0, 1});
    // One tick above 3155378975999999999, the largest tick count a DateTime can have.
    stored.lastPlayedDate = ts::makeLocal(3'155'378'976'000'000'000);
    writeSave(stored);
    const auto bytes = files->read(LPGameSettings::kFileName).bytes;
    LPGameSettings& s = start();
    GameData want = stored;
    want.lastPlayedDate = clock.now();
    EXPECT_EQ(s.data, want);
    // Loading fills in the date in memory only. The copy kept below does not add to this count
    // either.
    EXPECT_EQ(files->writes, 0);
    EXPECT_EQ(files->read(LPGameSettings::kFileName).bytes, bytes);
    // Filled in: the file as read is kept before any save replaces it.
    const std::string kept = "settings.dat.as-read-20240310-080000";
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"settings.dat", kept}));
    EXPECT_EQ(files->read(kept).bytes, bytes);
}

TEST_F(GameSettingsTest, AFailingSaveKeepsTheRecordAndTheNextSaveRetries) {
    LPGameSettings& s = start();
    // Set after start(), so a good record with 100 coins is already on disk and must survive the
    // failures.
    files->failWrites = true;
    s.setCoins(5);
    s.setCoins(6);
    EXPECT_EQ(s.coins(), 6);
    // Two setters and this direct call make three failed saves in a row; the caller learns of it
    // here by the return value, the log by a single line.
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(onDisk().coins, 100);
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);  // one line for the whole run of failures
    EXPECT_NE(lines[0].find("disk full"), std::string::npos);

    files->failWrites = false;
    // 7 differs from the 6 held in memory, so the setter saves again. Success ends the run of
    // failures and is logged once.
    s.setCoins(7);
    EXPECT_EQ(onDisk().coins, 7);
    lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("saved again"), std::string::npos);
}

TEST_F(GameSettingsTest, DeleteRemovesTheFileAndResetStartsOver) {
    LPGameSettings& s = start();
    s.setCoins(7);
    s.Delete();
    EXPECT_FALSE(files->exists(LPGameSettings::kFileName));
    // Delete touches only the file; the record in memory keeps its 7 coins until Reset replaces
    // it.
    EXPECT_EQ(s.coins(), 7);
    s.Delete();  // nothing to delete
    s.data.completedLevels.Add({0, 0});
    // Moves the clock and, just above, a completed level is added, so Reset has to take a new date
    // and clear the lists to equal a fresh record.
    clock.advanceSeconds(60);
    s.Reset();
    EXPECT_EQ(s.data, GameData(100, clock.now()));
    EXPECT_EQ(onDisk(), s.data);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(GameSettingsTest, WithoutADataDirectoryTheGameGoesOnInMemory) {
    // Has to be cleared before start(), because the service already loads there. A missing store
    // is logged once, not again for the later change of coins.
    services.files = nullptr;
    LPGameSettings& s = start();
    EXPECT_EQ(s.coins(), 100);
    s.setCoins(3);
    EXPECT_EQ(s.coins(), 3);
    EXPECT_EQ(logLines().size(), 1u);
}

}  // namespace
}  // namespace lp
