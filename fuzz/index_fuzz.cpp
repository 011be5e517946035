// Feeds arbitrary bytes to the parser of the level folder's index.json. A refusal is one short,
// readable message per problem; what it accepts names plain files of the folder, each once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/level_loader.h"
#include "message_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool stopAtFirst : {true, false}) {
        std::vector<lp::LevelProblem> problems;
        const std::vector<std::string> names = lp::ParseIndex(text, stopAtFirst, problems);
        for (const lp::LevelProblem& p : problems) {
            if (p.file != "index.json") std::abort();
            lp::fuzz::requireReadableMessage(p.describe());
        }
        if (stopAtFirst && problems.size() > 1) std::abort();
        if (names.size() > static_cast<std::size_t>(lp::level_limits::kMaxChapters)) std::abort();
        for (const std::string& n : names) {
            if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos ||
                n.size() > lp::level_limits::kMaxFileNameBytes)
                std::abort();
        }
        if (problems.empty()) {
            std::vector<std::string> sorted = names;
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) std::abort();
        }
    }
    return 0;
}
