// Checks of level folders: the file format the game's loader reads, and the layout and
// content rules every shipped level keeps. Every problem is listed, none stops the run.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "level_file.h"

namespace lp::levels {

struct Problem {
    std::string file;
    int chapter = -1;  // zero-based; -1 when the problem is not about one chapter
    int level = -1;    // zero-based; -1 when the problem is not about one level
    std::string what;
};

// "chapter-01.json: chapter 1 level 3: ..." with one-based numbers.
std::string describe(const Problem& p);

constexpr int kMaxBoardSide = 16;

// Collects problems under the file, chapter and level being looked at.
class Report {
  public:
    std::vector<Problem> problems;
    std::string file;
    int chapter = -1;
    int level = -1;
    void add(std::string what) { problems.push_back({file, chapter, level, std::move(what)}); }
};

// Layout and content rules of one level that parsed: word cells, letters, wheel, crossings,
// connection, touching, compactness, coins. Fills `stats` when given.
void checkLevel(const Level& level, Report& report, LevelStats* stats = nullptr);

// Format checks of one level object; the parsed level when its shape allows further checks.
bool parseLevel(const nlohmann::json& j, Level& out, Report& report);

// Theme colours: the contrast of every pair in inkPairs().
void checkTheme(const Theme& theme, Report& report);

struct FolderResult {
    std::vector<Problem> problems;
    std::vector<std::string> chapterNames;
    std::vector<std::vector<LevelStats>> stats;
    int levels = 0;
};

// index.json and every chapter file it lists, plus the rules across levels (no longest word
// twice, distinct chapter names, at least ten themes when there are ten chapters).
FolderResult validateFolder(const std::string& dir);

}  // namespace lp::levels
