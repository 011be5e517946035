#pragma once
// Taps on the crossword: a tap on a tile of a found word shows that word's meaning card. On a
// tile where two found words cross, a second tap shows the other word.

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class LPCrossword;
class LPMeaningCard;

class LPWordTap : public Component, public PointerClickHandler {
  public:
    // Scene data: the crossword on this view and the card on the same screen (which goes
    // whole).
    LPCrossword* crossword = nullptr;
    LPMeaningCard* card = nullptr;

    // The found words with a tile under the world point (x, y), in the order found, starting
    // after `previous` when it is one of them, so crossing words take turns. Empty when no
    // found word's tile is there.
    std::vector<std::string> WordsAt(Vec2 worldXY, const std::string& previous = {}) const;

    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace lp
