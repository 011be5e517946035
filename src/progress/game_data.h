#pragma once
// The player's record, exactly as the save file stores it.

#include <cstdint>
#include <vector>

#include "core/cell.h"

namespace lp {

// A list of levels as the save file stores it: the entries plus the length of the backing
// array and the modification counter, which grow the way the file's list type grows them.
struct LPSelectedLevelList {
    std::vector<LPSelectedLevel> items;
    std::int32_t capacity = 0;
    std::int32_t version = 0;

    // Appends; the backing array grows 0, 4, 8, 16, ... and every add bumps the counter
    // (up to the int32 maximum, where it stays).
    void Add(LPSelectedLevel level);
    bool Contains(LPSelectedLevel level) const;
    std::size_t Count() const { return items.size(); }
    bool operator==(const LPSelectedLevelList&) const = default;
};

struct GameData {
    bool sound = true;
    bool music = true;
    bool ads = true;
    std::int32_t playcount = 0;
    std::int32_t coins = 0;
    LPSelectedLevelList completedLevels;
    LPSelectedLevelList unlockedLevels;
    std::uint64_t lastPlayedDate = 0;  // see platform/timestamp.h

    GameData() = default;
    // A fresh record: switches on, (0, 0) unlocked, last played `now`.
    GameData(std::int32_t coinsAmount, std::uint64_t now);

    // Whether lastPlayedDate falls on the same calendar day as `now`.
    bool IsStillToday(std::uint64_t now) const;

    bool operator==(const GameData&) const = default;
};

}  // namespace lp
