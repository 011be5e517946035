#pragma once
// The authored level and chapter records. The game only reads them; the loader
// (core/level_loader.h) makes them from the level files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cell.h"
#include "platform/types.h"

namespace lp {

class Random;
struct Template;

// One byte: with the letter beside it a square takes four bytes, not eight.
enum class LPCubeFeature : std::uint8_t { None = 0, Coin = 1 };

// A square's letter: one UTF-16 unit (every board letter is one), none for an empty square.
// Two bytes, not a string: a thousand levels hold tens of thousands of squares.
class LPLetter {
  public:
    LPLetter() = default;
    explicit LPLetter(std::u16string_view text) : unit_(text.empty() ? u'\0' : text.front()) {}
    operator std::u16string_view() const {
        return unit_ ? std::u16string_view(&unit_, 1) : std::u16string_view();
    }
    bool empty() const { return unit_ == u'\0'; }
    std::size_t size() const { return empty() ? 0 : 1; }
    void push_back(char16_t unit) { unit_ = unit; }
    bool operator==(const LPLetter&) const = default;
    friend bool operator==(const LPLetter& a, std::u16string_view b) {
        return std::u16string_view(a) == b;
    }

  private:
    char16_t unit_ = u'\0';
};

// One square of a board. An empty letter means the square has no tile.
struct LPCubeData {
    LPLetter letter;
    LPCubeFeature feature = LPCubeFeature::None;

    LPCubeData() = default;
    LPCubeData(std::u16string_view letter_, LPCubeFeature feature_)
        : letter(letter_), feature(feature_) {}
    bool operator==(const LPCubeData&) const = default;
};
static_assert(sizeof(std::optional<LPCubeData>) <= 6, "a board square stays small");

// A board: its squares in one block, column after column; y = row counted from the TOP, x =
// column from the left. An empty entry has no data.
struct LPLevelBoardData {
    LPLevelBoardData() = default;
    // x columns of y empty entries each; no columns when x <= 0.
    LPLevelBoardData(int x, int y);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The entry at column x, row y; callers stay inside the board.
    std::optional<LPCubeData>& board(int x, int y) { return squares_[index(x, y)]; }
    const std::optional<LPCubeData>& board(int x, int y) const { return squares_[index(x, y)]; }
    const std::vector<std::optional<LPCubeData>>& squares() const { return squares_; }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(rows_) +
               static_cast<std::size_t>(y);
    }
    int columns_ = 0, rows_ = 0;
    std::vector<std::optional<LPCubeData>> squares_;
};

struct LPWordData {
    std::u16string word;
    // One cell per letter, in letter order; rows counted from the TOP (board orientation).
    std::vector<LPCell> coordinates;

    LPWordData() = default;
    LPWordData(std::u16string word_, std::vector<LPCell> coordinates_)
        : word(std::move(word_)), coordinates(std::move(coordinates_)) {}
};

struct LPLevelData {
    LPCell gridSize;     // columns, rows
    Vec3 spacing{0.0f};  // gap between tiles
    LPLevelBoardData board;
    std::vector<LPWordData> words;
    // Further words the wheel spells that count as bonus words; none when the file has none.
    std::vector<std::u16string> bonus;

    // The wheel's letters, scrambled anew on every call.
    std::u16string Letters(Random& random) const { return UniqueLetters(words, random); }

    bool InBound(LPCell c) const {
        return c.column >= 0 && c.column < gridSize.column && c.row >= 0 && c.row < gridSize.row;
    }
    // The square under a crossword cell (rows from the bottom); null when it has no data.
    // Callers pass only cells inside the grid.
    const LPCubeData* DataForCell(LPCell cell) const;
    // The first word equal to `word` (exact, case-sensitive), or null.
    const LPWordData* ContainsWord(std::u16string_view word) const;
    // Whether `word` is one of the bonus words (exact, case-sensitive).
    bool IsBonusWord(std::u16string_view word) const;

    // The longest word (first listed among equals), then every character of the other words
    // that is not in the string yet, scrambled. Empty for no words.
    static std::u16string UniqueLetters(const std::vector<LPWordData>& words, Random& random);
    // The same string before the scramble (what the data checks use).
    static std::u16string UnscrambledLetters(const std::vector<LPWordData>& words);
    // Random order, except that the last character stays last.
    static std::u16string ScrambleWord(std::u16string_view word, Random& random);
};

// What the chapter file says about its look, beyond the three theme colours: the scene code
// builds the tile and letter templates from it.
struct LPChapterStyle {
    Color tile;                // crossword tile (also the chapter's level buttons)
    Color tileLetter;          // revealed letters on tiles
    Color wheelLetter;         // wheel letter button and the selection line
    Color wheelText;           // letter text on wheel buttons
    std::string tileTemplate;  // template style names
    std::string letterTemplate;
};

struct LPChapterTheme {
    Color backgroundColor;
    Color buttonColor;
    std::shared_ptr<const Template> crosswordLetter;  // null until a template maker made one
    Color letterBoardColor;
    std::shared_ptr<const Template> letterBoardLetter;
    LPChapterStyle style;
};

struct LPChapterData {
    std::string chapterName;  // UTF-8, shown as is
    std::vector<LPLevelData> levels;
    LPChapterTheme chapterTheme;
};

}  // namespace lp
