#pragma once
// The level sequence: the chapters in play order and the level being played. A singleton
// component of the first scene; a duplicate brought by a reloaded scene removes itself.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
#include "platform/view.h"
#include "progress/progress_record.h"

namespace lp {

class LPGameManager : public Component {
  public:
    static LPGameManager* instance;

    // Scene data.
    std::vector<LPChapterData> chapters;

    // The current level; always names an existing level once chapters are set.
    LPSelectedLevel selectedLevel;
    // Levels over all chapters, counted once at creation.
    int levelCount = 0;

    // Scene data: the daily puzzles and what finishing one pays.
    std::vector<LPLevelData> dailyPool;
    std::int32_t dailyPuzzleReward = 0;
    // The day (timestamp::day) whose daily puzzle is being played; nothing while the
    // selection is a chapter's level. LevelData and LevelTheme follow it.
    std::optional<std::int64_t> dailyDay;
    bool HasDaily() const { return !dailyPool.empty(); }
    // Where the board being played keeps its progress in the second record: the selected
    // level, or the daily puzzle's own slot.
    LPSelectedLevel ProgressLevel() const { return dailyDay ? kDailyPuzzleLevel : selectedLevel; }
    // The pool level of a day, and its colours: the chapters' themes in turn, day by day.
    const LPLevelData& DailyLevel(std::int64_t day) const;
    const LPChapterTheme& DailyTheme(std::int64_t day) const;

    // The selected level and its chapter's theme. With a selection that names no level (no
    // chapters loaded) these are empty records rather than a crash.
    const LPLevelData& LevelData() const;
    const LPChapterTheme& LevelTheme() const;

    // The level after the selection: the next of the chapter, else the first of the next
    // chapter, else (0, 0) again.
    LPSelectedLevel Next() const;
    // Moves to Next(); true when the new level is in the same chapter.
    bool SetNextLevel();
    int LevelCount() const;

  protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace lp
