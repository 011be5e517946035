/*
 * Loads the daily state out of the settings service's second record, changes a copy and writes it
 * back as JSON. Each call starts from the record, so nothing is kept here between calls. Finishing
 * a day also pays coins through the settings service, while opening one may clear the board's
 * slot.
 */
#include "progress/daily_progress.h"

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/timestamp.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"

namespace lp {

std::int64_t DailyToday(Runtime& runtime) {
    LocalClock* clock = runtime.services().clock;
    return clock ? timestamp::day(clock->now()) : 0;
}

DailyState LoadDailyState() {
    if (!LPGameSettings::instance) return {};
    return DailyStateFromJson(LPGameSettings::instance->progressRecord().daily);
}

void StoreDailyState(const DailyState& state, std::int64_t today) {
    if (!LPGameSettings::instance) return;
    LPGameSettings::instance->UpdateProgress(
        [&](ProgressRecord& r) { r.daily = DailyStateToJson(state, today); });
}

int DailyStreak(std::int64_t today) {
    return LoadDailyState().StreakOn(today);
}

DailyFinish FinishDaily(std::int64_t day) {
    DailyState state = LoadDailyState();
    DailyFinish result;
    // IsPaid is asked before Complete, which marks the date and would make every finish look paid
    // already.
    if (!state.IsPaid(day)) {
        result.paid = true;
        result.coins = LPGameManager::instance ? LPGameManager::instance->dailyPuzzleReward : 0;
        if (LPGameSettings::instance && result.coins > 0)
            LPGameSettings::instance->addCoins(result.coins);
    }
    state.Complete(day);
    result.streak = state.StreakOn(day);
    StoreDailyState(state, day);
    return result;
}

void OpenDaily(std::int64_t day) {
    LPGameSettings* settings = LPGameSettings::instance;
    if (!settings) return;
    DailyState state = LoadDailyState();
    if (state.progressDay == day) return;
    state.progressDay = day;
    // Board and date change in one update, so no save holds the old board under the new date.
    settings->UpdateProgress([&](ProgressRecord& r) {
        r.clearLevel(kDailyPuzzleLevel);
        r.daily = DailyStateToJson(state, day);
    });
}

}  // namespace lp
