// What happens to the player's save when the file, the folder or the device misbehave: a
// flipped bit, a file edited on purpose, a file the game may not read, a second copy of the
// game, a FIFO, a link, and what an earlier crash left behind. Checked on the files left in
// the data folder and on what the player sees.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "progress/save_checks.h"
#include "progress/save_notice.h"
#include "progress_fixture.h"

extern char** environ;

namespace lp {
namespace {

namespace fs = std::filesystem;
using testing::chaptersOf;

class SaveSafetyTest : public testing::ProgressTest {
  protected:
    LPGameSettings& start() {
        runtime->beginBatch();
        View& v = runtime->createRoot("Game");
        v.addComponent<LPGameManager>().chapters = chaptersOf({3, 2});
        auto& s = v.addComponent<LPGameSettings>();
        s.defaultCoinsAmount = 100;
        runtime->endBatch();
        return s;
    }
    // A new run of the game on the same folder.
    LPGameSettings& restart() {
        runtime.reset();
        runtime = std::make_unique<Runtime>(services);
        return start();
    }
    std::vector<std::uint8_t> bytesOf(const std::string& name) { return files->read(name).bytes; }
    GameData decoded(const std::string& name) {
        const DecodeResult d = DecodeGameData(bytesOf(name));
        EXPECT_TRUE(d.data) << name << ": " << d.error;
        EXPECT_TRUE(d.notes.empty()) << name << ": " << (d.notes.empty() ? "" : d.notes[0]);
        return d.data.value_or(GameData{});
    }
    void put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(files->disk.atomicReplace(name, bytes));
    }
    bool inDir(const std::string& name) { return fs::exists(fs::symlink_status(dir / name)); }
    // The text of the line across the top of the screen; empty when none shows.
    std::string notice() {
        View* n = runtime->find(kSaveNoticeName);
        if (!n) return {};
        View* label =
            n->findChild("Band") ? n->findChild("Band")->findChild(kSaveNoticeTextName) : nullptr;
        return label && label->getComponent<Text>() ? label->getComponent<Text>()->text() : "";
    }
    int warnings() {
        const auto lines = logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
            return l.find("not saved") != std::string::npos ||
                   l.find("without saving") != std::string::npos;
        }));
    }
    // A player with three completed levels, saved by the game twice (so a backup exists).
    GameData playSomeLevels() {
        LPGameSettings& s = start();
        // As play leaves them: each completion unlocked the next level.
        for (int level : {0, 1, 2}) s.data.completedLevels.Add({0, level});
        for (const LPSelectedLevel next : {LPSelectedLevel{0, 1}, {0, 2}, {1, 0}})
            s.data.unlockedLevels.Add(next);
        s.Save();
        s.addCoins(25);
        files->writes = 0;
        return s.data;
    }
};

