// The browser's quick reading of the page's options against the full command-line parser:
// whatever the quick one takes, it reads exactly as the full one does; what it leaves, the
// full one gets.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_options.h"

namespace lp {
namespace {

struct Args {
    std::vector<std::string> words;
    std::vector<char*> argv;

    explicit Args(std::vector<std::string> given) : words(std::move(given)) {
        words.insert(words.begin(), "lumopath");
        for (std::string& w : words) argv.push_back(w.data());
    }
    int argc() const { return static_cast<int>(argv.size()); }
};

TEST(PageOptions, ReadAsTheFullParserReadsThemOrLeftToIt) {
    struct Case {
        std::vector<std::string> args;
        bool quick;  // the quick reader takes it
        bool full;   // the full parser takes it
    };
    const Case cases[] = {
        {{}, true, true},
        {{"--seed", "7"}, true, true},
        {{"--seed", "0"}, true, true},
        {{"--seed", "4294967295"}, true, true},
        {{"--level", "1-1"}, true, true},
        {{"--level", "12-345"}, true, true},
        {{"--level", "9999-9999"}, true, true},
        {{"--start-time", "2026-06-01T12:00"}, true, true},
        {{"--seed", "7", "--level", "2-3", "--start-time", "2026-12-31T23:59"}, true, true},
        {{"--start-time", "2026-06-01T12:00", "--level", "3-1", "--seed", "9"}, true, true},
        // Bad values: the full parser's message ends the start.
        {{"--seed", "4294967296"}, false, false},
        {{"--seed", "-1"}, false, false},
        {{"--seed", "7x"}, false, false},
        {{"--level", "0-1"}, false, false},
        {{"--level", "1-0"}, false, false},
        {{"--level", "12345-1"}, false, false},
        {{"--level", "1-2x"}, false, false},
        {{"--level", "1--2"}, false, false},
        {{"--level", "-1"}, false, false},
        {{"--level", "1-"}, false, false},
        {{"--start-time", "2026-13-01T12:00"}, false, false},
        {{"--start-time", "2026-06-01T12:00Z"}, false, false},
        // Good, but not the page's: the full parser reads them.
        {{"--seed=7"}, false, true},
        {{"--window", "540x960"}, false, true},
        {{"--seed", "7", "--fullscreen"}, false, true},
        {{"--level", ""}, false, true},
        {{"--seed", "7", "--seed", "8"}, false, false},
        {{"--seed"}, false, false},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        Args quickArgs(c.args), fullArgs(c.args);
        const std::optional<AppOptions> quick =
            ParsePageOptions(quickArgs.argc(), quickArgs.argv.data());
        int exitCode = -1;
        const std::optional<AppOptions> full =
            ParseAppOptions(fullArgs.argc(), fullArgs.argv.data(), exitCode);
        EXPECT_EQ(quick.has_value(), c.quick) << what;
        EXPECT_EQ(full.has_value(), c.full) << what;
        if (!full) {
            EXPECT_EQ(exitCode, 2) << what;
        }
        if (!quick || !full) continue;
        EXPECT_EQ(quick->seed, full->seed) << what;
        EXPECT_EQ(quick->level, full->level) << what;
        EXPECT_EQ(quick->startTime, full->startTime) << what;
        EXPECT_EQ(quick->headless(), full->headless()) << what;
        EXPECT_EQ(quick->windowWidth, full->windowWidth) << what;
    }
}

TEST(PageOptions, ValuesAsGiven) {
    Args args({"--seed", "42", "--level", "3-12"});
    const auto o = ParsePageOptions(args.argc(), args.argv.data());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->seed, 42u);
    ASSERT_TRUE(o->level);
    EXPECT_EQ(*o->level, (LPSelectedLevel{2, 11}));  // stored zero-based
    EXPECT_FALSE(o->startTime);
}

}  // namespace
}  // namespace lp
