// The board's part in keeping a level's progress: what it reports for the second record and
// how a saved state comes back onto fresh tiles.
#include <algorithm>

#include "core/text.h"
#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "progress/progress_record.h"

namespace lp {

void LPCrossword::watchProgress(LPCube& cube) {
    cube.progressChanged = [this] { EventProgressChanged.raise(); };
}

LevelInProgress LPCrossword::Progress() const {
    LevelInProgress out;
    for (const LPWordData& w : _foundedWords) out.foundWords.push_back(Utf8(w.word));
    EnumurateGrid([&](LPCell cell, bool&) {
        const LPCube* cube = CubeForCell(cell);
        if (!cube) return;
        if (cube->openedByHint()) out.hintCells.push_back(cell);
        if (cube->coinCollected()) out.coinCells.push_back(cell);
    });
    return out;
}

bool LPCrossword::RestoreProgress(const LevelInProgress& state) {
    // Everything is checked before anything is applied: a state that no longer fits the
    // level (its file changed) is dropped whole.
    std::vector<const LPWordData*> words;
    for (const std::string& text : state.foundWords) {
        const LPWordData* entry = levelData().ContainsWord(Utf16(text));
        if (!entry || std::find(words.begin(), words.end(), entry) != words.end()) return false;
        words.push_back(entry);
    }
    // A level whose every word is found is complete; it never resumes.
    if (!levelData().words.empty() && words.size() >= levelData().words.size()) return false;
    for (const LPWordData* w : words)
        for (LPCell c : w->coordinates)
            if (!CubeForCellWordCoordinate(c)) return false;
    for (LPCell c : state.hintCells)
        if (!CubeForCell(c)) return false;
    for (LPCell c : state.coinCells) {
        const LPCube* cube = CubeForCell(c);
        if (!cube || !cube->hasCoin()) return false;
    }

    for (const LPWordData* w : words) {
        _foundedWords.push_back(*w);
        for (LPCell c : w->coordinates) CubeForCellWordCoordinate(c)->RestoreOpen();
    }
    for (LPCell c : state.hintCells) CubeForCell(c)->RestoreHint();
    for (LPCell c : state.coinCells) CubeForCell(c)->RestoreCoinCollected();
    EnumurateGrid([&](LPCell cell, bool&) {
        if (LPCube* cube = CubeForCell(cell)) cube->CollectOpenCoin();
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// The tile

void LPCube::RestoreOpen() {
    if (_showHint) return;  // a tile where two found words cross
    _showHint = true;
    CreateLetter(/*animate=*/false);
}

void LPCube::RestoreHint() {
    _hinted = true;
    if (_showHint) return;  // a found word opened it too
    _showHint = true;
    if (cubeText && _data) cubeText->setText(Utf8(_data->letter));
}

void LPCube::RestoreCoinCollected() {
    _coinCollected = true;
    _enableCoin = false;
    if (View* icon = coinView()) icon->destroy();
}

void LPCube::CollectOpenCoin() {
    if (_showHint && !_coinCollected) CoinAnimation();
}

void LPCube::coinLanded() {
    _coinCollected = true;
    if (progressChanged) progressChanged();
}

}  // namespace lp
