// Writing the game's level model (core/level_data.h) as chapter files, the tool's colour
// themes, and the per-chapter summaries.
//
// assets/levels/index.json lists the chapter files in play order; each chapter file holds a
// name, a colour theme, template style names and the levels. Board rows are written from the
// top; word cells and coins are [column, row-from-top]. The game's loader
// (core/level_loader.h) is the one reader of these files.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "color.h"
#include "core/level_data.h"

namespace lp::levels {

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

// The chapter theme the game reads, and back.
LPChapterTheme toChapterTheme(const Theme& theme);
Theme fromChapterTheme(const LPChapterTheme& theme);

// Shape of one level, for the per-chapter summaries.
struct LevelStats {
    int wheel = 0;
    int words = 0;
    int targetWords = 0;
    int cols = 0;
    int rows = 0;
    double fill = 0.0;  // letter squares / board squares
};
LevelStats statsOf(const LPLevelData& level);

// One line per chapter: wheel sizes, words per level and fill ratio (min, mean, max).
std::string formatSummary(const std::vector<std::string>& chapterNames,
                          const std::vector<std::vector<LevelStats>>& stats);

// `"bonus": ["ARE", ...]`: a level's bonus words on one line, as the chapter files hold them.
std::string bonusLine(const std::vector<std::u16string>& words);

std::string writeChapterJson(const LPChapterData& chapter);
// The chapter file's theme member, from its key to its closing brace, as the files have it.
std::string writeThemeJson(const Theme& theme);
std::string writeIndexJson(const std::vector<std::string>& files);

}  // namespace lp::levels
