#pragma once
// The crossword's templates: a tile (LPCube) and the letter object that drops into it when
// its word is found (LPCubeLetter), both in a chapter's colours.

#include <memory>

#include "core/level_data.h"
#include "platform/runtime.h"

namespace lp {

// The letter object of a tile. It sizes itself to the tile it is cloned into.
std::shared_ptr<const Template> MakeTileLetterTemplate(const LPChapterStyle& style);

// Corner radius of a tile of this style and size: "square" tiles have sharp corners.
float TileCornerRadius(const LPChapterStyle& style, Vec2 size);

}  // namespace lp
