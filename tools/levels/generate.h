// The level generator: a difficulty curve over the whole game, a base word per level whose
// letters make the wheel, sub-words of it laid out as a compact crossword, coins and themes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dictionary.h"
#include "level_file.h"

namespace lp::levels {

struct GenerateOptions {
    std::uint64_t seed = 1;
    int chapters = 40;
    int levelsPerChapter = 25;
    int maxCols = 10;
    int maxRows = 10;
};

// What a level aims for; the generator may fall short on words when the pool runs dry.
struct Target {
    int wheel = 3;
    int words = 3;
};
Target targetFor(int chapter, int level, int chapters, int levelsPerChapter);

struct GenerateResult {
    std::vector<LPChapterData> chapters;
    std::vector<std::vector<LevelStats>> stats;  // per chapter, per level
    std::vector<std::string> warnings;
    std::string error;  // set when a level could not be made at all
};

// Builds every chapter. `progress` (may be empty) is called after each level with
// (levels done, levels in total). The same options and dictionary give the same result.
GenerateResult generate(const GenerateOptions& options, const Dictionary& dict,
                        const std::function<void(int, int)>& progress);

// Levels played apart from the chapters: level i has the shape `targets[i]`, drawn from the
// common and the less common words alike, and none has a longest word of `usedBases` (upper
// case) or of another pool level. Same inputs, same levels.
struct PoolResult {
    std::vector<LPLevelData> levels;
    std::vector<LevelStats> stats;
    std::vector<std::string> warnings;
    std::string error;
};
PoolResult generatePool(const GenerateOptions& options, const Dictionary& dict,
                        const std::vector<Target>& targets,
                        const std::vector<std::string>& usedBases);

// Writes index.json and chapter-NN.json into `dir` (created if missing).
// Gives every chapter file listed in dir/index.json the generated theme of its place
// (chapterTheme), changing nothing else in the files: the theme member is replaced where it
// stands. Files already holding their theme are left untouched. `changed` counts the files
// written.
bool rewriteThemes(const std::string& dir, int& changed, std::string& error);

bool writeLevelFiles(const std::vector<LPChapterData>& chapters, const std::string& dir,
                     std::string& error);

}  // namespace lp::levels
