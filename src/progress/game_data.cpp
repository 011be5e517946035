#include "progress/game_data.h"

#include <algorithm>
#include <limits>

#include "platform/timestamp.h"

namespace lp {

void LPSelectedLevelList::Add(LPSelectedLevel level) {
    if (static_cast<std::int32_t>(items.size()) == capacity)
        capacity = capacity == 0 ? 4 : capacity * 2;
    items.push_back(level);
    // Saturates like the play count: a counter that has seen that many changes stays there.
    if (version < std::numeric_limits<std::int32_t>::max()) ++version;
}

bool LPSelectedLevelList::Contains(LPSelectedLevel level) const {
    return std::find(items.begin(), items.end(), level) != items.end();
}

GameData::GameData(std::int32_t coinsAmount, std::uint64_t now)
    : coins(coinsAmount), lastPlayedDate(now) {
    unlockedLevels.Add({0, 0});
}

bool GameData::IsStillToday(std::uint64_t now) const {
    return timestamp::day(lastPlayedDate) == timestamp::day(now);
}

}  // namespace lp
