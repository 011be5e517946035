/*
 * Exercises the services the game takes from its surroundings: clock, random numbers, files, URL
 * opening and the log. The file tests use a real folder and real system features such as links,
 * FIFOs, modes and locks, and judge the result by what is left on disk. The random and clock tests
 * compare exact values, because replays and saved time stamps depend on them. Several tests change
 * settings of the whole process, such as the time zone or the umask, and put them back before they
 * end.
 */
#include "platform/device.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/timestamp.h"
#include "support/scratch_dir.h"

namespace lp {
namespace {

namespace fs = std::filesystem;
namespace ts = timestamp;

// Runs the body under a named time zone and restores the old one afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string, because the pointer from getenv may no longer hold after setenv.
        // The zone applies to the whole process, so no other thread should be using local time
        // meanwhile.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        // If TZ was not set before, it is removed again rather than set to something. tzset then
        // makes the C library take up the change.
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> old_;
};

// Ticks since the start of 1970 for a UTC date and time. fromCivil counts from another starting
// point, so the value for 1970 is taken off.
std::int64_t unixTicks(int y, unsigned mo, unsigned d, unsigned h, unsigned mi) {
    const std::int64_t epoch = ts::fromCivil(1970, 1, 1);
    return ts::fromCivil(y, mo, d, h, mi) - epoch;
}

TEST(LocalClock, StampsWallClockAndMarksOnlyTheFirstPassOfTheRepeatedHour) {
    ScopedTimeZone zone("America/New_York");
    // A moment in UTC, the local wall time it should give, and whether it falls in the first of
    // two identical hours.
    struct Case {
        const char* what;
        std::int64_t utc;
        std::int64_t wall;
        bool repeated;
    };
    // 2023-11-05: clocks go back from 02:00 EDT to 01:00 EST.
    const Case cases[] = {
        {"summer afternoon", unixTicks(2023, 7, 1, 18, 0), ts::fromCivil(2023, 7, 1, 14, 0), false},
        {"winter morning", unixTicks(2023, 1, 15, 13, 0), ts::fromCivil(2023, 1, 15, 8, 0), false},
        {"00:30 EDT before the hour", unixTicks(2023, 11, 5, 4, 30),
         ts::fromCivil(2023, 11, 5, 0, 30), false},
        {"01:30 EDT first pass", unixTicks(2023, 11, 5, 5, 30), ts::fromCivil(2023, 11, 5, 1, 30),
         true},
        {"01:30 EST second pass", unixTicks(2023, 11, 5, 6, 30), ts::fromCivil(2023, 11, 5, 1, 30),
         false},
        {"02:30 EST after", unixTicks(2023, 11, 5, 7, 30), ts::fromCivil(2023, 11, 5, 2, 30),
         false},
    };
    // New York is 4 hours behind UTC in summer and 5 in winter, so 05:30 and 06:30 UTC both read
    // 01:30 on that night. Their wall ticks are equal, and only the repeated-hour flag tells them
    // apart.
    for (const Case& c : cases) {
        // The extra ticks must come through the conversion unchanged, not be rounded away to whole
        // seconds.
        const std::uint64_t stamp = localStampFromUnixTicks(c.utc + 1234567);  // sub-second
        EXPECT_EQ(ts::ticks(stamp), c.wall + 1234567) << c.what;
        EXPECT_TRUE(stamp & ts::kLocalKind) << c.what;
        EXPECT_EQ(ts::isRepeatedHour(stamp), c.repeated) << c.what;
    }
}

TEST(LocalClock, SystemClockIsCloseToTheWallClock) {
    // In UTC the wall clock equals Unix time and no hour is ever repeated, so the expected value
    // can be worked out directly.
    ScopedTimeZone zone("UTC");
    const std::uint64_t stamp = SystemClock().now();
    const std::int64_t expected =
        ts::fromCivil(1970, 1, 1) +
        static_cast<std::int64_t>(std::time(nullptr)) * ts::kTicksPerSecond;
    // The two clocks are read one after the other, so they may differ a little; five seconds
    // leaves room for a slow machine.
    EXPECT_NEAR(static_cast<double>(ts::ticks(stamp)), static_cast<double>(expected),
                5.0 * ts::kTicksPerSecond);
    EXPECT_FALSE(ts::isRepeatedHour(stamp));
}

TEST(LocalClock, SettableClockAdvancesTicksAndKeepsKind) {
    // Starts with the repeated-hour flag set. Moving on by 90 seconds changes the ticks to
    // 08:01:30 but leaves the flag alone.
    SettableClock clock(ts::makeLocal(ts::fromCivil(2024, 3, 1, 8, 0), true));
    clock.advanceSeconds(90);
    EXPECT_EQ(ts::ticks(clock.now()), ts::fromCivil(2024, 3, 1, 8, 1, 30));
    EXPECT_TRUE(ts::isRepeatedHour(clock.now()));
    clock.set(ts::makeLocal(0));
    clock.advance(-ts::kTicksPerDay);  // stays in the tick field
    // Going back a day from tick 0 would make the ticks negative. The bits above the tick field
    // must still say local time, with no borrow reaching them.
    EXPECT_EQ(clock.now() & ~ts::kTickMask, ts::kLocalKind);
}

TEST(RandomTest, SeededGeneratorsRepeatAndStayInRange) {
    SeededRandom a(42), b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is left out, so this gives -3 to 3, seven values. Both generators make
        // the same calls in the same order, which is what keeps them in step.
        const int x = a.range(-3, 4);
        EXPECT_EQ(x, b.range(-3, 4));
        EXPECT_GE(x, -3);
        EXPECT_LT(x, 4);
        seen.insert(x);
        const float v = a.value();
        EXPECT_EQ(v, b.value());
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
    EXPECT_EQ(seen.size(), 7u);  // every value of the range comes up
    // Empty and one-wide ranges give the lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
    // A range whose upper end lies below its lower end counts as empty and does not fail.
    EXPECT_EQ(a.range(5, 2), 5);
    EXPECT_EQ(a.range(0, 1), 0);
}

// A seed replays the same on every build (the browser's standard library is another one), so
// these draws are pinned: a change here changes what every --seed run shows.
TEST(RandomTest, SeededDrawsArePinned) {
    SeededRandom r(12345);
    std::vector<int> ranges;
    // The expected numbers belong to this exact sequence of calls. An added, removed or reordered
    // draw shifts those after it.
    for (int i = 0; i < 6; ++i) ranges.push_back(r.range(0, 10));
    ranges.push_back(r.range(-1000, 1000));
    ranges.push_back(r.range(0, std::numeric_limits<int>::max()));
    // The full int range is 4294967295 wide, which does not fit in an int, so the width has to be
    // worked out in a larger or unsigned type.
    ranges.push_back(r.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    std::vector<float> values;
    for (int i = 0; i < 3; ++i) values.push_back(r.value());
    EXPECT_EQ(ranges, (std::vector<int>{0, 1, 5, 3, 4, 7, 710, 1402032511, 290876773}));
    // Floats are compared exactly on purpose; nine digits are enough to name one float value.
    EXPECT_EQ(values, (std::vector<float>{0.532077909f, 0.595544696f, 0.956309974f}));
}

TEST(RandomTest, DerivedGeneratorsFollowTheParentSeed) {
    SeededRandom p1(7), p2(7);
    // Equal parents give equal children, provided both have derived the same number of children
    // before. That is why the two parents are used in turn.
    SeededRandom c1 = SeededRandom::derivedFrom(p1);
    SeededRandom c2 = SeededRandom::derivedFrom(p2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c1.range(0, 1000), c2.range(0, 1000));
    // The next child of the same parent is a different stream.
    SeededRandom c3 = SeededRandom::derivedFrom(p1);
    SeededRandom c4 = SeededRandom::derivedFrom(p2);
    EXPECT_EQ(c3.range(0, 1 << 30), c4.range(0, 1 << 30));
}

TEST(RandomTest, ScriptedAnswersAreClampedThenFallBack) {
    ScriptedRandom r;
    // The answers are used up in order and forced into the range asked for: 9 in 0 to 4 becomes 4,
    // and -4 becomes 0. When the list runs out, the fourth draw still has to keep to its range.
    r.ranges = {9, -4, 2};
    r.values = {0.25f, 3.0f};
    EXPECT_EQ(r.range(0, 5), 4);
    EXPECT_EQ(r.range(0, 5), 0);
    EXPECT_EQ(r.range(0, 5), 2);
    EXPECT_LT(r.range(0, 5), 5);
    EXPECT_EQ(r.value(), 0.25f);
    EXPECT_LT(r.value(), 1.0f);
}

class DiskFileSystemTest : public ::testing::Test {
  protected:
    // Declared before dir, which takes its path from it.
    testing::ScratchDir scratch{"lp-device", false};
    fs::path dir = scratch.path();
};

TEST_F(DiskFileSystemTest, AtomicReplaceWritesWholeContentAndLeavesNoTemporaryFile) {
    DiskFileSystem files(dir / "nested");  // created on demand
    // 300 bytes first and 3 after: writing over the file in place without cutting it would leave
    // 297 old bytes behind.
    const std::vector<std::uint8_t> longer(300, 0xAB), shorter{1, 2, 3};
    ASSERT_TRUE(files.atomicReplace("settings.dat", longer));
    ASSERT_TRUE(files.atomicReplace("settings.dat", shorter));
    const FileRead r = files.read("settings.dat");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.bytes, shorter);  // no stale tail from the longer write
    std::vector<std::string> names;
    // The folder is listed to catch temporaries that a read of the target would not show.
    for (const auto& e : fs::directory_iterator(dir / "nested"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.dat"});
}

TEST_F(DiskFileSystemTest, OperationsReportErrorsAsValues) {
    DiskFileSystem files(dir);
    EXPECT_FALSE(files.exists("missing.dat"));
    const FileRead r = files.read("missing.dat");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("missing.dat"), std::string::npos);
    EXPECT_FALSE(files.rename("missing.dat", "other.dat"));
    EXPECT_TRUE(files.remove("missing.dat"));  // nothing to remove is fine
    // A directory in the way of the target: the replace fails and cleans up after itself.
    fs::create_directories(dir / "blocked.dat" / "inside");
    // The target name is taken by a folder that is not empty, so the new file cannot take its
    // place.
    const FileStatus s = files.atomicReplace("blocked.dat", std::vector<std::uint8_t>{1});
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.empty());
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    // The folder in the way is the single entry, so the failed replace left no temporary behind.
    EXPECT_EQ(entries, 1);
}

TEST_F(DiskFileSystemTest, ReadingWhatIsNoFileIsAnErrorValue) {
    DiskFileSystem files(dir);
    fs::create_directories(dir / "settings.dat" / "inside");
    FileRead r;
    // Failures come back in the result, so callers need no try block, and the text names both the
    // file and the trouble.
    ASSERT_NO_THROW(r = files.read("settings.dat"));
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_NE(r.error.find("settings.dat"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("directory"), std::string::npos) << r.error;
}

TEST_F(DiskFileSystemTest, OnlyRegularFilesWithinTheLimitAreRead) {
    DiskFileSystem files(dir);
    ASSERT_TRUE(files.atomicReplace("small.dat", std::vector<std::uint8_t>(10, 7)));
    std::ofstream(dir / "sparse.dat");
    // The file reports 3 GB but takes up almost no disk space. It must be refused for its size,
    // before anyone tries to hold it in memory.
    fs::resize_file(dir / "sparse.dat", std::uintmax_t{3} << 30);  // 3 GB, no blocks
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The limit is inclusive: 10 bytes pass a limit of 10 and fail a limit of 9. Every path that
    // is not a plain file is told apart from one that does not exist.
    const struct {
        fs::path path;
        std::size_t limit;
        FileProblem problem;
    } cases[] = {
        {dir / "small.dat", 10, FileProblem::None},
        {dir / "small.dat", 9, FileProblem::TooLarge},
        {dir / "sparse.dat", kDefaultReadLimit, FileProblem::TooLarge},
        {dir / "missing.dat", 10, FileProblem::Missing},
        {dir / "folder", 10, FileProblem::NotRegular},
        {dir / "fifo", 10, FileProblem::NotRegular},  // returns at once: no writer is waited for
        {"/dev/zero", 10, FileProblem::NotRegular},
    };
    for (const auto& c : cases) {
        const FileRead r = ReadRegularFile(c.path, c.limit);
        EXPECT_EQ(r.problem, c.problem) << c.path << ": " << r.error;
        // A result is true exactly when there was no problem, and a failed one carries no bytes.
        EXPECT_EQ(static_cast<bool>(r), c.problem == FileProblem::None) << c.path;
        EXPECT_TRUE(r || r.bytes.empty()) << c.path;
    }
    // Writing refuses a FIFO in the way rather than blocking on it.
    EXPECT_FALSE(files.atomicReplace("fifo", std::vector<std::uint8_t>{1}));
    // The refused write must leave the FIFO as it was instead of swapping a regular file into its
    // place.
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

TEST_F(DiskFileSystemTest, OneFileSystemAtATimeWritesALockedFolder) {
    // Held by pointer so that the lock can be given up in the middle of the test by destroying its
    // owner.
    auto first = std::make_unique<DiskFileSystem>(dir);
    ASSERT_TRUE(first->lockDirectory());
    EXPECT_TRUE(first->readOnlyReason().empty());
    DiskFileSystem second(dir);
    // Both objects live in the same process, so the lock must belong to the object. A lock owned
    // by the process as a whole would let the second one in.
    EXPECT_FALSE(second.lockDirectory());
    EXPECT_NE(second.readOnlyReason().find("another copy of the game"), std::string::npos);
    // Reads go on; every change is refused with the reason.
    ASSERT_TRUE(first->atomicReplace("settings.dat", std::vector<std::uint8_t>{1}));
    EXPECT_TRUE(second.read("settings.dat"));
    EXPECT_FALSE(second.atomicReplace("settings.dat", std::vector<std::uint8_t>{2}));
    EXPECT_FALSE(second.rename("settings.dat", "x.dat"));
    EXPECT_FALSE(second.remove("settings.dat"));
    // Still the first writer's byte, so none of the three refused changes touched the file.
    EXPECT_EQ(second.read("settings.dat").bytes, std::vector<std::uint8_t>{1});
    // Gone with the first: the next one takes the folder.
    first.reset();
    DiskFileSystem third(dir);
    EXPECT_TRUE(third.lockDirectory());
}

TEST_F(DiskFileSystemTest, AFolderRemovedUnderTheGameIsMadeAgainWithItsLock) {
    DiskFileSystem files(dir);
    ASSERT_TRUE(files.lockDirectory());
    ASSERT_TRUE(files.atomicReplace("settings.dat", std::vector<std::uint8_t>{1}));
    // This also deletes whatever the lock was held on, while the object still believes it owns the
    // folder.
    fs::remove_all(dir);
    // The next save lands, in a folder of the same name.
    ASSERT_TRUE(files.atomicReplace("settings.dat", std::vector<std::uint8_t>{2}));
    EXPECT_EQ(files.read("settings.dat").bytes, std::vector<std::uint8_t>{2});
    // And the folder is this copy's again: a second one is refused.
    DiskFileSystem second(dir);
    // Refused because the save above took the lock again along with making the folder.
    EXPECT_FALSE(second.lockDirectory());
    EXPECT_FALSE(second.atomicReplace("settings.dat", std::vector<std::uint8_t>{3}));

    // Removed again, and this time another copy made the folder and took it first: this one
    // stops writing instead of writing beside it.
    fs::remove_all(dir);
    DiskFileSystem first(dir);  // makes the folder
    ASSERT_TRUE(first.lockDirectory());
    // Holding a lock on the folder that was deleted is not enough. Before writing, the object has
    // to notice that the folder now at this path belongs to someone else, and from then on it
    // gives the reason for being read-only.
    EXPECT_FALSE(files.atomicReplace("settings.dat", std::vector<std::uint8_t>{4}));
    EXPECT_NE(files.readOnlyReason().find("another copy of the game"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "settings.dat"));
}

TEST_F(DiskFileSystemTest, APreservedCopyKeepsTheOldContentThroughTheNextReplace) {
    DiskFileSystem files(dir);
    ASSERT_TRUE(files.atomicReplace("settings.dat", std::vector<std::uint8_t>{1, 1}));
    // The copy must keep its bytes when the file is replaced next, so the replace has to put a new
    // file in place rather than write into the old one.
    ASSERT_TRUE(files.preserve("settings.dat", "settings.dat.backup"));
    ASSERT_TRUE(files.atomicReplace("settings.dat", std::vector<std::uint8_t>{2, 2}));
    EXPECT_EQ(files.read("settings.dat.backup").bytes, (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(files.read("settings.dat").bytes, (std::vector<std::uint8_t>{2, 2}));
    // Kept again and again with no replace between (each save after it failed): the copy is
    // there once, with no temporary left beside it.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(files.preserve("settings.dat", "settings.dat.backup"));
    EXPECT_EQ(files.read("settings.dat.backup").bytes, (std::vector<std::uint8_t>{2, 2}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.dat", "settings.dat.backup"}));
    // Through a link, the link's target is kept and replaced; the link stays a link.
    fs::create_directories(dir / "real");
    ASSERT_TRUE(files.atomicReplace("real/save.dat", std::vector<std::uint8_t>{3}));
    // The link's target is relative to the folder the link is in, not to the current directory.
    fs::create_symlink("real/save.dat", dir / "linked.dat");
    ASSERT_TRUE(files.preserve("linked.dat", "linked.backup"));
    ASSERT_TRUE(files.atomicReplace("linked.dat", std::vector<std::uint8_t>{4}));
    // Renaming a temporary over the link itself would turn it into a plain file and leave the real
    // save untouched, so the link has to be followed first.
    EXPECT_TRUE(fs::is_symlink(dir / "linked.dat"));
    EXPECT_EQ(files.read("real/save.dat").bytes, std::vector<std::uint8_t>{4});
    EXPECT_EQ(files.read("linked.backup").bytes, std::vector<std::uint8_t>{3});
}

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or print twice. The parent then waits for the child, because a child not yet
    // collected still counts as an existing process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(DiskFileSystemTest, StaleTemporariesOfOurNamingAreRemovedAndNothingElse) {
    DiskFileSystem files(dir);
    const std::string dead = std::to_string(endedProcess());
    const std::string own = std::to_string(::getpid());
    // A temporary is named with a leading dot, the target's name, a process id and a counter.
    // Those of an ended process are stale, and so are those bearing our own id, so the sweep
    // belongs before this process starts a save.
    const std::vector<std::string> stale = {".settings.dat.tmp" + dead + "-1",
                                            ".settings.dat.tmp" + dead + "-27",
                                            ".settings.dat.tmp" + own + "-3"};
    // Most of these miss the pattern in one detail: something after the counter, no counter, an id
    // that is not a number, no leading dot, or another target's name.
    const std::vector<std::string> kept = {
        "settings.dat",
        ".settings.dat.tmp1-1",  // a running process (init) may be saving
        ".settings.dat.tmp" + dead + "-1.bak",
        ".settings.dat.tmp" + dead,
        ".settings.dat.tmpx-1",
        "settings.dat.tmp" + dead + "-1",
        ".other.dat.tmp" + dead + "-1",
        "settings.dat.unreadable-20240310-080000",
    };
    for (const auto& n : stale) ASSERT_TRUE(files.atomicReplace(n, std::vector<std::uint8_t>{1}));
    for (const auto& n : kept) ASSERT_TRUE(files.atomicReplace(n, std::vector<std::uint8_t>{2}));
    fs::create_directories(dir / (".settings.dat.tmp" + dead + "-9"));  // not a file we made

    EXPECT_EQ(files.removeStaleTemporaries("settings.dat"), 3);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
    std::vector<std::string> want = kept;
    want.push_back(".settings.dat.tmp" + dead + "-9");
    std::sort(left.begin(), left.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
    // A second sweep finds nothing, since the first one already took all it may take.
    EXPECT_EQ(files.removeStaleTemporaries("settings.dat"), 0);
}

TEST_F(DiskFileSystemTest, ReplacingAFileKeepsItsMode) {
    DiskFileSystem files(dir);
    // The mask decides the mode of a new file: 0666 without 022 gives 0644. It holds for the whole
    // process, so the old one is put back at the end.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(files.atomicReplace("new.dat", std::vector<std::uint8_t>{1}));
    EXPECT_EQ(fs::status(dir / "new.dat").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    for (const fs::perms mode :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
          fs::perms::owner_read}) {
        fs::permissions(dir / "new.dat", mode);
        // This works even for the mode with no write permission, because replacing a file needs
        // write access to its folder, not to the old file.
        ASSERT_TRUE(files.atomicReplace("new.dat", std::vector<std::uint8_t>{2, 3}));
        EXPECT_EQ(fs::status(dir / "new.dat").permissions(), mode);
        EXPECT_EQ(files.read("new.dat").bytes, (std::vector<std::uint8_t>{2, 3}));
    }
    ::umask(mask);
}

TEST_F(DiskFileSystemTest, RenameAndRemoveWork) {
    DiskFileSystem files(dir);
    ASSERT_TRUE(files.atomicReplace("a.dat", std::vector<std::uint8_t>{7}));
    ASSERT_TRUE(files.rename("a.dat", "b.dat"));
    EXPECT_FALSE(files.exists("a.dat"));
    EXPECT_TRUE(files.exists(dir / "b.dat"));  // absolute paths pass through
    ASSERT_TRUE(files.remove("b.dat"));
    EXPECT_FALSE(files.exists("b.dat"));
}

TEST(FormEscape, EscapesLikeWwwForms) {
    // A space becomes a plus sign, so a real plus has to become %2B or the two could not be told
    // apart. Letters outside ASCII are escaped byte by byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"Lumo Path Demo v1", "Lumo+Path+Demo+v1"},
        {"a@b.c?x=1&y=2/", "a%40b.c%3Fx%3D1%26y%3D2%2F"},
        {"100%+", "100%25%2B"},
        {"\xC3\xA4", "%C3%A4"},  // UTF-8 bytes, upper-case hex
        {"\n", "%0A"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(formEscape(in), out) << in;
}

TEST(UrlOpenerTest, RecordsWhatWasOpened) {
    RecordingUrlOpener urls;
    EXPECT_TRUE(urls.open("mailto:a@b.c"));
    // An opener told to refuse still records the address, so a test can see what was tried as well
    // as what worked.
    urls.accept = false;
    EXPECT_FALSE(urls.open("https://x"));
    EXPECT_EQ(urls.opened, (std::vector<std::string>{"mailto:a@b.c", "https://x"}));
}

TEST(DebugLogTest, IsOneNamedLoggerThatSinksCanCapture) {
    spdlog::logger& log = debugLog();
    EXPECT_EQ(log.name(), "lumopath");
    // Every call returns the same logger, so a sink added through one reference sees messages
    // logged through another.
    EXPECT_EQ(&log, &debugLog());
    std::ostringstream captured;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
    // The logger outlives this test while the stream does not, so the sink is taken off below
    // before the stream is destroyed.
    log.sinks().push_back(sink);
    log.info("hello {}", 42);
    log.flush();
    log.sinks().pop_back();
    EXPECT_NE(captured.str().find("hello 42"), std::string::npos);
}

}  // namespace
}  // namespace lp
