#pragma once
// The 64-bit local timestamp of the save file: 100 ns ticks since 0001-01-01 00:00 (local
// wall clock, proleptic Gregorian) in bits 0..61, the kind in bits 62..63: bit 63 alone for
// a local time, both bits for a local time inside the hour repeated when daylight-saving
// time ends.

#include <cstdint>

namespace lp::timestamp {

inline constexpr std::uint64_t kTickMask = (std::uint64_t{1} << 62) - 1;
inline constexpr std::uint64_t kLocalKind = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kRepeatedHourBit = std::uint64_t{1} << 62;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;

constexpr std::int64_t ticks(std::uint64_t stamp) {
    return static_cast<std::int64_t>(stamp & kTickMask);
}
constexpr bool isRepeatedHour(std::uint64_t stamp) {
    return (stamp & kRepeatedHourBit) != 0;
}
constexpr std::uint64_t makeLocal(std::int64_t ticks, bool repeatedHour = false) {
    return (static_cast<std::uint64_t>(ticks) & kTickMask) | kLocalKind |
           (repeatedHour ? kRepeatedHourBit : 0);
}
// Whole days since 0001-01-01 of the stamp's wall-clock date.
constexpr std::int64_t day(std::uint64_t stamp) {
    return ticks(stamp) / kTicksPerDay;
}

// Ticks of a civil date and time (no time zone: it is the wall clock as shown).
constexpr std::int64_t fromCivil(int year, unsigned month, unsigned dayOfMonth, unsigned hour = 0,
                                 unsigned minute = 0, unsigned second = 0) {
    // Days from 0001-01-01 (days_from_civil, shifted to year 1).
    const int y = static_cast<int>(year) - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysSince1970 = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    constexpr std::int64_t kDays0001To1970 = 719162;
    const std::int64_t days = daysSince1970 + kDays0001To1970;
    return days * kTicksPerDay +
           (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
}

}  // namespace lp::timestamp
