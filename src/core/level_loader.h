#pragma once
// Reads the level files (assets/levels/): index.json names the chapter files in play order,
// one JSON file per chapter. Every expectation the game has of the data is checked here,
// so nothing later has to guard against a bad board.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/level_data.h"

namespace lp {

struct Template;

// One thing wrong with the level data, located as a player would count.
struct LevelProblem {
    std::string file;       // file name, e.g. "chapter-03.json"
    int chapterNumber = 0;  // 1-based position in index.json; 0 when not known
    std::string chapter;    // the chapter's name, when it could be read
    int level = 0;          // 1-based; 0 for the file or chapter as a whole
    std::string message;    // what is wrong

    // "chapter-03.json, chapter 3 "Morning Dew", level 7: <message>"
    std::string describe() const;
};

enum class TemplateKind { CrosswordLetter, LetterBoardLetter };
// Builds a chapter's tile or wheel-letter template from its style; see LPChapterTheme.
using TemplateMaker =
    std::function<std::shared_ptr<const Template>(TemplateKind kind, const LPChapterStyle& style)>;

struct ChapterLoad {
    std::vector<LPChapterData> chapters;
    std::optional<LevelProblem> error;  // the first problem; chapters is empty then
    explicit operator bool() const { return !error; }
};

// index.json and every chapter it lists, in order. Stops at the first problem. Without a
// template maker the theme templates stay null.
ChapterLoad LoadChapters(const std::filesystem::path& dir, const TemplateMaker& makeTemplate = {});

// Every problem of the whole level directory (index and all chapters); empty when all is well.
std::vector<LevelProblem> ValidateLevels(const std::filesystem::path& dir);
// Every problem of one chapter file.
std::vector<LevelProblem> ValidateChapterFile(const std::filesystem::path& path);

// The chapter in `json` (the content of `file`); problems are appended, `out` is complete
// only when none were found.
void ParseChapter(std::string_view json, const std::string& file, int chapterNumber,
                  LPChapterData& out, std::vector<LevelProblem>& problems);

}  // namespace lp
