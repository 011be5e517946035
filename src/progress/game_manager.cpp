/*
 * Answers which level and theme are in play, and moves the selection through the chapters in
 * order. LevelData and LevelTheme choose between the day in dailyDay and selectedLevel, and the
 * Shared versions return the same record together with the list that owns it. Where nothing
 * matches, shared empty records stand in. The chapters must be in place before awake, which counts
 * their levels once into levelCount.
 */
#include "progress/game_manager.h"

#include "platform/runtime.h"
#include "progress/daily_puzzle.h"

#include <spdlog/spdlog.h>

namespace lp {

LPGameManager* LPGameManager::instance = nullptr;

void LPGameManager::awake() {
    if (instance && instance != this) {
        view().destroy();  // the first manager and its selection stay
        return;
    }
    view().markPersistent();
    instance = this;
    selectedLevel = {0, 0};
    levelCount = LevelCount();
    runtime().setTargetFrameRate(60);
}

void LPGameManager::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the first manager.
    if (instance == this) instance = nullptr;
}

namespace {
// What the selection reads when it names no record: shared empty ones.
const std::shared_ptr<const LPLevelData>& noLevel() {
    static const auto none = std::make_shared<const LPLevelData>();
    return none;
}
const std::shared_ptr<const LPChapterTheme>& noTheme() {
    static const auto none = std::make_shared<const LPChapterTheme>();
    return none;
}

bool names(const std::vector<LPChapterData>& chapters, LPSelectedLevel sl) {
    return sl.chapter >= 0 && static_cast<std::size_t>(sl.chapter) < chapters.size() &&
           sl.level >= 0 &&
           static_cast<std::size_t>(sl.level) <
               chapters[static_cast<std::size_t>(sl.chapter)].levels.size();
}
}  // namespace

const std::vector<LPLevelData>& LPGameManager::DailyLevels() const {
    // Asked before levels(), which does the reading: after a failed read offered() is false, so
    // the warning comes once.
    const bool unread = dailyPool.offered();
    const std::vector<LPLevelData>& levels = dailyPool.levels();
    // The daily puzzle is an extra: without its pool the rest of the game plays on.
    if (unread && levels.empty() && !dailyPool.problems().empty())
        spdlog::warn("no daily puzzle: {}", dailyPool.problems().front().describe());
    return levels;
}

const LPLevelData& LPGameManager::DailyLevel(std::int64_t day) const {
    const std::vector<LPLevelData>& pool = DailyLevels();
    if (pool.empty()) return *noLevel();
    return pool[DailyLevelIndex(day, pool.size())];
}

const LPChapterTheme& LPGameManager::DailyTheme(std::int64_t day) const {
    if (chapters.empty()) return *noTheme();
    // Turns by the number of chapters, not of pool levels: with 4 chapters, days 8 and 12 both get
    // the first theme.
    return chapters[DailyLevelIndex(day, chapters.size())].chapterTheme;
}

const LPLevelData& LPGameManager::LevelData() const {
    if (dailyDay) return DailyLevel(*dailyDay);
    if (!names(chapters, selectedLevel)) return *noLevel();
    return chapters[static_cast<std::size_t>(selectedLevel.chapter)]
        .levels[static_cast<std::size_t>(selectedLevel.level)];
}

const LPChapterTheme& LPGameManager::LevelTheme() const {
    if (dailyDay) return DailyTheme(*dailyDay);
    // Only the chapter is checked, so a level out of range still gets its chapter's colours.
    if (selectedLevel.chapter < 0 ||
        static_cast<std::size_t>(selectedLevel.chapter) >= chapters.size())
        return *noTheme();
    return chapters[static_cast<std::size_t>(selectedLevel.chapter)].chapterTheme;
}

std::shared_ptr<const LPLevelData> LPGameManager::SharedLevelData() const {
    const LPLevelData& level = LevelData();
    // Compared by address: the empty record lies in neither list, so it comes with its own owner.
    if (&level == noLevel().get()) return noLevel();
    // The daily level lies in the pool, read at run time; every other in the chapters.
    if (dailyDay) return std::shared_ptr<const LPLevelData>(dailyPool.sharedLevels(), &level);
    // The pointer aims at one level but holds the whole list, which keeps the level alive without
    // a copy.
    return std::shared_ptr<const LPLevelData>(chapters.shared(), &level);
}

std::shared_ptr<const LPChapterTheme> LPGameManager::SharedLevelTheme() const {
    const LPChapterTheme& theme = LevelTheme();
    if (&theme == noTheme().get()) return noTheme();
    return std::shared_ptr<const LPChapterTheme>(chapters.shared(), &theme);
}

LPSelectedLevel LPGameManager::Next() const {
    const int c = selectedLevel.chapter, l = selectedLevel.level;
    const int chapterCount = static_cast<int>(chapters.size());
    if (c >= 0 && c < chapterCount &&
        l + 1 < static_cast<int>(chapters[static_cast<std::size_t>(c)].levels.size()))
        return {c, l + 1};
    // With chapters of 3 and 2 levels, (0, 1) gives (0, 2), (0, 2) gives (1, 0), and (1, 1) wraps
    // to (0, 0).
    if (c + 1 < chapterCount && c + 1 >= 0) return {c + 1, 0};
    return {0, 0};
}

bool LPGameManager::SetNextLevel() {
    const LPSelectedLevel next = Next();
    // With a single chapter the wrap to (0, 0) also counts as the same chapter.
    const bool sameChapter = next.chapter == selectedLevel.chapter;
    selectedLevel = next;
    return sameChapter;
}

int LPGameManager::LevelCount() const {
    int count = 0;
    for (const LPChapterData& c : chapters) count += static_cast<int>(c.levels.size());
    return count;
}

}  // namespace lp
