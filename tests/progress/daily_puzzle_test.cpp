/*
 * Checks the daily puzzle's date arithmetic, its payment and streak rules, and its JSON form. Days
 * are whole numbers counted from 1 January of year 1, so tests step through dates by adding to
 * them. The current day is always passed in, which lets a test move the clock either way.
 */
#include "progress/daily_puzzle.h"

#include <gtest/gtest.h>

namespace lp {
namespace {

std::int64_t dayOf(int y, int m, int d) {
    return DayOfCivilDate({y, m, d});
}

TEST(DailyDates, KeysTitlesAndPoolIndexFollowTheCalendar) {
    struct Case {
        CivilDate date;
        const char* key;
        const char* title;
    };
    const Case cases[] = {
        {{2026, 12, 26}, "2026-12-26", "Daily \u00B7 26 December"},
        {{2024, 2, 29}, "2024-02-29", "Daily \u00B7 29 February"},
        {{2027, 1, 1}, "2027-01-01", "Daily \u00B7 1 January"},
        {{1, 1, 1}, "0001-01-01", "Daily \u00B7 1 January"},
    };
    for (const Case& c : cases) {
        const std::int64_t day = DayOfCivilDate(c.date);
        EXPECT_EQ(CivilDateOfDay(day), c.date) << c.key;
        EXPECT_EQ(DateKey(day), c.key);
        EXPECT_EQ(ParseDateKey(c.key), day) << c.key;
        EXPECT_EQ(DailyTitle(day), c.title);
    }
    EXPECT_EQ(dayOf(1, 1, 1), 0);
    EXPECT_EQ(dayOf(2027, 1, 1) - dayOf(2026, 12, 31), 1);
    // Parsing is strict: impossible dates, missing zeros, another field order, empty text and
    // trailing characters are all refused.
    for (const char* bad :
         {"2026-02-30", "2026-13-01", "2026-1-01", "26-12-2026", "", "2026-12-26x"})
        EXPECT_FALSE(ParseDateKey(bad)) << bad;
    // Consecutive days walk the pool in order and wrap round.
    EXPECT_EQ(DailyLevelIndex(dayOf(2026, 12, 27), 400),
              (DailyLevelIndex(dayOf(2026, 12, 26), 400) + 1) % 400);
    EXPECT_EQ(DailyLevelIndex(399, 400), 399u);
    EXPECT_EQ(DailyLevelIndex(400, 400), 0u);
    // An empty pool gives 0 instead of dividing by zero, but that index names no level.
    EXPECT_EQ(DailyLevelIndex(5, 0), 0u);
}

TEST(DailyState, PaysOncePerDateAndCountsConsecutiveDays) {
    DailyState s;
    const std::int64_t d = dayOf(2026, 12, 24);
    EXPECT_EQ(s.StreakOn(d), 0);
    EXPECT_TRUE(s.Complete(d));
    EXPECT_FALSE(s.Complete(d)) << "the same date never pays again";
    EXPECT_EQ(s.StreakOn(d), 1);
    EXPECT_EQ(s.StreakOn(d + 1), 1) << "the next day, before it is played";
    EXPECT_TRUE(s.Complete(d + 1));
    EXPECT_TRUE(s.Complete(d + 2));
    EXPECT_EQ(s.StreakOn(d + 2), 3);
    // Day d + 3 was not played. A streak outlives one unplayed day only while that day is the one
    // being asked about.
    EXPECT_EQ(s.StreakOn(d + 4), 0) << "a missed day ends it";
    EXPECT_TRUE(s.Complete(d + 4));
    EXPECT_EQ(s.StreakOn(d + 4), 1);
    EXPECT_EQ(s.bestStreak, 3);
}

TEST(DailyState, AClockSetBackOrFarAheadNeitherPaysTwiceNorLosesTheStreak) {
    DailyState s;
    const std::int64_t d = dayOf(2026, 12, 24);
    s.Complete(d);
    s.Complete(d + 1);
    // Back to the first day: already paid, its streak as it was then.
    EXPECT_FALSE(s.Complete(d));
    // Counts back from the day asked about, so the paid d + 1 after it adds nothing.
    EXPECT_EQ(s.StreakOn(d), 1);
    // A far year pays its own date once, and leaves today's streak alone.
    const std::int64_t far = dayOf(2090, 1, 1);
    EXPECT_TRUE(s.Complete(far));
    EXPECT_FALSE(s.Complete(far));
    // The run is d and d + 1. The far date is not next to them, so it neither extends nor breaks
    // it.
    EXPECT_EQ(s.StreakOn(d + 2), 2);
    EXPECT_TRUE(s.Complete(d + 2));
    EXPECT_EQ(s.StreakOn(d + 2), 3);
    EXPECT_EQ(s.bestStreak, 3);
}

TEST(DailyState, ForgottenDatesStillCountAsPaid) {
    DailyState s;
    const std::int64_t first = dayOf(2020, 1, 1);
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(DailyState::kKeptDays) + 5; ++i)
        s.Complete(first + i * 2);  // every other day
    EXPECT_EQ(s.paidDays.size(), DailyState::kKeptDays);
    // The five oldest dates, first to first + 8, have left the list, so anything that old is
    // refused whether it was played or not.
    EXPECT_FALSE(s.Complete(first)) << "dropped from the list, still paid";
    EXPECT_FALSE(s.Complete(first + 1)) << "older than the list: never paid now";
    // The loop ended one step of two days earlier, so this date is new and pays.
    EXPECT_TRUE(s.Complete(first + 2 * (DailyState::kKeptDays + 5)));
}

TEST(DailyState, ReadsBackWhatItWritesAndSkipsWhatItCannotRead) {
    DailyState s;
    const std::int64_t d = dayOf(2026, 12, 24);
    s.Complete(d);
    s.Complete(d + 1);
    s.progressDay = d + 2;
    // The second argument is the day for which the streak is worked out.
    const nlohmann::json j = DailyStateToJson(s, d + 1);
    EXPECT_EQ(j["paid"], (nlohmann::json{"2026-12-24", "2026-12-25"}));
    EXPECT_EQ(j["streak"], 2);
    EXPECT_EQ(j["board"], "2026-12-26");
    EXPECT_EQ(DailyStateFromJson(j), s);

    const DailyState odd = DailyStateFromJson(nlohmann::json::parse(R"({
        "paid": ["2026-12-25", 7, "not a date", "2026-02-30", "2026-12-24", "2026-12-25"],
        "best": "many", "board": 3, "extra": true})"));
    // Only readable dates survive, sorted and without the repeat. The wrongly typed best and board
    // fall back to their defaults.
    EXPECT_EQ(odd.paidDays, (std::vector<std::int64_t>{d, d + 1}));
    EXPECT_EQ(odd.bestStreak, 0);
    EXPECT_FALSE(odd.progressDay);
    // A document of the wrong shape gives a fresh state instead of an error.
    for (const char* text : {"[]", "null", "\"daily\"", "{\"paid\": {}}"})
        EXPECT_EQ(DailyStateFromJson(nlohmann::json::parse(text)), DailyState{}) << text;
}

}  // namespace
}  // namespace lp
