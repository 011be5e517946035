// The daily pool: levels played one a day, apart from the chapters (assets/levels/daily.json).
#pragma once

#include <string>
#include <vector>

#include "dictionary.h"
#include "generate.h"
#include "validate.h"

namespace lp::levels {

inline constexpr const char* kPoolFile = "daily.json";
// A year of days, leap years included, before a puzzle comes round again.
inline constexpr int kDefaultPoolSize = 400;

// The shape of pool level i: a little above the chapters' average (about 6 wheel letters and
// 7.5 words), a seven-letter wheel every third day.
Target poolTarget(int index);

// {"levels": [...]}, each level as a chapter file writes it.
std::string writePoolJson(const std::vector<LPLevelData>& levels);

// The longest word of every level, upper case, as the generator keeps them apart.
std::vector<std::string> longestWords(const std::vector<LPLevelData>& levels);

// The pool's own checks on top of the loader's: the house rules of every level, and no
// longest word shared with another pool level or with a chapter (`chapterLongest`, upper
// case, with where it is). Problems go to `report`.
void checkPool(const std::vector<LPLevelData>& pool,
               const std::vector<std::pair<std::string, std::string>>& chapterLongest,
               Report& report);

}  // namespace lp::levels
