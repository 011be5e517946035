/*
 * Turns day numbers into dates, titles and pool levels, and keeps the paid dates from which the
 * streak is counted. DailyStateToJson writes days through DateKey, and DailyStateFromJson reads
 * them back through ParseDateKey. IsPaid and StreakOn use a binary search on paidDays, so Complete
 * and the reader must both leave it ascending.
 */
#include "progress/daily_puzzle.h"

#include <algorithm>
#include <cstdio>

#include "platform/timestamp.h"

namespace lp {

namespace {
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
constexpr std::int64_t kDays0001To1970 = 719162;
}  // namespace

CivilDate CivilDateOfDay(std::int64_t day) {
    // civil_from_days, counted from 1970 as the algorithm is.
    const std::int64_t z = day - kDays0001To1970 + 719468;
    // Rounds down for a negative z too, so doe stays within 0 to 146096, one 400-year cycle, and
    // fits the unsigned arithmetic below.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Years run from 1 March here, which puts the leap day last. Day 0 gives z = 306, doe = 306,
    // yoe = 0 and doy = 306; then mp = 10, d = 1, m = 1, and January moves y from 0 to 1:
    // 0001-01-01.
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

std::int64_t DayOfCivilDate(CivilDate date) {
    return timestamp::fromCivil(date.year, static_cast<unsigned>(date.month),
                                static_cast<unsigned>(date.day)) /
           timestamp::kTicksPerDay;
}

std::string DateKey(std::int64_t day) {
    const CivilDate c = CivilDateOfDay(day);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

std::optional<std::int64_t> ParseDateKey(const std::string& key) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // Three conversions mean that nothing followed the day: "2026-1-02x" is ten characters long
    // too, but it fills tail and gives four.
    if (key.size() != 10 || std::sscanf(key.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const std::int64_t day = DayOfCivilDate({y, m, d});
    // 31 February and the like roll over into another date: not a date at all.
    if (CivilDateOfDay(day) != CivilDate{y, m, d}) return std::nullopt;
    return day;
}

std::string DailyTitle(std::int64_t day) {
    const CivilDate c = CivilDateOfDay(day);
    return "Daily \u00B7 " + std::to_string(c.day) + " " + kMonths[(c.month - 1) % 12];
}

std::size_t DailyLevelIndex(std::int64_t day, std::size_t poolSize) {
    if (poolSize == 0) return 0;
    const auto n = static_cast<std::int64_t>(poolSize);
    // The second % brings a negative day into range: with 5 levels, day -1 gives -1, then 4, while
    // day 7 gives 2.
    return static_cast<std::size_t>(((day % n) + n) % n);
}

bool DailyState::IsPaid(std::int64_t day) const {
    if (paidThrough && day <= *paidThrough) return true;
    return std::binary_search(paidDays.begin(), paidDays.end(), day);
}

int DailyState::StreakOn(std::int64_t day) const {
    // An unpaid day looks back from the day before, so the streak still shows while that day can
    // be played. With 10, 11 and 12 paid, day 13 gives 3 and day 14 gives 0.
    std::int64_t d = IsPaid(day) ? day : day - 1;
    int streak = 0;
    // Bounded by the kept list: a streak never counts the forgotten days behind it.
    while (streak <= static_cast<int>(paidDays.size()) &&
           std::binary_search(paidDays.begin(), paidDays.end(), d)) {
        ++streak;
        --d;
    }
    return streak;
}

bool DailyState::Complete(std::int64_t day) {
    // Comes before the paid check, so finishing a paid date again also frees the board.
    if (progressDay && *progressDay == day) progressDay.reset();
    if (IsPaid(day)) return false;
    paidDays.insert(std::upper_bound(paidDays.begin(), paidDays.end(), day), day);
    while (paidDays.size() > kKeptDays) {
        // The 401st date pushes out the earliest; if that is 1000, every day up to 1000 counts as
        // paid from now on, played or not.
        paidThrough = std::max(paidThrough.value_or(paidDays.front()), paidDays.front());
        paidDays.erase(paidDays.begin());
    }
    bestStreak = std::max(bestStreak, StreakOn(day));
    return true;
}

nlohmann::json DailyStateToJson(const DailyState& s, std::int64_t today) {
    nlohmann::json j = nlohmann::json::object();
    nlohmann::json paid = nlohmann::json::array();
    for (const std::int64_t d : s.paidDays) paid.push_back(DateKey(d));
    j["paid"] = std::move(paid);
    if (s.paidThrough) j["paidThrough"] = DateKey(*s.paidThrough);
    j["streak"] = s.StreakOn(today);
    j["best"] = s.bestStreak;
    if (s.progressDay) j["board"] = DateKey(*s.progressDay);
    return j;
}

DailyState DailyStateFromJson(const nlohmann::json& j) {
    DailyState s;
    if (!j.is_object()) return s;
    auto date = [](const nlohmann::json& v) -> std::optional<std::int64_t> {
        return v.is_string() ? ParseDateKey(v.get<std::string>()) : std::nullopt;
    };
    if (auto it = j.find("paid"); it != j.end() && it->is_array()) {
        for (const auto& v : *it)
            if (auto d = date(v)) s.paidDays.push_back(*d);
        // The binary searches need this order, and a repeated date would take up room among the
        // kept ones.
        std::sort(s.paidDays.begin(), s.paidDays.end());
        s.paidDays.erase(std::unique(s.paidDays.begin(), s.paidDays.end()), s.paidDays.end());
        if (s.paidDays.size() > DailyState::kKeptDays) {
            // The oldest beyond the limit still count as paid.
            const auto cut = s.paidDays.end() - DailyState::kKeptDays;
            s.paidThrough = *(cut - 1);
            s.paidDays.erase(s.paidDays.begin(), cut);
        }
    }
    // The later of the two limits wins, so a date dropped just above does not become payable
    // again.
    if (auto it = j.find("paidThrough"); it != j.end())
        if (auto d = date(*it)) s.paidThrough = std::max(s.paidThrough.value_or(*d), *d);
    if (auto it = j.find("best"); it != j.end() && it->is_number_integer())
        s.bestStreak =
            static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 1 << 20));
    if (auto it = j.find("board"); it != j.end()) s.progressDay = date(*it);
    return s;
}

}  // namespace lp
