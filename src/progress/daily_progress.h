#pragma once
// The daily puzzle's state as the second record keeps it (its "daily" section), and the few
// things the screens do with it: today's date, the streak to show, finishing a day.

#include <cstdint>
#include <string>
#include <vector>

#include "progress/daily_puzzle.h"

namespace lp {

class Runtime;

// Today's day number from the runtime's injected clock (0 without one).
std::int64_t DailyToday(Runtime& runtime);

// The state in the settings service's second record (a fresh one without the service).
DailyState LoadDailyState();
// Writes it back; `today` only decides the streak written beside it for readers.
void StoreDailyState(const DailyState& state, std::int64_t today);

// The streak the menu shows on `today`: 0 once a day was missed.
int DailyStreak(std::int64_t today);

struct DailyFinish {
    bool paid = false;  // the first finish of that date
    int coins = 0;      // what it paid
    int streak = 0;     // the streak with this day
};
// The puzzle of `day` is finished: pays the manager's dailyPuzzleReward the first time for
// that date (never again, whatever the clock does later), grows the streak, and clears the
// day's found words. The coins are added before the date is marked, so a crash between the
// two saves never loses them.
DailyFinish FinishDaily(std::int64_t day);

// Before the puzzle of `day` is opened: a board in progress from another date is dropped, so
// the day starts afresh; one of the same date stays, to be played on.
void OpenDaily(std::int64_t day);

}  // namespace lp
