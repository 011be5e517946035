#pragma once
// Reads the level files (assets/levels/): index.json names the chapter files in play order,
// one JSON file per chapter. Every expectation the game has of the data is checked here,
// so nothing later has to guard against a bad board. A directory with a levels.pack (the
// browser build's, core/level_pack.h) is read from that file alone: the same chapters, made
// from the level files after these checks.

#include <cstddef>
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

// The range of every number and list in the level files. Anything outside is a load error
// naming the file, the field and the value as written; tools/levels/README.md has the table.
namespace level_limits {
inline constexpr int kMaxChapters = 99;           // entries of index.json "chapters"
inline constexpr int kMaxLevelsPerChapter = 200;  // entries of a chapter's "levels"
inline constexpr int kMaxBoardSide = 16;          // "grid" columns and rows, from 1
inline constexpr int kMinWordLetters = 3;         // a word's letters
inline constexpr int kMaxWordLetters = kMaxBoardSide;
inline constexpr int kMaxWheelLetters = 16;
inline constexpr int kMaxBonusWords = 500;   // entries of a level's "bonus"
inline constexpr double kMaxSpacing = 50.0;  // "spacing" x, y, z, canvas units, from 0
inline constexpr int kMaxPoolLevels = 1000;  // entries of the daily pool's "levels"
// Sizes of what the files may hold, checked before the work they would cost.
inline constexpr std::size_t kMaxIndexFileBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxChapterFileBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxPoolFileBytes = std::size_t{16} << 20;  // daily.json
inline constexpr std::size_t kMaxChapterNameLetters = 40;                // characters of "name"
inline constexpr std::size_t kMaxStyleNameBytes = 32;                    // "templates" style names
inline constexpr std::size_t kMaxFileNameBytes = 128;  // index.json chapter entries
}  // namespace level_limits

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

// LoadChapters a chapter at a time, for a caller that hands control back between them (the
// browser's main thread): the same records and the same first problem.
class ChapterLoader {
  public:
    // Reads index.json.
    explicit ChapterLoader(const std::filesystem::path& dir);
    ~ChapterLoader();
    ChapterLoader(ChapterLoader&&) noexcept;
    ChapterLoader& operator=(ChapterLoader&&) noexcept;

    // Whether every chapter is read, or a problem ended the reading.
    bool done() const;
    // Reads the next chapter, if any.
    void readNext();
    // Reads what is left, then the chapters or the first problem, once. Without a template
    // maker the theme templates stay null.
    ChapterLoad finish(const TemplateMaker& makeTemplate = {});

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Every problem of the whole level directory (index and all chapters); empty when all is well.
std::vector<LevelProblem> ValidateLevels(const std::filesystem::path& dir);
// Every problem of one chapter file.
std::vector<LevelProblem> ValidateChapterFile(const std::filesystem::path& path);

// A chapter that passed every check, with its place in index.json.
struct CheckedChapter {
    std::string file;
    int chapterNumber = 0;
    LPChapterData data;
};
// As ValidateLevels, and also hands back the chapters without problems (for tools that add
// checks of their own on top).
std::vector<LevelProblem> ValidateLevels(const std::filesystem::path& dir,
                                         std::vector<CheckedChapter>& clean);

// The chapter file names that index.json's text lists, in order; problems are appended (all
// of them, or only the first when stopAtFirst).
std::vector<std::string> ParseIndex(std::string_view json, bool stopAtFirst,
                                    std::vector<LevelProblem>& problems);

// The chapter in `json` (the content of `file`); problems are appended, `out` is complete
// only when none were found.
void ParseChapter(std::string_view json, const std::string& file, int chapterNumber,
                  LPChapterData& out, std::vector<LevelProblem>& problems);

// A pool of levels played one a day (assets/levels/daily.json): {"levels": [...]}, each level
// as in a chapter file, between 1 and kMaxPoolLevels of them. Problems are appended; `out`
// is complete only when none were found.
void ParseLevelPool(std::string_view json, const std::string& file, std::vector<LPLevelData>& out,
                    std::vector<LevelProblem>& problems);
// The same from a file.
std::vector<LevelProblem> LoadLevelPool(const std::filesystem::path& path,
                                        std::vector<LPLevelData>& out);

// A level pool read from its file the first time its levels are asked for, not at start: the
// daily pool is large and the first frame never shows it. Copies share one pool, read once.
class LevelPool {
  public:
    LevelPool() = default;  // no pool
    explicit LevelPool(std::vector<LPLevelData> levels);
    // Read later from `path`; no pool when there is no such file.
    static LevelPool FromFile(const std::filesystem::path& path);

    // Whether there is a pool to offer: levels given, or a file not yet found broken.
    bool offered() const;
    // The levels, read on the first call; empty when the file turned out broken.
    const std::vector<LPLevelData>& levels() const;
    // The same, owned with the pool: a level of it stays valid for as long as it is held.
    std::shared_ptr<const std::vector<LPLevelData>> sharedLevels() const;
    // What was wrong with the file, once read; empty when all was well.
    const std::vector<LevelProblem>& problems() const;

  private:
    struct State {
        std::filesystem::path path;
        bool read = false;
        std::vector<LPLevelData> levels;
        std::vector<LevelProblem> problems;
    };
    State* load() const;
    std::shared_ptr<State> state_;
};

}  // namespace lp
