// Checks of level folders. The file format and every rule of a playable level are the game's
// own loader's (core/level_loader.h): what it refuses, this refuses, with the same message.
// On top come the house rules the generator keeps for the shipped game (coins, compact
// boards, letters of the longest word, no longest word twice, distinct names and themes,
// readable colours); a level the game can play may break those.
#pragma once

#include <string>
#include <vector>

#include "core/level_loader.h"
#include "level_file.h"

namespace lp::levels {

// Collects problems under the file, chapter and level being looked at.
class Report {
  public:
    std::vector<LevelProblem> problems;
    std::string file;
    int chapterNumber = 0;  // 1-based; 0 when the problem is not about one chapter
    std::string chapter;
    int level = 0;  // 1-based; 0 when the problem is not about one level
    void add(std::string what) {
        problems.push_back({file, chapterNumber, chapter, level, std::move(what)});
    }
};

// The house rules of one level the game's loader accepted.
void checkLevel(const LPLevelData& level, Report& report);

// Theme colours: the contrast of every pair in inkPairs().
void checkTheme(const Theme& theme, Report& report);

struct FolderResult {
    std::vector<LevelProblem> problems;
    std::vector<std::string> chapterNames;
    std::vector<std::vector<LevelStats>> stats;
    int levels = 0;
};

// index.json and every chapter file it lists, plus the rules across levels.
FolderResult validateFolder(const std::string& dir);

}  // namespace lp::levels
