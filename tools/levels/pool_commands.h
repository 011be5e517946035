// The tool's daily-pool and meanings steps, and what `validate` checks of them.
#pragma once

#include <string>
#include <vector>

#include "core/level_loader.h"
#include "daily.h"
#include "generate.h"
#include "meanings.h"

namespace lp::levels {

struct PoolCommand {
    GenerateOptions options;  // seed and board limits
    int count = 0;
    std::string levelsDir;  // the chapters, whose longest words the pool keeps clear of
    std::string out;        // the pool file
    std::string blocklist;
    std::vector<std::string> lists;
};
int runPool(const PoolCommand& command);

struct MeaningsCommand {
    std::string levelsDir;  // chapters and the daily pool
    std::string wordnetDir;
    std::string out;
};
int runMeanings(const MeaningsCommand& command);

// The daily pool beside the chapters (when the folder has one) and the meanings file's
// coverage (when `meaningsFile` exists). Prints a line for each, adds its problems to
// `problems` (a coverage below kMinMeaningShare is one).
inline constexpr double kMinMeaningShare = 0.95;
void validateExtras(const std::string& dir, const std::string& meaningsFile,
                    std::vector<LevelProblem>& problems, std::vector<std::string>& notes);

}  // namespace lp::levels