std::vector<std::uint8_t> renamed(std::vector<std::uint8_t> bytes, const std::string& from,
                                  const std::string& to) {
    const auto at =
        std::search(bytes.begin(), bytes.end(), from.begin(), from.end(),
                    [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    EXPECT_NE(at, bytes.end()) << from;
    if (at != bytes.end()) std::copy(to.begin(), to.end(), at);
    return bytes;
}

TEST_F(SaveSafetyTest, AFlippedBitInAMemberNameNeverEmptiesTheSave) {
    // One bit each: p -> t, s -> t, c -> s in a member's name (the reader fills the member
    // in), and bit 6 of the chapter of the third completed level, element -9 reusing the
    // layout of -7 (it reads whole, naming chapter 64, which the game lacks).
    using namespace std::string_literals;
    const struct {
        std::string from;
        std::string to;
    } flips[] = {
        {"completedLevels", "comtletedLevels"},
        {"unlockedLevels", "unlockedLevelt"},
        {"coins", "soins"},
        {"\x01\xf7\xff\xff\xff\xf9\xff\xff\xff\x00"s, "\x01\xf7\xff\xff\xff\xf9\xff\xff\xff\x40"s}};
    for (const auto& flip : flips) {
        SCOPED_TRACE(flip.from);
        emptyDataFolder();
        const GameData played = playSomeLevels();
        const std::vector<std::uint8_t> damaged =
            renamed(bytesOf(LPGameSettings::kFileName), flip.from, flip.to);
        put(LPGameSettings::kFileName, damaged);

        LPGameSettings& s = restart();
        // The backup is the save before the last one: the same levels, 25 coins fewer.
        EXPECT_EQ(s.data.completedLevels.items, played.completedLevels.items);
        EXPECT_EQ(s.data.unlockedLevels.items, played.unlockedLevels.items);
        EXPECT_EQ(s.coins(), 100);
        // The file as read is kept, and the save file holds the record played on, whole.
        const std::string kept = "settings.dat.as-read-20240310-080000";
        EXPECT_EQ(bytesOf(kept), damaged);
        EXPECT_EQ(decoded(LPGameSettings::kFileName), s.data);
        // The coins of the last save are gone: the player is told why.
        EXPECT_EQ(notice(), "Saved progress was damaged; it is kept as " + kept +
                                " and the save before it was loaded.");
        s.addCoins(1);
        EXPECT_EQ(decoded(LPGameSettings::kFileName).completedLevels.Count(), 3);
        EXPECT_EQ(bytesOf(kept), damaged);
    }
}

TEST(SaveOddity, NamesWhatNoSaveOfTheGameHolds) {
    const auto chapters = chaptersOf({3, 2});
    const auto with = [](auto change) {
        GameData d(10, timestamp::makeLocal(0));
        d.completedLevels.Add({0, 0});
        d.unlockedLevels.Add({0, 1});
        change(d);
        return d;
    };
    const struct {
        const char* what;
        GameData record;
        const char* says;  // nullptr: nothing odd
    } cases[] = {
        {"as play leaves it", with([](GameData&) {}), nullptr},
        {"completed but not unlocked (an edit may)", with([](GameData& d) {
             d.completedLevels.Add({1, 1});
         }),
         nullptr},
        {"a level the game lacks", with([](GameData& d) {
             d.completedLevels.Add({64, 0});
         }),
         "(64, 0), a level the game lacks"},
        {"a level twice", with([](GameData& d) {
             d.unlockedLevels.Add({0, 1});
         }),
         "twice"},
        {"a counter off its entries", with([](GameData& d) { d.unlockedLevels.version = 9; }),
         "9 changes for 2 entries"},
        {"coins below zero", with([](GameData& d) { d.coins = -1; }), "coins are -1"},
        {"plays below zero", with([](GameData& d) { d.playcount = -4; }), "play count is -4"},
        {"a date of no kind", with([](GameData& d) { d.lastPlayedDate = 5; }), "not a local time"},
    };
    for (const auto& c : cases) {
        const std::string odd = SaveOddity(c.record, chapters);
        if (!c.says)
            EXPECT_EQ(odd, "") << c.what;
        else
            EXPECT_NE(odd.find(c.says), std::string::npos) << c.what << ": " << odd;
    }
}

TEST_F(SaveSafetyTest, ASaveEditedWithTheSaveToolLoadsAsWritten) {
    playSomeLevels();
    GameData edited(4000, clock.now());
    edited.completedLevels.Add({1, 1});
    put(LPGameSettings::kFileName, EncodeGameData(edited));
    LPGameSettings& s = restart();
    EXPECT_EQ(s.data, edited);
    EXPECT_FALSE(inDir("settings.dat.as-read-20240310-080000"));
    EXPECT_FALSE(inDir("settings.dat.unreadable-20240310-080000"));
    EXPECT_EQ(files->writes, 0);
}

TEST_F(SaveSafetyTest, AFileFilledInWithoutARecordOfOursIsKeptAsReadBeforeTheFirstSave) {
    // A file of another game version (no digest of ours beside it): played on as read, the
    // original kept before the first save replaces it.
    GameData old(60, clock.now());
    old.completedLevels.Add({0, 0});
    const auto bytes = renamed(EncodeGameData(old), "completedLevels", "finishedLevelsX");
    put(LPGameSettings::kFileName, bytes);
    LPGameSettings& s = start();
    EXPECT_EQ(s.coins(), 60);
    EXPECT_EQ(s.data.completedLevels.Count(), 0);
    const std::string kept = "settings.dat.as-read-20240310-080000";
    EXPECT_EQ(bytesOf(kept), bytes);
    s.addCoins(1);
    EXPECT_EQ(bytesOf(kept), bytes);
    EXPECT_EQ(decoded(LPGameSettings::kFileName).coins, 61);
}

TEST_F(SaveSafetyTest, AFileThatCannotBeDecodedGoesBackToTheBackup) {
    const GameData played = playSomeLevels();
    const std::vector<std::uint8_t> garbage(300, 0x5a);
    put(LPGameSettings::kFileName, garbage);
    LPGameSettings& s = restart();
    EXPECT_EQ(s.data.completedLevels.items, played.completedLevels.items);
    EXPECT_EQ(bytesOf("settings.dat.unreadable-20240310-080000"), garbage);
    EXPECT_EQ(decoded(LPGameSettings::kFileName), s.data);
}

// A record set aside is told on screen, for a while: the game back at its start (or a save
// behind) with no word of why looks like progress lost.
TEST_F(SaveSafetyTest, ARecordSetAsideIsToldOnScreenForAWhile) {
    const std::vector<std::uint8_t> garbage(300, 0x5a);
    struct Case {
        const char* name;
        bool played;  // a backup is there
        const char* file;
        const char* told;
    };
    const Case cases[] = {
        {"save with a backup", true, LPGameSettings::kFileName,
         "Saved progress could not be read; it is kept as settings.dat.unreadable-20240310-080000 "
         "and the save before it was loaded."},
        {"save alone", false, LPGameSettings::kFileName,
         "Saved progress could not be read; it is kept as settings.dat.unreadable-20240310-080000 "
         "and a new game started."},
        {"second record", true, LPGameSettings::kProgressFileName,
         "The daily streak, bonus jar and levels in progress could not be read; they are kept as "
         "progress.json.unreadable-20240310-080000 and start afresh."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyDataFolder();
        if (c.played) {
            playSomeLevels();
            runtime.reset();
        }
        put(c.file, garbage);
        restart();
        EXPECT_EQ(notice(), c.told);
        runtime->step(kSaveNewsSeconds - 0.5f);
        EXPECT_EQ(notice(), c.told);
        runtime->step(1.0f);
        runtime->step(0.0f);
        EXPECT_EQ(notice(), "") << "gone by itself";
    }
}

TEST_F(SaveSafetyTest, ASaveThatIsGoneGoesBackToTheBackupAndKeepsIt) {
    // Deleted by hand or by a cleaner, or a link to nowhere: the save before it is still
    // beside it, and neither this run nor its next saves may lose those levels.
    const struct {
        const char* what;
        const char* link;  // where settings.dat points; none: the file is removed
        bool writable;
    } cases[] = {{"removed", nullptr, true},
                 {"a link to a missing folder", "gone/settings.dat", false},
                 {"a link to itself", "settings.dat", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptyDataFolder();
        const GameData played = playSomeLevels();
        fs::remove(dir / LPGameSettings::kFileName);
        if (c.link) fs::create_symlink(c.link, dir / LPGameSettings::kFileName);
        LPGameSettings& s = restart();
        EXPECT_EQ(s.data.completedLevels.items, played.completedLevels.items);
        s.addCoins(1);
        s.addCoins(1);
        EXPECT_EQ(s.data.completedLevels.items, played.completedLevels.items);
        if (c.writable) {
            EXPECT_EQ(decoded(LPGameSettings::kFileName).completedLevels.items,
                      played.completedLevels.items);
            EXPECT_EQ(decoded("settings.dat.backup").completedLevels.items,
                      played.completedLevels.items);
        } else {
            // Nothing can be written through the link: the backup stays as it was, and the
            // screen says progress is not saved.
            EXPECT_EQ(decoded("settings.dat.backup").completedLevels.items,
                      played.completedLevels.items);
            EXPECT_FALSE(notice().empty());
        }
    }
}

TEST_F(SaveSafetyTest, FilesTooLargeForASaveAreSetAsideUnread) {
    // A sparse file over the limit, and a whole save padded past it after its end record.
    const std::size_t over = kNrbfMaxStreamBytes + 1;
    for (const bool padded : {false, true}) {
        SCOPED_TRACE(padded ? "padded save" : "sparse file");
        emptyDataFolder();
        if (padded)
            put(LPGameSettings::kFileName, EncodeGameData(GameData(5, clock.now())));
        else
            std::ofstream(dir / LPGameSettings::kFileName);
        fs::resize_file(dir / LPGameSettings::kFileName, over);
        LPGameSettings& s = start();
        EXPECT_EQ(s.coins(), 100);
        EXPECT_EQ(fs::file_size(dir / "settings.dat.unreadable-20240310-080000"), over);
        EXPECT_EQ(decoded(LPGameSettings::kFileName), s.data);
    }
}

TEST_F(SaveSafetyTest, ASaveTheDeviceWillNotReadIsLeftAloneAndTheScreenSaysSo) {
    for (const FileProblem problem : {FileProblem::Denied, FileProblem::Io}) {
        emptyDataFolder();
        const GameData played = playSomeLevels();
        const auto before = bytesOf(LPGameSettings::kFileName);
        log.str("");
        files->failSaveReads = problem;
        LPGameSettings& s = restart();
        // Played on what the backup holds; nothing moved, nothing written, all run long.
        EXPECT_EQ(s.data.completedLevels.items, played.completedLevels.items);
        s.addCoins(10);
        EXPECT_EQ(files->writes, 0);
        files->failSaveReads = FileProblem::None;
        EXPECT_EQ(bytesOf(LPGameSettings::kFileName), before);
        EXPECT_FALSE(inDir("settings.dat.unreadable-20240310-080000"));
        EXPECT_EQ(warnings(), 1);
        EXPECT_NE(notice().find("not being saved"), std::string::npos) << notice();
        EXPECT_NE(notice().find(problem == FileProblem::Denied ? "Permission denied"
                                                               : "Input/output error"),
                  std::string::npos)
            << notice();
    }
}

// The same for the second record: moved aside and started afresh, it lost the levels in
// progress and the daily streak without a word on screen.
TEST_F(SaveSafetyTest, ASecondRecordTheDeviceWillNotReadIsLeftAloneAndTheScreenSaysSo) {
    const LPSelectedLevel level{0, 1};
    for (const FileProblem problem : {FileProblem::Denied, FileProblem::Io}) {
        SCOPED_TRACE(problem == FileProblem::Denied ? "denied" : "i/o");
        emptyDataFolder();
        playSomeLevels();
        LPGameSettings::instance->UpdateLevelProgress(
            level, [](LevelInProgress& l) { l.foundWords = {"AB"}; });
        const auto settingsBefore = bytesOf(LPGameSettings::kFileName);
        const auto progressBefore = bytesOf(LPGameSettings::kProgressFileName);
        files->failSaveReads = problem;
        files->failReadsOf = LPGameSettings::kProgressFileName;
        LPGameSettings& s = restart();
        s.addCoins(10);
        s.UpdateLevelProgress(level, [](LevelInProgress& l) { l.foundWords = {"BA"}; });
        EXPECT_EQ(files->writes, 0);
        files->failSaveReads = FileProblem::None;
        EXPECT_EQ(bytesOf(LPGameSettings::kProgressFileName), progressBefore);
        EXPECT_EQ(bytesOf(LPGameSettings::kFileName), settingsBefore);
        EXPECT_FALSE(inDir("progress.json.unreadable-20240310-080000"));
        EXPECT_NE(notice().find("not being saved: progress.json cannot be read"), std::string::npos)
            << notice();
        // Once the device reads it again, everything is there.
        LPGameSettings& again = restart();
        const LevelInProgress* kept = again.progressRecord().level(level);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->foundWords, std::vector<std::string>{"AB"});
        EXPECT_EQ(notice(), "");
    }
}

// A second record near the reader's limit, most of it a key of another version: a change
// must not write a file the next start refuses (and sets aside with everything in it).
TEST_F(SaveSafetyTest, ASecondRecordIsNeverWrittenPastWhatTheReaderTakes) {
    playSomeLevels();
    runtime.reset();
    ProgressRecord record;
    record.unknownKeys["later"] = "";
    const std::size_t room = ProgressLimits::kMaxFileBytes - EncodeProgressRecord(record).size();
    record.unknownKeys["later"] = std::string(room - 10, 'x');
    put(LPGameSettings::kProgressFileName, EncodeProgressRecord(record));
    const LPSelectedLevel level{0, 1};
    restart().UpdateLevelProgress(level, [](LevelInProgress& l) { l.foundWords = {"AB"}; });
    EXPECT_LE(bytesOf(LPGameSettings::kProgressFileName).size(), ProgressLimits::kMaxFileBytes);
    LPGameSettings& again = restart();
    EXPECT_FALSE(inDir("progress.json.unreadable-20240310-080000"));
    const LevelInProgress* kept = again.progressRecord().level(level);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->foundWords, std::vector<std::string>{"AB"});
}

TEST_F(SaveSafetyTest, ASecondCopyOfTheGamePlaysWithoutSavingAndSaysSo) {
    const GameData played = playSomeLevels();
    runtime.reset();
    const auto before = bytesOf(LPGameSettings::kFileName);
    // The first copy holds the folder.
    DiskFileSystem first(dir);
    ASSERT_TRUE(first.lockDirectory());
    EXPECT_FALSE(files->disk.lockDirectory());
    log.str("");
    LPGameSettings& s = restart();
    EXPECT_EQ(s.data, played);
    s.addCoins(10);
    EXPECT_EQ(s.coins(), played.coins + 10);
    EXPECT_EQ(files->writes, 0);
    EXPECT_EQ(bytesOf(LPGameSettings::kFileName), before);
    EXPECT_EQ(warnings(), 1);
    EXPECT_NE(notice().find("another copy of the game"), std::string::npos) << notice();
}

TEST_F(SaveSafetyTest, AFifoInPlaceOfTheSaveIsSetAsideWithoutWaitingOnIt) {
    ASSERT_EQ(::mkfifo((dir / LPGameSettings::kFileName).c_str(), 0600), 0);
    LPGameSettings& s = start();  // returns: the open does not wait for a writer
    EXPECT_EQ(s.coins(), 100);
    EXPECT_TRUE(fs::is_fifo(dir / "settings.dat.unreadable-20240310-080000"));
    EXPECT_EQ(decoded(LPGameSettings::kFileName), s.data);
}

TEST_F(SaveSafetyTest, ALinkedSaveIsWrittenThroughTheLink) {
    fs::create_directories(dir / "elsewhere");
    const fs::path target = dir / "elsewhere" / "real.dat";
    ASSERT_TRUE(ReplaceFileAtomically(target, EncodeGameData(GameData(7, clock.now())), 1));
    fs::create_symlink("elsewhere/real.dat", dir / LPGameSettings::kFileName);
    LPGameSettings& s = start();
    EXPECT_EQ(s.coins(), 7);
    s.addCoins(3);
    EXPECT_TRUE(fs::is_symlink(dir / LPGameSettings::kFileName));
    const FileRead real = ReadRegularFile(target);
    ASSERT_TRUE(real) << real.error;
    EXPECT_EQ(DecodeGameData(real.bytes).data->coins, 10);
}

TEST_F(SaveSafetyTest, TemporaryFilesAreRemovedUnlessAnotherCopyOfTheGameMayOwnThem) {
    put(LPGameSettings::kFileName, EncodeGameData(GameData(42, clock.now())));
    // A process that has ended, one now running another program, one running this program.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    pid_t other = 0;
    char sleepName[] = "sleep", seconds[] = "30";
    char* argv[] = {sleepName, seconds, nullptr};
    ASSERT_EQ(::posix_spawnp(&other, "sleep", nullptr, nullptr, argv, environ), 0);
    const pid_t same = ::fork();
    if (same == 0) {
        ::pause();
        ::_exit(0);
    }
    const struct {
        pid_t pid;
        bool kept;
    } cases[] = {{ended, false}, {other, false}, {same, true}};
    for (const auto& c : cases)
        put(".settings.dat.tmp" + std::to_string(c.pid) + "-1", std::vector<std::uint8_t>{1, 2});
    LPGameSettings& s = start();
    EXPECT_EQ(s.coins(), 42);
    for (const auto& c : cases)
        EXPECT_EQ(inDir(".settings.dat.tmp" + std::to_string(c.pid) + "-1"), c.kept) << c.pid;
    for (const pid_t p : {other, same}) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
    }
}

TEST_F(SaveSafetyTest, CountsBelowZeroAreReadAsZero) {
    const struct {
        std::int32_t coins, plays;
    } cases[] = {{-5, 3}, {8, -1}, {-2147483647 - 1, -2147483647 - 1}};
    for (const auto& c : cases) {
        GameData stored(c.coins, clock.now());
        stored.playcount = c.plays;
        put(LPGameSettings::kFileName, EncodeGameData(stored));
        LPGameSettings& s = restart();
        EXPECT_EQ(s.coins(), std::max(c.coins, 0));
        EXPECT_EQ(s.playcount(), std::max(c.plays, 0));
        // Counting on from zero, not from below it.
        s.setPlaycount(s.playcount() + 1);
        EXPECT_EQ(decoded(LPGameSettings::kFileName).playcount, std::max(c.plays, 0) + 1);
    }
}

}  // namespace
}  // namespace lp
