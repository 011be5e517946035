/*
 * Fills the chapter and level labels once, at start, from the game manager's daily puzzle or
 * selected level.
 */
#include "screens/level_title.h"

#include "platform/ui.h"
#include "progress/daily_puzzle.h"
#include "progress/game_manager.h"

namespace lp {

std::string LPLevelTitle::LevelText(LPSelectedLevel level) {
    // Level indices count from 0, so index 5 reads "Level 6".
    return "Level " + std::to_string(level.level + 1);
}

void LPLevelTitle::start() {
    const LPGameManager* manager = LPGameManager::instance;
    if (!manager) return;
    // A daily puzzle takes precedence: the selected level is then not read.
    if (manager->dailyDay) {
        if (chapter) chapter->setText(DailyTitle(*manager->dailyDay));
        if (level) level->setText(std::string());
        return;
    }
    const LPSelectedLevel at = manager->selectedLevel;
    // A chapter index outside the list blanks both labels instead of indexing past the vector.
    const bool known =
        at.chapter >= 0 && static_cast<std::size_t>(at.chapter) < manager->chapters.size();
    if (chapter)
        chapter->setText(known ? manager->chapters[static_cast<std::size_t>(at.chapter)].chapterName
                               : std::string());
    if (level) level->setText(known ? LevelText(at) : std::string());
}

}  // namespace lp
