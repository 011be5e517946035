// The level-data records as the chapter files carry them, and their JSON writer.
//
// assets/levels/index.json lists the chapter files in play order; each chapter file holds a
// name, a colour theme, template style names and the levels. Board rows are written from the
// top; word cells and coins are [column, row-from-top].
#pragma once

#include <array>
#include <string>
#include <vector>

#include "color.h"

namespace lp::levels {

struct Cell {
    int col = 0;
    int row = 0;  // from the top
    bool operator==(const Cell&) const = default;
};

struct WordEntry {
    std::u32string word;
    std::vector<Cell> cells;
};

constexpr char32_t kNoTile = U'.';

struct Level {
    int cols = 0;
    int rows = 0;
    std::array<double, 3> spacing{12, 12, 0};
    std::vector<std::u32string> board;  // `rows` strings of `cols` characters
    std::vector<Cell> coins;
    std::vector<WordEntry> words;
};

// Theme colours in file order.
constexpr std::array<const char*, 7> kThemeKeys = {
    "background", "button", "letterBoard", "tile", "tileLetter", "wheelLetter", "wheelText"};

struct Theme {
    std::string name;            // for the tool's own reports; not written
    std::array<Rgba, 7> colors;  // in kThemeKeys order
    Rgba tile() const { return colors[3]; }
    Rgba tileLetter() const { return colors[4]; }
    Rgba wheelLetter() const { return colors[5]; }
    Rgba wheelText() const { return colors[6]; }
};

struct Chapter {
    std::string name;
    Theme theme;
    std::string tileTemplate = "rounded";
    std::string letterTemplate = "round";
    std::vector<Level> levels;
};

// Shape of one level, for the per-chapter summaries.
struct LevelStats {
    int wheel = 0;
    int words = 0;
    int targetWords = 0;
    int cols = 0;
    int rows = 0;
    double fill = 0.0;  // letter squares / board squares
};

// One line per chapter: wheel sizes, words per level and fill ratio (min, mean, max).
std::string formatSummary(const std::vector<std::string>& chapterNames,
                          const std::vector<std::vector<LevelStats>>& stats);

// The wheel before its scramble: words sorted longest first (stable), the longest word
// whole, then each further word's distinct characters not yet in the string.
std::u32string wheelLetters(const std::vector<std::u32string>& words);

// True when `word` can be spelled using each wheel letter at most once.
bool canSpell(const std::u32string& wheel, const std::u32string& word);

std::string writeChapterJson(const Chapter& chapter);
std::string writeIndexJson(const std::vector<std::string>& files);

}  // namespace lp::levels
