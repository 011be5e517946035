#pragma once
// Taps on the crossword: a tap on a tile of a found word shows that word's meaning card. On a
// tile where two found words cross, a second tap shows the other word.

#include <string>

#include "platform/input.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class LPCrossword;
class LPMeaningCard;

class LPWordTap : public Component, public PointerClickHandler {
  public:
    // Scene data.
    LPCrossword* crossword = nullptr;
    LPMeaningCard* card = nullptr;

    // The found word with a tile under the world point (x, y); after `previous`, the next
    // such word, so crossing words take turns. Empty when no found word's tile is there.
    std::string WordAt(Vec2 worldXY, const std::string& previous = {}) const;

    void OnPointerClick(PointerEventData& data) override;

  private:
    std::string _last;
};

}  // namespace lp
