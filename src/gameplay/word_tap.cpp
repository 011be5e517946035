#include "gameplay/word_tap.h"

#include <vector>

#include "core/text.h"
#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "screens/meaning_card.h"

namespace lp {

std::string LPWordTap::WordAt(Vec2 worldXY, const std::string& previous) const {
    if (!crossword) return {};
    std::vector<std::string> under;
    for (const LPWordData& w : crossword->foundWords()) {
        for (const LPCell c : w.coordinates) {
            const LPCube* cube = crossword->CubeForCellWordCoordinate(c);
            if (cube && hitsRect(cube->view().worldMatrix(), cube->view().localRect(), worldXY)) {
                under.push_back(Utf8(w.word));
                break;
            }
        }
    }
    if (under.empty()) return {};
    for (std::size_t i = 0; i < under.size(); ++i)
        if (under[i] == previous) return under[(i + 1) % under.size()];
    return under.front();
}

void LPWordTap::OnPointerClick(PointerEventData& data) {
    if (!card || data.dragging) return;
    const Vec3 w = runtime().camera().screenToWorld(data.position, 0.0f);
    // The same tile again cycles through the words crossing there.
    const std::string word = WordAt({w.x, w.y}, card->showing() ? _last : std::string());
    if (word.empty()) {
        card->Hide();  // a tap beside the found words puts the card away
        return;
    }
    _last = word;
    card->Show(word);
}

}  // namespace lp
