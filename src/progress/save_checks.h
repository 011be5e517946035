#pragma once
// What no save this game wrote can hold. A file that differs from the last one the game wrote
// and holds one of these was changed by damage the format cannot show (a flipped bit in a
// level number, say), not by an edit that means something.

#include <string>
#include <vector>

#include "core/level_data.h"
#include "progress/game_data.h"

namespace lp {

// The first oddity of the record, for the log; empty when there is none. `chapters` are the
// game's (a level outside them is odd); without any, levels are not checked against them.
std::string SaveOddity(const GameData& record, const std::vector<LPChapterData>& chapters);

}  // namespace lp
