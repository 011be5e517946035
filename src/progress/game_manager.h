#pragma once
// The level sequence: the chapters in play order and the level being played. A singleton
// component of the first scene; a duplicate brought by a reloaded scene removes itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
#include "core/level_loader.h"
#include "platform/view.h"
#include "progress/progress_record.h"

namespace lp {

// The chapters the level sequence reads: shared with whoever loaded them (the scenes' content)
// rather than copied, so a game of a thousand levels holds its level data once. Assigning a
// plain list keeps a copy of its own.
class ChapterList {
  public:
    using List = std::vector<LPChapterData>;
    ChapterList() = default;
    explicit ChapterList(std::shared_ptr<const List> shared) : list_(std::move(shared)) {}
    ChapterList& operator=(List own) {
        list_ = std::make_shared<const List>(std::move(own));
        return *this;
    }
    const List& get() const { return list_ ? *list_ : none(); }
    operator const List&() const { return get(); }  // NOLINT: reads like the list it is
    bool sharesWith(const List& other) const { return list_ && list_.get() == &other; }
    // The list with its owner, for records that must outlive a scene; null when empty.
    const std::shared_ptr<const List>& shared() const { return list_; }

    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const LPChapterData& operator[](std::size_t i) const { return get()[i]; }
    const LPChapterData& front() const { return get().front(); }
    const LPChapterData& back() const { return get().back(); }
    List::const_iterator begin() const { return get().begin(); }
    List::const_iterator end() const { return get().end(); }
    void clear() { list_.reset(); }

  private:
    static const List& none() {
        static const List empty;
        return empty;
    }
    std::shared_ptr<const List> list_;
};

class LPGameManager : public Component {
  public:
    static LPGameManager* instance;

    // Scene data.
    ChapterList chapters;

    // The current level; always names an existing level once chapters are set.
    LPSelectedLevel selectedLevel;
    // Levels over all chapters, counted once at creation.
    int levelCount = 0;

    // Scene data: the daily puzzles and what finishing one pays. The pool is read when first
    // played, not at start.
    LevelPool dailyPool;
    std::int32_t dailyPuzzleReward = 0;
    // The day (timestamp::day) whose daily puzzle is being played; nothing while the
    // selection is a chapter's level. LevelData and LevelTheme follow it.
    std::optional<std::int64_t> dailyDay;
    // Whether there is a pool to offer; a file not yet read counts until reading it fails.
    bool HasDaily() const { return dailyPool.offered(); }
    // The pool's levels, read on the first call (a broken file is logged then, and from then
    // on HasDaily() is false).
    const std::vector<LPLevelData>& DailyLevels() const;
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
    // The same records, held with the content they belong to (the chapters or the daily pool):
    // a screen that keeps them reads no copy, and they stay valid for as long as it holds them,
    // whatever the sequence selects next. Never null.
    std::shared_ptr<const LPLevelData> SharedLevelData() const;
    std::shared_ptr<const LPChapterTheme> SharedLevelTheme() const;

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
