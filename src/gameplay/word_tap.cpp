/*
 * Turns a click into a world point, collects the found words with a tile there and hands the list
 * to the card. No turn is stored here: the word the card is showing decides which comes first.
 */
#include "gameplay/word_tap.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "screens/meaning_card.h"

namespace lp {

std::vector<std::string> LPWordTap::WordsAt(Vec2 worldXY, const std::string& previous) const {
    if (!crossword) return {};
    std::vector<std::string> under;
    for (const LPWordData& w : crossword->foundWords()) {
        for (const LPCell c : w.coordinates) {
            const LPCube* cube = crossword->CubeForCellWordCoordinate(c);
            if (cube && hitsRect(cube->view().worldMatrix(), cube->view().localRect(), worldXY)) {
                under.push_back(Utf8(w.word));
                // One hit is enough: a word is listed once.
                break;
            }
        }
    }
    const auto at = std::find(under.begin(), under.end(), previous);
    // With CAT and TAR here, previous CAT gives TAR, CAT; previous TAR, the last, leaves the order
    // alone, so CAT leads again.
    if (at != under.end()) std::rotate(under.begin(), at + 1, under.end());
    return under;
}

void LPWordTap::OnPointerClick(PointerEventData& data) {
    if (!card || data.dragging) return;
    const Vec3 w = runtime().camera().screenToWorld(data.position, 0.0f);
    // The same tile again cycles through the words crossing there.
    const auto words = WordsAt({w.x, w.y}, card->showing() ? card->word() : std::string());
    // A tap beside the found words puts the card away.
    card->Show(words);
}

}  // namespace lp
