/*
 * Turns the level records into answers about squares and wheel letters. Cells count rows from the
 * bottom while a board stores them from the top, so the cell lookup flips the row. The wheel's
 * letters come in two steps, UnscrambledLetters and then ScrambleWord, and the first stands alone
 * so that checks on it do not depend on a scramble.
 */
#include "core/level_data.h"

#include <algorithm>
#include <numeric>

#include "platform/device.h"

namespace lp {

LPLevelBoardData::LPLevelBoardData(int x, int y) {
    if (x <= 0) return;
    columns_ = x;
    rows_ = std::max(y, 0);
    squares_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

const LPCubeData* LPLevelData::DataForCell(LPCell cell) const {
    // In a grid of 5 rows, cell row 0 at the bottom reads board row 4.
    const auto& entry = board.board(cell.column, gridSize.row - cell.row - 1);
    return entry ? &*entry : nullptr;
}

const LPWordData* LPLevelData::ContainsWord(std::u16string_view word) const {
    for (const LPWordData& w : words) {
        if (w.word == word) return &w;
    }
    return nullptr;
}

bool LPLevelData::IsBonusWord(std::u16string_view word) const {
    return std::find(bonus.begin(), bonus.end(), word) != bonus.end();
}

std::u16string LPLevelData::UnscrambledLetters(const std::vector<LPWordData>& words) {
    if (words.empty()) return {};
    // Indices are sorted, not words, so the caller's list keeps its order; stability leaves the
    // first listed of equal lengths in front.
    std::vector<std::size_t> order(words.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return words[a].word.size() > words[b].word.size();
    });
    // The longest word goes in whole, repeats included: HELLO and SHOE give HELLOS.
    std::u16string letters = words[order[0]].word;
    for (std::size_t k = 1; k < order.size(); ++k) {
        // A character already in the string, even once, is not added again; one this word
        // adds is then in the string for the word's own repeats.
        for (const char16_t c : words[order[k]].word) {
            if (letters.find(c) == std::u16string::npos) letters.push_back(c);
        }
    }
    return letters;
}

std::u16string LPLevelData::UniqueLetters(const std::vector<LPWordData>& words, Random& random) {
    if (words.empty()) return {};
    return ScrambleWord(UnscrambledLetters(words), random);
}

std::u16string LPLevelData::ScrambleWord(std::u16string_view word, Random& random) {
    SeededRandom rng = SeededRandom::derivedFrom(random);
    std::u16string remaining(word);
    std::u16string out;
    out.reserve(remaining.size());
    while (!remaining.empty()) {
        // Up to but excluding the last index: the last character is drawn only when alone.
        const int index = rng.range(0, static_cast<int>(remaining.size()) - 1);
        out.push_back(remaining[static_cast<std::size_t>(index)]);
        remaining.erase(static_cast<std::size_t>(index), 1);
    }
    return out;
}

}  // namespace lp
