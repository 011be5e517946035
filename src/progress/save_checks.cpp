#include "progress/save_checks.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/timestamp.h"

namespace lp {

namespace {

std::string levelText(LPSelectedLevel l) {
    return "(" + std::to_string(l.chapter) + ", " + std::to_string(l.level) + ")";
}

std::string listOddity(const char* name, const LPSelectedLevelList& list,
                       const std::vector<LPChapterData>& chapters) {
    // Entries are only ever appended, each once, and the counter counts the appends.
    if (list.version != static_cast<std::int32_t>(list.items.size()))
        return std::string(name) + " counts " + std::to_string(list.version) + " changes for " +
               std::to_string(list.items.size()) + " entries";
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    for (const LPSelectedLevel& l : list.items) {
        if (!seen.emplace(l.chapter, l.level).second)
            return std::string(name) + " lists " + levelText(l) + " twice";
        const bool known = chapters.empty() ||
                           (l.chapter >= 0 &&
                            static_cast<std::size_t>(l.chapter) < chapters.size() && l.level >= 0 &&
                            static_cast<std::size_t>(l.level) <
                                chapters[static_cast<std::size_t>(l.chapter)].levels.size());
        if (!known)
            return std::string(name) + " names " + levelText(l) + ", a level the game lacks";
    }
    return {};
}

}  // namespace

std::string SaveOddity(const GameData& d, const std::vector<LPChapterData>& chapters) {
    if (d.coins < 0) return "coins are " + std::to_string(d.coins);
    if (d.playcount < 0) return "the play count is " + std::to_string(d.playcount);
    if ((d.lastPlayedDate & timestamp::kLocalKind) == 0)
        return "lastPlayedDate is not a local time";
    if (std::string odd = listOddity("completedLevels", d.completedLevels, chapters); !odd.empty())
        return odd;
    if (std::string odd = listOddity("unlockedLevels", d.unlockedLevels, chapters); !odd.empty())
        return odd;
    // Not asked: whether a completed level is unlocked, or the first level is. An edit may
    // well leave those out, and the game mends them on its own.
    return {};
}

}  // namespace lp
