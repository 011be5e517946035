// Crossword layout: words placed one by one, each crossing a word already on the grid, under
// the rule that words touch only where they cross.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lp::levels {

struct PlacedWord {
    std::string text;
    int col = 0;  // first letter, rows counted from the top
    int row = 0;
    bool vertical = false;
};

struct Layout {
    int cols = 0;
    int rows = 0;
    int filled = 0;  // squares with a letter
    std::vector<PlacedWord> words;
    double fillRatio() const { return cols > 0 && rows > 0 ? double(filled) / (cols * rows) : 0.0; }
};

// Places `first` across, then tries each of `others` in order, putting it where it crosses
// the grid and keeps the bounding box smallest, until `target` words are down. Words that
// fit nowhere are skipped. Nothing when fewer than `target` words could be placed within
// maxCols x maxRows.
std::optional<Layout> layoutWords(const std::string& first,
                                  const std::vector<const std::string*>& others, int target,
                                  int maxCols, int maxRows);

}  // namespace lp::levels
