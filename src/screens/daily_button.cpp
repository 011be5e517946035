#include "screens/daily_button.h"

#include "platform/runtime.h"
#include "platform/ui.h"
#include "progress/daily_progress.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/menu.h"

namespace lp {

std::string LPDailyButton::StreakText(int streak, bool doneToday) {
    if (streak <= 0) return "Play today's puzzle";
    return "Streak " + std::to_string(streak) + (doneToday ? " \u00B7 done today" : "");
}

void LPDailyButton::start() {
    LPGameManager* manager = LPGameManager::instance;
    if (manager) manager->dailyDay.reset();
    if (!manager || !manager->HasDaily()) {
        view().setActive(false);  // no pool: no daily puzzle to offer
        return;
    }
    const std::int64_t today = DailyToday(runtime());
    DailyState state = LoadDailyState();
    // A missed day shows 0 now, and the file says so too (written only when it changed).
    const int days = state.StreakOn(today);
    if (LPGameSettings* settings = LPGameSettings::instance;
        settings && !settings->progressRecord().daily.empty() &&
        settings->progressRecord().daily != DailyStateToJson(state, today))
        StoreDailyState(state, today);
    if (streak) streak->setText(StreakText(days, state.IsPaid(today)));
}

void LPDailyButton::OnDaily() {
    Runtime& rt = runtime();
    LPMenuAction* action = menuAction;
    if (action && action->leaving()) return;
    LPGameManager* manager = LPGameManager::instance;
    if (!manager || !manager->HasDaily()) return;
    if (manager->DailyLevels().empty()) {
        view().setActive(false);  // the pool file turned out broken: nothing to offer after all
        return;
    }
    manager->dailyDay = DailyToday(rt);
    OpenDaily(*manager->dailyDay);
    auto loadGamePlay = [&rt] { rt.loadScene("GamePlay"); };
    if (!action) {
        loadGamePlay();
        return;
    }
    action->Disappear(loadGamePlay);
}

}  // namespace lp
