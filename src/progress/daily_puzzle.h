#pragma once
// The daily puzzle's rules, apart from any screen: which pool level a calendar date plays, the
// dates already paid, and the streak of consecutive days. Days are whole local days since
// 0001-01-01 (timestamp::day), so every player on the same date gets the same level.
//
// The streak is counted from the paid dates themselves rather than kept as a running number:
// a clock set back, or forward to a far year, then returned, finds every date as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lp {

struct CivilDate {
    int year = 1;
    int month = 1;
    int day = 1;
    bool operator==(const CivilDate&) const = default;
};
CivilDate CivilDateOfDay(std::int64_t day);
std::int64_t DayOfCivilDate(CivilDate date);
// "2026-12-26"; ParseDateKey is its inverse (nothing for anything else).
std::string DateKey(std::int64_t day);
std::optional<std::int64_t> ParseDateKey(const std::string& key);
// "Daily · 26 December", the daily puzzle's title on the gameplay screen.
std::string DailyTitle(std::int64_t day);

// The pool level of a day: the days walk through the pool in order, so consecutive days never
// repeat a level before the whole pool has been played.
std::size_t DailyLevelIndex(std::int64_t day, std::size_t poolSize);

struct DailyState {
    // The dates paid, ascending, at most kKeptDays of them: the latest ones.
    static constexpr std::size_t kKeptDays = 400;
    std::vector<std::int64_t> paidDays;
    // Days up to this one left the list above: they count as paid forever.
    std::optional<std::int64_t> paidThrough;
    int bestStreak = 0;
    // The date the daily board in progress (the record's "daily" level slot) belongs to; a
    // puzzle of any other date starts afresh.
    std::optional<std::int64_t> progressDay;

    bool IsPaid(std::int64_t day) const;
    // Consecutive paid days ending on `day`, or on the day before when `day` is not paid yet;
    // 0 after a missed day.
    int StreakOn(std::int64_t day) const;
    // The puzzle of `day` is finished: true when this pays (the date was never paid).
    // The board in progress belongs to no day afterwards.
    bool Complete(std::int64_t day);

    bool operator==(const DailyState&) const = default;
};

// {"paid": ["2026-12-25", ...], "paidThrough": "...", "streak": n, "best": n,
//  "board": "..."} ("board": the day of the board in progress). "streak" is the streak on `today`
//  as
// written, for people reading the file; reading ignores it. Reading is tolerant: a member of
// the wrong type is dropped, dates that do not parse are skipped, lists are cut at their limit.
nlohmann::json DailyStateToJson(const DailyState& state, std::int64_t today);
DailyState DailyStateFromJson(const nlohmann::json& json);

}  // namespace lp
