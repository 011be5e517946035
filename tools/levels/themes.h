// The chapters' colour themes and names.
#pragma once

#include <string>
#include <vector>

#include "level_file.h"

namespace lp::levels {

const std::vector<Theme>& themes();
// Name of chapter `idx` (zero-based); distinct for the first chapterNameCount() chapters.
std::string chapterName(int idx);
int chapterNameCount();
// Theme of chapter `idx`: chosen per named chapter, then cycling through themes().
const Theme& chapterTheme(int idx);

}  // namespace lp::levels
