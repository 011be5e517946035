// Feeds arbitrary bytes to the game's chapter parser and its daily-pool parser. A refusal must say
// where and why; whatever it accepts must hold every promise the game relies on without checking
// again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/data_json.h"
#include "core/level_loader.h"
#include "message_checks.h"
#include "platform/device.h"

namespace {

namespace limits = lp::level_limits;

// Always the low end: the scramble must keep the letters whatever the draws are.
class LowRandom final : public lp::Random {
  public:
    int range(int minInclusive, int) override { return minInclusive; }
    float value() override { return 0.0f; }
};

void require(bool promise) {
    if (!promise) std::abort();
}

void checkLevel(const lp::LPLevelData& level) {
    const int columns = level.gridSize.column, rows = level.gridSize.row;
    require(columns >= 1 && columns <= limits::kMaxBoardSide);
    require(rows >= 1 && rows <= limits::kMaxBoardSide);
    for (int axis = 0; axis < 3; ++axis) {
        const float s = level.spacing[axis];
        require(std::isfinite(s) && s >= 0.0f && s <= limits::kMaxSpacing);
    }
    require(level.board.columns() == columns && level.board.rows() == rows);
    require(level.board.squares().size() ==
            static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));

    require(!level.words.empty());
    std::map<std::pair<int, int>, int> covered;
    for (const lp::LPWordData& w : level.words) {
        require(w.word.size() >= static_cast<std::size_t>(limits::kMinWordLetters));
        require(w.word.size() <= static_cast<std::size_t>(limits::kMaxWordLetters));
        require(w.coordinates.size() == w.word.size());
        require(level.ContainsWord(w.word) == &w);  // listed once
        for (std::size_t k = 0; k < w.word.size(); ++k) {
            const lp::LPCell c = w.coordinates[k];
            require(level.InBound(c));
            const auto& square = level.board.board(c.column, c.row);
            require(square && square->letter == std::u16string(1, w.word[k]));
            ++covered[{c.column, c.row}];
        }
    }
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const auto& square = level.board.board(x, y);
            require(!square || covered.count({x, y}));  // every tile is in a word
            // The crossword reads the same squares with rows from the bottom.
            require(level.DataForCell(lp::LPCell(x, rows - 1 - y)) ==
                    (square ? &*square : nullptr));
        }
    }

    const std::u16string wheel = lp::LPLevelData::UnscrambledLetters(level.words);
    require(wheel.size() <= static_cast<std::size_t>(limits::kMaxWheelLetters));
    std::map<char16_t, int> available;
    for (const char16_t c : wheel) ++available[c];
    for (const lp::LPWordData& w : level.words) {
        std::map<char16_t, int> needed;
        for (const char16_t c : w.word) ++needed[c];
        for (const auto& [c, n] : needed) require(available[c] >= n);
    }
    LowRandom random;
    std::u16string scrambled = level.Letters(random), sorted = wheel;
    std::sort(scrambled.begin(), scrambled.end());
    std::sort(sorted.begin(), sorted.end());
    require(scrambled == sorted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The data tree's quick scan and the general parser agree: what the tree takes reads as
    // the same value, and what it calls ill-formed the general parser refuses too.
    {
        std::string why;
        const auto tree = lp::ParseDataJson(text, why);
        const auto general = nlohmann::json::parse(text, nullptr, false);
        if (tree)
            require(!general.is_discarded() && *tree == general);
        else if (why.rfind("is not well-formed JSON", 0) == 0)
            require(general.is_discarded());
    }
    // The same bytes as the daily pool: its levels keep the same promises.
    {
        std::vector<lp::LPLevelData> pool;
        std::vector<lp::LevelProblem> problems;
        lp::ParseLevelPool(text, "daily.json", pool, problems);
        if (problems.empty()) {
            require(!pool.empty() &&
                    pool.size() <= static_cast<std::size_t>(limits::kMaxPoolLevels));
            for (const lp::LPLevelData& level : pool) checkLevel(level);
        } else {
            for (const lp::LevelProblem& p : problems) require(!p.message.empty());
        }
    }
    lp::LPChapterData chapter;
    std::vector<lp::LevelProblem> problems;
    lp::ParseChapter(text, "chapter-01.json", 1, chapter, problems);
    if (!problems.empty()) {
        for (const lp::LevelProblem& p : problems) {
            require(p.file == "chapter-01.json" && !p.message.empty());
            lp::fuzz::requireReadableMessage(p.describe());
        }
        return 0;
    }
    require(!chapter.chapterName.empty());
    require(chapter.chapterName.size() <= 4 * limits::kMaxChapterNameLetters);
    require(!chapter.levels.empty() &&
            chapter.levels.size() <= static_cast<std::size_t>(limits::kMaxLevelsPerChapter));
    for (const lp::LPLevelData& level : chapter.levels) checkLevel(level);
    return 0;
}
