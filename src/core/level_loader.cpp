/*
 * Turns level files into chapter and level records and reports broken rules with their place in
 * the file. Text is parsed into a DataTree, parseChapter walks its theme and levels, and
 * parseLevel takes board, coins, words, crossword and bonus words in that order, as later steps
 * use what earlier ones filled in. Problems are appended to one shared list, and callers compare
 * its size before and after a step to learn whether it failed. ChapterLoader reads a chapter per
 * call and stops after the first failure, the Validate functions go on, and LevelPool reads its
 * file on first use.
 */
#include "core/level_loader.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

#include "core/data_json.h"
#include "core/level_pack.h"
#include "core/text.h"
#include "platform/device.h"

namespace lp {

namespace fs = std::filesystem;

// Parts still at 0 or empty are left out, so one format serves every place: with all of them set
// it gives a.json, chapter 2 "Forest", level 3: message, and for the index just index.json:
// message.
std::string LevelProblem::describe() const {
    std::string out = file;
    if (chapterNumber > 0) out += ", chapter " + std::to_string(chapterNumber);
    if (!chapter.empty()) out += " \"" + chapter + "\"";
    if (level > 0) out += ", level " + std::to_string(level);
    out += ": " + message;
    return out;
}

namespace {

// Appends problems located at the current chapter and level.
struct Reporter {
    std::vector<LevelProblem>& out;
    std::string file;
    int chapterNumber = 0;
    std::string chapter;
    int level = 0;
    void operator()(std::string message) const {
        out.push_back({file, chapterNumber, chapter, level, std::move(message)});
    }
};

// Quoted values are excerpts: a 10 MB word must not make a 10 MB message.
std::string inQuotes(std::string_view s) {
    return "\"" + Excerpt(s) + "\"";
}
std::string inQuotes(std::u16string_view s) {
    return inQuotes(Utf8(s));
}
std::string cellText(LPCell c) {
    return "[" + std::to_string(c.column) + ", " + std::to_string(c.row) + "]";
}

namespace limits = level_limits;

// A value as the file wrote it, so 99999999999 is never shown as something else; an
// excerpt of it when it is long.
std::string written(DataValue j) {
    return JsonExcerpt(j);
}

// An integer of the JSON value, when it is one that fits in 64 bits.
std::optional<std::int64_t> wholeNumber(DataValue j) {
    // Unsigned values come first, because integer() may be asked only of signed ones. A value
    // above the signed 64-bit maximum, such as 18446744073709551615, gives nothing instead of
    // wrapping to -1. A number written as 3.0 is no integer here and gives nothing either.
    if (j.isUnsigned()) {
        const auto v = j.unsignedValue();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (j.isInteger()) return j.integer();
    return std::nullopt;
}

// A whole number in [lo, hi], or a report naming the field and the value as written.
bool readInt(DataValue j, const std::string& field, int lo, int hi, int& out,
             const Reporter& report) {
    // The range is tested in 64 bits before the cast to int, so 4294967297 is refused and cannot
    // turn into 1. On a refusal `out` keeps its old value.
    const auto v = wholeNumber(j);
    if (!v || *v < lo || *v > hi) {
        report(field + " is " + written(j) + ", must be a whole number from " + std::to_string(lo) +
               " to " + std::to_string(hi));
        return false;
    }
    out = static_cast<int>(*v);
    return true;
}

// [column, row]: two whole numbers. Cells far outside any board come back as a value no
// board holds, so that callers report them as off the board with their written value.
bool readCell(DataValue j, LPCell& out) {
    if (!j.isArray() || j.size() != 2 || !j[0].isInteger() || !j[1].isInteger()) return false;
    auto coordinate = [](DataValue v) {
        const auto n = wholeNumber(v);
        // Anything outside 0 to the 32-bit maximum becomes -1, which InBound refuses for every
        // grid size. [99999999999, 0] thus arrives as (-1, 0) and is reported as off the board,
        // with the caller quoting the JSON value instead of the cell.
        return n && *n >= 0 && *n <= std::numeric_limits<std::int32_t>::max()
                   ? static_cast<std::int32_t>(*n)
                   : -1;
    };
    out = LPCell(coordinate(j[0]), coordinate(j[1]));
    return true;
}

// Letters must be single 16-bit units: characters of the Basic Multilingual Plane.
bool toLetters(std::string_view utf8, std::u16string& out, std::string& why) {
    // Most words are plain ASCII, which needs no decoding.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
        out.assign(utf8.begin(), utf8.end());
        return true;
    }
    const auto decoded = DecodeUtf8(utf8);
    if (!decoded) {
        why = "is not valid UTF-8";
        return false;
    }
    out.clear();
    // One code point must become exactly one unit, as board columns, word lengths and cells are
    // matched by unit count; a surrogate pair would count as two letters. After a failure `out`
    // may hold earlier or half-copied letters, so callers then report without quoting it.
    for (const char32_t cp : *decoded) {
        if (cp > 0xFFFF) {
            why = "has a character outside the Basic Multilingual Plane";
            return false;
        }
        out.push_back(static_cast<char16_t>(cp));
    }
    return true;
}

// A string field within its documented length, in bytes; reported with an excerpt otherwise.
bool checkLength(DataValue s, const std::string& what, std::size_t maxBytes,
                 const Reporter& report) {
    const std::string_view text = s.text();
    if (text.size() <= maxBytes) return true;
    report(what + " " + inQuotes(text) + " is " + std::to_string(text.size()) +
           " bytes long, at most " + std::to_string(maxBytes));
    return false;
}

// The chapter name within its length in characters (what the level select has room for).
bool chapterNameFits(std::string_view name, const Reporter& report) {
    // Counted in code points, not bytes: a name of ten two-byte letters takes 20 bytes but counts
    // as 10. The decoded text serves the count only; the record keeps the UTF-8.
    const auto decoded = DecodeUtf8(name);
    if (!decoded) {
        report("chapter \"name\" is not valid UTF-8");
        return false;
    }
    if (decoded->size() <= limits::kMaxChapterNameLetters) return true;
    report("chapter \"name\" " + inQuotes(name) + " has " + std::to_string(decoded->size()) +
           " characters, at most " + std::to_string(limits::kMaxChapterNameLetters));
    return false;
}

// The order is tied to the assignments in parseTheme, which pick colours by position: index 3,
// "tile", goes to style.tile. A new key needs its own assignment there, and one put in the middle
// shifts the indices after it.
const char* const kThemeColours[] = {"background", "button",      "letterBoard", "tile",
                                     "tileLetter", "wheelLetter", "wheelText"};

void parseTheme(DataValue root, LPChapterTheme& theme, const Reporter& report) {
    const DataValue t = root.find("theme");
    if (!t.isObject()) {
        report("has no \"theme\" object");
        return;
    }
    // In kThemeColours order; a colour that is missing or wrong stays at its default.
    Color colours[std::size(kThemeColours)];
    for (std::size_t i = 0; i < std::size(kThemeColours); ++i) {
        const char* key = kThemeColours[i];
        const DataValue c = t.find(key);
        if (!c) {
            report(std::string("theme has no ") + inQuotes(key) + " colour");
            continue;
        }
        Color parsed;
        if (!c.isString() || !Color::parse(std::string(c.text()), parsed)) {
            report(std::string("theme colour ") + inQuotes(key) + " is " + written(c) +
                   ", expected \"#RRGGBBAA\" or \"#RRGGBB\"");
            continue;
        }
        colours[i] = parsed;
    }
    theme.backgroundColor = colours[0];
    theme.buttonColor = colours[1];
    theme.letterBoardColor = colours[2];
    theme.style.tile = colours[3];
    theme.style.tileLetter = colours[4];
    theme.style.wheelLetter = colours[5];
    theme.style.wheelText = colours[6];

    const DataValue tm = root.find("templates");
    if (!tm.isObject()) {
        report("has no \"templates\" object");
        return;
    }
    auto styleName = [&](const char* key, std::string& out) {
        const DataValue s = tm.find(key);
        if (!s.isString() || s.text().empty()) {
            report(std::string("templates needs a style name for ") + inQuotes(key));
            return;
        }
        if (!checkLength(s, "templates style name for " + inQuotes(key), limits::kMaxStyleNameBytes,
                         report))
            return;
        out = s.text();
    };
    styleName("tile", theme.style.tileTemplate);
    styleName("letter", theme.style.letterTemplate);
}

// Letters in order; insertion sort, as the strings are a word or a wheel long.
void sortLetters(std::u16string& s) {
    // s[0 .. i) is in order before each round, and larger letters move up to make room for s[i]:
    // HELLO becomes EHLLO. The order is by UTF-16 value, which the equal_range and includes tests
    // on these strings rely on.
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char16_t c = s[i];
        std::size_t j = i;
        for (; j > 0 && s[j - 1] > c; --j) s[j] = s[j - 1];
        s[j] = c;
    }
}

struct PlaceSlot {
    // A view into the tree's text, not a copy, so a slot means something only while the tree holds
    // the same parse.
    std::string_view text;
    std::size_t place = 0;  // 0: free
};

// Working space of the level checks, kept from one level to the next so that a chapter's
// checks allocate little beyond the records themselves.
struct Scratch {
    // These hold the leftovers of their last use. Each step must clear, assign or overwrite a
    // buffer before reading it, and no step may count on its content lasting into the next level.
    std::u16string board, letters, needed, word, sorted;
    std::string why;
    std::vector<int> listed;
    std::vector<std::size_t> start, wordsAt, fill, parent;
    std::vector<char> tiles, crosses;
    std::vector<PlaceSlot> slots;
};

// The board rows, top first, into `level.board`; false when its shape is wrong.
bool parseBoard(DataValue lj, LPLevelData& level, Scratch& scratch, const Reporter& report) {
    const DataValue b = lj.find("board");
    const int columns = level.gridSize.column, rows = level.gridSize.row;
    if (!b.isArray()) {
        report("has no \"board\" list of rows");
        return false;
    }
    if (static_cast<int>(b.size()) != rows) {
        report("board has " + std::to_string(b.size()) + " rows, grid says " +
               std::to_string(rows));
        return false;
    }
    // Every row is checked before the board is made: the grid numbers alone must not decide
    // how much memory a broken file takes.
    std::u16string& board = scratch.board;  // row after row
    board.clear();
    std::u16string& letters = scratch.letters;
    std::string& why = scratch.why;
    bool ok = true;
    for (int y = 0; y < rows; ++y) {
        const DataValue row = b[static_cast<std::size_t>(y)];
        const auto where = [y] { return "board row " + std::to_string(y + 1); };
        if (!row.isString()) {
            report(where() + " is not a string");
            ok = false;
        } else if (!toLetters(row.text(), letters, why)) {
            report(where() + " " + why);
            ok = false;
        } else if (static_cast<int>(letters.size()) != columns) {
            report(where() + " " + inQuotes(letters) + " has " + std::to_string(letters.size()) +
                   " characters, grid says " + std::to_string(columns));
            ok = false;
        }
        if (ok) board += letters;
    }
    // level.board still has zero columns and rows here, so indexing it would leave its storage.
    // Callers carry this result as boardOk and skip all lookups of squares when it is false.
    if (!ok) return false;
    level.board = LPLevelBoardData(columns, rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // The gathered string runs row by row while LPLevelBoardData stores column by column,
            // so squares are set through board(x, y). With 5 columns, the character for x 2, y 1
            // is at 1 * 5 + 2 = 7. A dot leaves the entry empty, which means no tile.
            const char16_t c = board[static_cast<std::size_t>(y * columns + x)];
            if (c != u'.')
                level.board.board(x, y) = LPCubeData(std::u16string(1, c), LPCubeFeature::None);
        }
    }
    return true;
}

bool onBoard(const LPLevelData& level, LPCell c) {
    return level.InBound(c);
}

void parseCoins(DataValue lj, LPLevelData& level, bool boardOk, const Reporter& report) {
    const DataValue coins = lj.find("coins");
    if (!coins) return;  // no coin tiles
    if (!coins.isArray()) {
        report("\"coins\" is not a list of [column, row] cells");
        return;
    }
    for (std::size_t i = 0; i < coins.size(); ++i) {
        LPCell c;
        const auto where = [i] { return "coin " + std::to_string(i + 1); };
        if (!readCell(coins[i], c)) {
            report(where() + " is not a [column, row] cell");
            continue;
        }
        if (!onBoard(level, c)) {
            report(where() + " " + written(coins[i]) + " is off the board");
            continue;
        }
        if (!boardOk) continue;
        auto& square = level.board.board(c.column, c.row);
        if (!square) {
            report(where() + " " + cellText(c) + " lies on a square without a tile");
            continue;
        }
        // The feature set by an earlier coin doubles as the record of cells already seen. This
        // works because parseBoard runs first and makes each square with None.
        if (square->feature == LPCubeFeature::Coin) {
            report(where() + " " + cellText(c) + " is listed twice");
            continue;
        }
        square->feature = LPCubeFeature::Coin;
    }
}

// The words into `level.words`; `wheel` gets their wheel letters, unscrambled, and the same
// sorted.
struct Wheel {
    std::u16string letters, sorted;
};
void parseWords(DataValue lj, LPLevelData& level, bool boardOk, Wheel& wheelOut, Scratch& scratch,
                const Reporter& report) {
    const DataValue words = lj.find("words");
    if (!words.isArray() || words.empty()) {
        report("has no \"words\" (a non-empty list)");
        return;
    }
    std::vector<int>& listed = scratch.listed;  // 1-based list position of each level.words entry
    listed.clear();
    level.words.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const DataValue wj = words[i];
        LPWordData word;
        // Made only for a report: a clean level never pays for it.
        const auto where = [&](bool quoted) {
            std::string w = "word " + std::to_string(i + 1);
            if (quoted) w += " " + inQuotes(word.word);
            return w;
        };
        if (!wj.isObject()) {
            report(where(false) + " is not an object");
            continue;
        }
        const DataValue text = wj.find("word");
        std::string why;
        if (!text.isString() || text.text().empty()) {
            report(where(false) + " has no \"word\" text");
            continue;
        }
        if (!toLetters(text.text(), word.word, why)) {
            report(where(false) + " " + why);
            continue;
        }
        bool ok = true;
        if (word.word.size() < static_cast<std::size_t>(limits::kMinWordLetters) ||
            word.word.size() > static_cast<std::size_t>(limits::kMaxWordLetters)) {
            report(where(true) + " has " + std::to_string(word.word.size()) +
                   " letters, must be from " + std::to_string(limits::kMinWordLetters) + " to " +
                   std::to_string(limits::kMaxWordLetters));
            ok = false;
        }
        const DataValue cells = wj.find("cells");
        if (!cells.isArray()) {
            report(where(true) + " has no \"cells\" list");
            ok = false;
        } else {
            word.coordinates.reserve(cells.size());
            for (std::size_t k = 0; k < cells.size(); ++k) {
                LPCell c;
                if (!readCell(cells[k], c)) {
                    report(where(true) + " cell " + std::to_string(k + 1) +
                           " is not a [column, row] cell");
                    ok = false;
                    continue;
                }
                word.coordinates.push_back(c);
            }
            if (ok && word.coordinates.size() != word.word.size()) {
                report(where(true) + " has " + std::to_string(word.word.size()) + " letters but " +
                       std::to_string(word.coordinates.size()) + " cells");
                ok = false;
            }
        }
        // Positions are checked only with one cell per letter, so that index k means the same
        // letter in word.word, word.coordinates and cells.
        if (ok) {
            for (std::size_t k = 0; k < word.coordinates.size(); ++k) {
                const LPCell c = word.coordinates[k];
                const std::u16string letter(1, word.word[k]);
                if (!onBoard(level, c)) {
                    report(where(true) + " letter " + std::to_string(k + 1) + " " +
                           written(cells[k]) + " is off the " +
                           std::to_string(level.gridSize.column) + " x " +
                           std::to_string(level.gridSize.row) + " board");
                    continue;
                }
                if (!boardOk) continue;
                // Word coordinates count rows from the top, as the board does, so they index it
                // directly, without the flip DataForCell makes.
                const auto& square = level.board.board(c.column, c.row);
                if (!square) {
                    report(where(true) + " letter " + std::to_string(k + 1) + " " +
                           inQuotes(letter) + " at " + cellText(c) +
                           " lies on a square without a tile");
                } else if (square->letter != letter) {
                    report(where(true) + " letter " + std::to_string(k + 1) + " " +
                           inQuotes(letter) + " at " + cellText(c) +
                           " does not match the board's " + inQuotes(square->letter));
                }
            }
        }
        // Words with problems are kept too, so that the repeat and wheel checks below see all
        // words whose text could be read. Their cells may be incomplete, and parseLevel therefore
        // runs checkCrossword only when nothing was reported.
        level.words.push_back(std::move(word));
        // Kept in step with level.words. If entry 2 of 3 is no object, level.words has two words
        // and `listed` holds 1 and 3, so messages still name places in the file.
        listed.push_back(static_cast<int>(i + 1));
    }

    // Each word is compared with those after it and stops at its first match, so three equal words
    // at 1, 2 and 3 give two reports: 1 with 2, and 2 with 3.
    for (std::size_t a = 0; a < level.words.size(); ++a) {
        for (std::size_t b = a + 1; b < level.words.size(); ++b) {
            if (level.words[a].word == level.words[b].word) {
                report("word " + inQuotes(level.words[a].word) + " is listed twice (words " +
                       std::to_string(listed[a]) + " and " + std::to_string(listed[b]) + ")");
                break;
            }
        }
    }

    // The wheel holds each of its letters once; check on the unscrambled string, so that the
    // answer never depends on a scramble.
    wheelOut.letters = LPLevelData::UnscrambledLetters(level.words);
    const std::u16string& wheel = wheelOut.letters;
    if (wheel.size() > static_cast<std::size_t>(limits::kMaxWheelLetters))
        report("the wheel would have " + std::to_string(wheel.size()) + " letters " +
               inQuotes(wheel) + ", at most " + std::to_string(limits::kMaxWheelLetters) + " fit");
    // Sorted letters: each run is one letter and how often it comes, lowest letter first.
    wheelOut.sorted = wheel;
    const std::u16string& wheelSorted = wheelOut.sorted;
    sortLetters(wheelOut.sorted);
    std::u16string& needed = scratch.needed;
    for (const LPWordData& w : level.words) {
        needed = w.word;
        sortLetters(needed);
        // Walks the runs of equal letters and compares each with the same letter's run in the
        // wheel. The words STONE and NOON give the wheel STONE, as N and O are already in it; NOON
        // sorted is NNOO, its 2 x N meet a single N, and the word is reported. The break keeps it
        // to one report per word.
        for (std::size_t at = 0; at < needed.size();) {
            const char16_t c = needed[at];
            std::size_t end = at;
            while (end < needed.size() && needed[end] == c) ++end;
            const auto n = static_cast<int>(end - at);
            const auto [lo, hi] = std::equal_range(wheelSorted.begin(), wheelSorted.end(), c);
            const auto have = static_cast<int>(hi - lo);
            if (n > have) {
                report("word " + inQuotes(w.word) + " cannot be spelled from the wheel letters " +
                       inQuotes(wheel) + ": it needs " + std::to_string(n) + " x " +
                       inQuotes(std::u16string(1, c)) + ", the wheel has " + std::to_string(have));
                break;
            }
            at = end;
        }
    }
}

// Direction of a word's cells: 0 across, 1 down, -1 when not a straight run of neighbours.
int direction(const LPWordData& w) {
    // Both directions are tried in turn, and each step needs the next cell exactly one further
    // right or one further down. Words that run backwards, diagonally or with gaps give -1, and so
    // does a word of one cell, which has no direction.
    for (int dir = 0; dir < 2; ++dir) {
        bool ok = w.coordinates.size() > 1;
        for (std::size_t i = 1; i < w.coordinates.size() && ok; ++i) {
            const LPCell a = w.coordinates[i - 1], b = w.coordinates[i];
            ok = dir == 0 ? (b.row == a.row && b.column == a.column + 1)
                          : (b.column == a.column && b.row == a.row + 1);
        }
        if (ok) return dir;
    }
    return -1;
}

// The crossword rules of a level whose fields are all well-formed: straight words, every
// tile in a word, words meeting only where they cross, and one connected piece.
void checkCrossword(const LPLevelData& level, Scratch& scratch, const Reporter& report) {
    const auto& words = level.words;
    for (const LPWordData& w : words) {
        if (direction(w) < 0) {
            report("word " + inQuotes(w.word) + " does not run straight across or down");
            return;  // the rules below assume straight words
        }
    }
    const int columns = level.gridSize.column, rows = level.gridSize.row;
    // Row-major numbering for the lists in this function, unlike the column-major order in which
    // the board stores its squares; the two must not be mixed.
    auto idx = [&](LPCell c) { return static_cast<std::size_t>(c.row * columns + c.column); };
    // The words over each square, in list order: square q's are wordsAt[start[q] .. start[q+1]).
    const auto squares = static_cast<std::size_t>(columns * rows);
    std::vector<std::size_t>& start = scratch.start;
    // Counts go one place to the right of their square, so that the running sum turns them into
    // starting offsets. Three squares under 1, 0 and 2 words give 0 1 0 2 and then 0 1 1 3: square
    // 2 owns entries 1 and 2, square 1 owns none, and the last value is the total.
    start.assign(squares + 1, 0);
    for (const LPWordData& w : words)
        for (const LPCell c : w.coordinates) ++start[idx(c) + 1];
    for (std::size_t q = 0; q < squares; ++q) start[q + 1] += start[q];
    std::vector<std::size_t>& wordsAt = scratch.wordsAt;
    wordsAt.assign(start[squares], 0);
    {
        std::vector<std::size_t>& fill = scratch.fill;
        // The next free place of each square. A copy is advanced because cover() still needs the
        // offsets in `start`; filling word by word leaves each square's words in list order.
        fill.assign(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < words.size(); ++i)
            for (const LPCell c : words[i].coordinates) wordsAt[fill[idx(c)]++] = i;
    }
    struct Cover {
        const std::size_t* from;
        const std::size_t* to;
        std::size_t size() const { return static_cast<std::size_t>(to - from); }
        bool empty() const { return from == to; }
        std::size_t operator[](std::size_t k) const { return from[k]; }
        const std::size_t* begin() const { return from; }
        const std::size_t* end() const { return to; }
    };
    auto cover = [&](std::size_t q) {
        return Cover{wordsAt.data() + start[q], wordsAt.data() + start[q + 1]};
    };
    std::vector<char>& tiles = scratch.tiles;
    tiles.assign(squares, 0);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col)
            tiles[idx(LPCell(col, row))] = level.board.board(col, row).has_value();
    auto tile = [&](LPCell c) { return tiles[idx(c)] != 0; };

    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const LPCell c(col, row);
            const Cover by = cover(idx(c));
            if (tile(c) && by.empty())
                report("tile " + cellText(c) + " " + inQuotes(level.board.board(col, row)->letter) +
                       " belongs to no word");
            // Two words may share a square only when one runs across and the other down. With the
            // same direction they overlap, and a pair that shares several squares is reported at
            // each of them.
            for (std::size_t a = 0; a < by.size(); ++a)
                for (std::size_t b = a + 1; b < by.size(); ++b)
                    if (direction(words[by[a]]) == direction(words[by[b]]))
                        report("words " + inQuotes(words[by[a]].word) + " and " +
                               inQuotes(words[by[b]].word) + " overlap at " + cellText(c));
        }
    }
    // Neighbouring tiles must be consecutive letters of one word; this also keeps the squares
    // before a word's first letter and after its last empty.
    auto consecutive = [&](LPCell a, LPCell b) {
        // Only words over `a` can have it as a letter, so the others are not searched. `a` has to
        // be the earlier cell, which holds because the caller passes the left or upper one.
        for (const std::size_t i : cover(idx(a))) {
            const auto& cells = words[i].coordinates;
            for (std::size_t k = 1; k < cells.size(); ++k)
                if (cells[k - 1] == a && cells[k] == b) return true;
        }
        return false;
    };
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const LPCell c(col, row);
            if (!tile(c)) continue;
            // Looking right and down alone meets each touching pair once, from its left or upper
            // tile. InBound must be tested before tile(), which has no bounds check of its own.
            for (const LPCell n : {LPCell(col + 1, row), LPCell(col, row + 1)}) {
                if (level.InBound(n) && tile(n) && !consecutive(c, n))
                    report("tiles " + cellText(c) + " and " + cellText(n) +
                           " touch without being letters of one word");
            }
        }
    }
    if (words.size() < 2) return;
    std::vector<std::size_t>& parent = scratch.parent;
    parent.resize(words.size());
    // Union-find over the words: each starts as its own piece, and words that share a square are
    // joined. root() shortens the path as it climbs by hanging visited words under their
    // grandparents, which changes no piece.
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto root = [&](std::size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::vector<char>& crosses = scratch.crosses;
    crosses.assign(words.size(), 0);
    for (std::size_t q = 0; q < squares; ++q) {
        const Cover by = cover(q);
        // Joining the other words of a square to its first one links them all. Squares with no
        // word or a single one skip the loop, so by[0] is not read from an empty cover.
        for (std::size_t k = 1; k < by.size(); ++k) {
            parent[root(by[k])] = root(by[0]);
            crosses[by[k]] = crosses[by[0]] = 1;
        }
    }
    for (std::size_t i = 0; i < words.size(); ++i)
        if (!crosses[i]) report("word " + inQuotes(words[i].word) + " crosses no other word");
    std::size_t pieces = 0;
    // A word that is still its own parent stands for one piece. Four words crossing as 1 with 2
    // and 3 with 4 leave two roots. A word that crosses nothing counts as a piece as well, besides
    // its own report above.
    for (std::size_t i = 0; i < words.size(); ++i) pieces += root(i) == i;
    if (pieces > 1) report("the crossword falls apart into " + std::to_string(pieces) + " pieces");
}

// Whether a letter is the lower-case form of another: the case folding knows every pair.
bool isLowerCase(char16_t c) {
    // Built on the first call and kept, one flag for each 16-bit value, so that a lookup costs no
    // folding. Marked is the result of a fold that changes the letter: if A folds to a, then a is
    // marked. Characters that nothing else folds to stay unmarked and are not taken for lower
    // case.
    static const std::vector<bool> lower = [] {
        std::vector<bool> t(0x10000, false);
        for (char32_t u = 0; u < 0x10000; ++u)
            if (const char32_t f = FoldCase(u); f != u && f < 0x10000) t[f] = true;
        return t;
    }();
    return lower[c];
}

// "bonus": words the wheel spells besides the level's own. A level without it has none.
// The 1-based place where each text was first noted, for spotting repeats: one array of slots,
// nothing allocated per entry.
class FirstPlaces {
  public:
    FirstPlaces(std::vector<PlaceSlot>& slots, std::size_t most) : slots_(slots) {
        // A power of two, so that the mask in note() can wrap the index, and more than twice the
        // entries, so that a free slot remains to end each search: 3 texts get 2 * 3 + 2 = 8
        // slots. No more than `most` different texts may be noted, and no place may be 0, the mark
        // of a free slot.
        slots_.assign(std::bit_ceil(2 * most + 2), {});
    }
    // `place` when `text` is new, else the place noted with it first.
    std::size_t note(std::string_view text, std::size_t place) {
        const std::size_t mask = slots_.size() - 1;
        // Linear probing: start at the hash, step on until the text or a free slot turns up, and
        // wrap at the end. Nothing is removed between two constructions, so a free slot proves
        // that the text is new.
        for (std::size_t h = std::hash<std::string_view>{}(text)&mask;; h = (h + 1) & mask) {
            PlaceSlot& slot = slots_[h];
            if (slot.place == 0) {
                slot = {text, place};
                return place;
            }
            if (slot.text == text) return slot.place;
        }
    }

  private:
    std::vector<PlaceSlot>& slots_;
};

void parseBonus(DataValue lj, LPLevelData& level, const Wheel& wheelIn, Scratch& scratch,
                const Reporter& report) {
    const DataValue bonus = lj.find("bonus");
    if (!bonus) return;
    if (!bonus.isArray() || bonus.size() > static_cast<std::size_t>(limits::kMaxBonusWords)) {
        report("\"bonus\" must be a list of at most " + std::to_string(limits::kMaxBonusWords) +
               " words");
        return;
    }
    const std::u16string& wheel = wheelIn.letters;
    // Sorted letters: a word is spelled from the wheel when its sorted letters are a
    // sub-multiset of the wheel's, which needs no table per word.
    const std::u16string& wheelSorted = wheelIn.sorted;
    // Keyed by the words as the file spells them: two are the same letters exactly when they
    // are the same UTF-8.
    FirstPlaces seen(scratch.slots, bonus.size());
    level.bonus.reserve(bonus.size());
    std::u16string& word = scratch.word;
    std::u16string& sorted = scratch.sorted;
    std::string& why = scratch.why;
    for (std::size_t i = 0; i < bonus.size(); ++i) {
        // Made only for a report: most lists have none, and a thousand words would pay for it.
        const auto where = [&](bool quoted) {
            std::string w = "bonus word " + std::to_string(i + 1);
            if (quoted) w += " " + inQuotes(word);
            return w;
        };
        const DataValue entry = bonus[i];
        if (!entry.isString()) {
            report(where(false) + " is not a string");
            continue;
        }
        if (!toLetters(entry.text(), word, why)) {
            report(where(false) + " " + why);
            continue;
        }
        if (word.size() < static_cast<std::size_t>(limits::kMinWordLetters) ||
            word.size() > static_cast<std::size_t>(limits::kMaxWordLetters)) {
            report(where(true) + " has " + std::to_string(word.size()) + " letters, must be from " +
                   std::to_string(limits::kMinWordLetters) + " to " +
                   std::to_string(limits::kMaxWordLetters));
            continue;
        }
        if (std::any_of(word.begin(), word.end(), isLowerCase)) {
            report(where(true) + " is not in upper case");
            continue;
        }
        if (level.ContainsWord(word)) {
            report(where(true) + " is a word of the level");
            continue;
        }
        // note() gives back the place it was handed when the text is new, so any other result is
        // the earlier entry. A word that fails the spelling test below stays noted, and its repeat
        // is reported as a repeat.
        if (const std::size_t first = seen.note(entry.text(), i + 1); first != i + 1) {
            report(where(true) + " is listed twice (bonus words " + std::to_string(first) +
                   " and " + std::to_string(i + 1) + ")");
            continue;
        }
        sorted = word;
        sortLetters(sorted);
        // Repeats count: against the sorted wheel ENOST, NOON sorted is NNOO and fails for want of
        // a second N, while TONE, sorted ENOT, is found.
        if (!std::includes(wheelSorted.begin(), wheelSorted.end(), sorted.begin(), sorted.end())) {
            report(where(true) + " cannot be spelled from the wheel letters " + inQuotes(wheel));
            continue;
        }
        level.bonus.push_back(word);
    }
}

void parseLevel(DataValue lj, LPLevelData& level, Scratch& scratch, const Reporter& report) {
    if (!lj.isObject()) {
        report("is not an object");
        return;
    }
    const DataValue grid = lj.find("grid");
    if (!grid.isArray() || grid.size() != 2) {
        report("\"grid\" must be [columns, rows]");
        return;
    }
    // All later steps use gridSize as a checked size, from 1 to kMaxBoardSide on each side.
    // Without it the board, coins and words cannot be judged, so the level ends here; bad columns
    // also leave the rows unread.
    if (!readInt(grid[0], "\"grid\" columns", 1, limits::kMaxBoardSide, level.gridSize.column,
                 report) ||
        !readInt(grid[1], "\"grid\" rows", 1, limits::kMaxBoardSide, level.gridSize.row, report))
        return;
    const DataValue spacing = lj.find("spacing");
    if (!spacing.isArray() || spacing.size() != 3) {
        report("\"spacing\" must be three numbers [x, y, z]");
    } else {
        static const char* const kAxes[] = {"x", "y", "z"};
        for (std::size_t i = 0; i < 3; ++i) {
            // A bad axis keeps its default of 0 and the others are still read. Writing the test as
            // not >= 0 also refuses a NaN, which a plain < 0 would let through.
            const DataValue v = spacing[i];
            // Checked as a double: a float cast of 1e300 would already be undefined.
            if (!v.isNumber() || !(v.number() >= 0.0) || v.number() > limits::kMaxSpacing) {
                report(std::string("\"spacing\" ") + kAxes[i] + " is " + written(v) +
                       ", must be a number from 0 to " +
                       std::to_string(static_cast<int>(limits::kMaxSpacing)));
                continue;
            }
            level.spacing[static_cast<int>(i)] = v.numberAsFloat();
        }
    }
    // Taken after the spacing is read, so only problems of the board, coins and words hold back
    // checkCrossword. That check uses coordinates as indices without testing them, which needs
    // these three steps to have reported nothing.
    const std::size_t before = report.out.size();
    const bool boardOk = parseBoard(lj, level, scratch, report);
    parseCoins(lj, level, boardOk, report);
    Wheel wheel;
    parseWords(lj, level, boardOk, wheel, scratch, report);
    if (report.out.size() == before) checkCrossword(level, scratch, report);
    // Has to follow parseWords, which fills the level's words and the wheel it compares with; it
    // runs whatever the crossword check found.
    parseBonus(lj, level, wheel, scratch, report);
}

// The file's bytes, read once into one buffer; nothing, with the reason in `why`, when it
// cannot be read.
std::optional<FileRead> readText(const fs::path& path, std::size_t maxBytes, std::string& why) {
    FileRead read = ReadRegularFile(path, maxBytes);
    if (!read) {
        why = FileReadProblem(read, maxBytes);
        return std::nullopt;
    }
    return read;
}

std::string_view textOf(const FileRead& read) {
    // The view owns nothing: the FileRead has to stay alive until the parse that reads the text is
    // over.
    return {reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()};
}

void parseChapter(DataTree& tree, std::string_view text, const std::string& file, int chapterNumber,
                  LPChapterData& out, std::vector<LevelProblem>& problems);

bool plainFileName(const std::string& name) {
    // Both slashes are refused on each platform, so sub/a.json and sub\a.json get the same answer
    // everywhere. "." and ".." need their own tests, as they hold no slash but name directories.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The chapter files index.json lists; none when it has problems (any, when stopAtFirst).
std::vector<std::string> readIndex(const fs::path& dir, bool stopAtFirst,
                                   std::vector<LevelProblem>& problems) {
    const Reporter indexReport{problems, "index.json"};
    std::string why;
    const auto text = readText(dir / "index.json", limits::kMaxIndexFileBytes, why);
    if (!text) {
        indexReport(why + " (in " + dir.string() + ")");
        return {};
    }
    const std::size_t before = problems.size();
    std::vector<std::string> names = ParseIndex(textOf(*text), stopAtFirst, problems);
    // `problems` may already hold entries, so only growth counts. When all problems are wanted,
    // the names kept are returned even so, and their chapters still get checked.
    if (stopAtFirst && problems.size() != before) return {};
    return names;
}

// One chapter file into `chapters` when it has no problems; false when it has.
bool readChapter(const fs::path& dir, const std::string& name, int number, DataTree& tree,
                 std::vector<CheckedChapter>& chapters, std::vector<LevelProblem>& problems) {
    std::string why;
    const auto text = readText(dir / name, limits::kMaxChapterFileBytes, why);
    if (!text) {
        Reporter{problems, name, number}(why);
        return false;
    }
    const std::size_t before = problems.size();
    LPChapterData chapter;
    parseChapter(tree, textOf(*text), name, number, chapter, problems);
    // The list is shared by all chapters, so growth since `before`, not emptiness, tells whether
    // this one failed. A failed chapter is dropped whole, even when only one of its levels was
    // wrong.
    if (problems.size() != before) return false;
    chapters.push_back({name, number, std::move(chapter)});
    return true;
}

// The index and its chapters, every problem of them all.
void loadAll(const fs::path& dir, std::vector<CheckedChapter>& chapters,
             std::vector<LevelProblem>& problems) {
    const std::vector<std::string> names = readIndex(dir, false, problems);
    chapters.reserve(names.size());
    // One tree for every chapter: each parse reuses the memory of the one before.
    DataTree tree;
    for (std::size_t i = 0; i < names.size(); ++i)
        readChapter(dir, names[i], static_cast<int>(i + 1), tree, chapters, problems);
}

void parseChapter(DataTree& tree, std::string_view text, const std::string& file, int chapterNumber,
                  LPChapterData& out, std::vector<LevelProblem>& problems) {
    out = {};
    Reporter report{problems, file, chapterNumber};
    std::string why;
    if (!tree.parse(text, why)) {
        report(why);
        return;
    }
    const DataValue root = tree.root();
    if (!root.isObject()) {
        report("is not a chapter object");
        return;
    }
    const DataValue name = root.find("name");
    if (!name.isString() || name.text().empty()) {
        report("has no chapter \"name\"");
    } else if (chapterNameFits(name.text(), report)) {
        out.chapterName = name.text();
        // Set only once the name is accepted; problems from here on carry it, while earlier ones
        // have the file and number alone.
        report.chapter = out.chapterName;
    }
    parseTheme(root, out.chapterTheme, report);

    const DataValue levels = root.find("levels");
    if (!levels.isArray() || levels.empty()) {
        report("has no levels (\"levels\" must be a non-empty list)");
        return;
    }
    if (levels.size() > static_cast<std::size_t>(limits::kMaxLevelsPerChapter)) {
        report("\"levels\" lists " + std::to_string(levels.size()) + " levels, at most " +
               std::to_string(limits::kMaxLevelsPerChapter));
        return;
    }
    out.levels.resize(levels.size());
    Scratch scratch;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        report.level = static_cast<int>(i + 1);
        parseLevel(levels[i], out.levels[i], scratch, report);
    }
}

}  // namespace

std::vector<std::string> ParseIndex(std::string_view text, bool stopAtFirst,
                                    std::vector<LevelProblem>& problems) {
    const Reporter indexReport{problems, "index.json"};
    std::string why;
    DataTree tree;
    if (!tree.parse(text, why)) {
        indexReport(why);
        return {};
    }
    const DataValue index = tree.root();
    const DataValue list = index.find("chapters");
    if (!list.isArray()) {
        indexReport("needs a \"chapters\" list of file names");
        return {};
    }
    if (list.empty()) {
        indexReport("lists no chapters");
        return {};
    }
    if (list.size() > static_cast<std::size_t>(limits::kMaxChapters)) {
        indexReport("\"chapters\" lists " + std::to_string(list.size()) + " files, at most " +
                    std::to_string(limits::kMaxChapters));
        return {};
    }
    std::vector<std::string> names;
    names.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DataValue n = list[i];
        const std::string where = "chapter entry " + std::to_string(i + 1);
        if (!n.isString() || !plainFileName(std::string(n.text())) ||
            n.text().size() > limits::kMaxFileNameBytes) {
            indexReport(where + " " + written(n) + " is not a file name in the level directory");
            if (stopAtFirst) return {};
            continue;
        }
        const std::string name(n.text());
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            indexReport(where + " " + inQuotes(name) + " is listed twice");
            if (stopAtFirst) return {};
        }
        names.push_back(name);
    }
    return names;
}

void ParseChapter(std::string_view text, const std::string& file, int chapterNumber,
                  LPChapterData& out, std::vector<LevelProblem>& problems) {
    DataTree tree;
    parseChapter(tree, text, file, chapterNumber, out, problems);
}

struct ChapterLoader::State {
    fs::path dir;
    std::vector<std::string> names;
    // The chapters packed in one file, in place of index.json and the chapter files.
    std::unique_ptr<LevelPackReader> pack;
    std::size_t next = 0;
    std::vector<CheckedChapter> checked;
    std::vector<LevelProblem> problems;
    // One tree for every chapter: each parse reuses the memory of the one before.
    DataTree tree;
};

ChapterLoader::ChapterLoader(const fs::path& dir) : state_(std::make_unique<State>()) {
    state_->dir = dir;
    std::error_code ec;
    // A pack in the directory wins over index.json. With the error code form a failed lookup
    // counts as no pack, and the index is tried instead of an exception being thrown.
    if (fs::exists(dir / kLevelPackFile, ec)) {
        const Reporter report{state_->problems, kLevelPackFile};
        std::string why;
        auto text = readText(dir / kLevelPackFile, limits::kMaxPoolFileBytes, why);
        if (!text) {
            report(why);
            return;
        }
        state_->pack = std::make_unique<LevelPackReader>(std::string(textOf(*text)));
        if (!state_->pack->error().empty()) {
            report(state_->pack->error());
            return;
        }
        state_->names.assign(state_->pack->chapterCount(), kLevelPackFile);
        state_->checked.reserve(state_->names.size());
        return;
    }
    state_->names = readIndex(dir, true, state_->problems);
    state_->checked.reserve(state_->names.size());
}

ChapterLoader::~ChapterLoader() = default;
ChapterLoader::ChapterLoader(ChapterLoader&&) noexcept = default;
ChapterLoader& ChapterLoader::operator=(ChapterLoader&&) noexcept = default;

bool ChapterLoader::done() const {
    // A recorded problem ends the work just as the end of the names does, so nothing is read after
    // the first failure.
    return !state_->problems.empty() || state_->next >= state_->names.size();
}

void ChapterLoader::readNext() {
    if (done()) return;
    State& s = *state_;
    const std::size_t i = s.next++;
    // A pack hands out its chapters in order and takes no index, so one read per step keeps it
    // level with `next`. A failed read records the pack's own error, which makes done() true.
    if (s.pack) {
        LPChapterData chapter;
        if (s.pack->readChapter(chapter))
            s.checked.push_back({s.names[i], static_cast<int>(i + 1), std::move(chapter)});
        else
            Reporter{s.problems, kLevelPackFile}(s.pack->error());
        return;
    }
    readChapter(s.dir, s.names[i], static_cast<int>(i + 1), s.tree, s.checked, s.problems);
}

// Reads whatever is left, so it can be called straight away or after any number of readNext()
// calls. One problem means no chapters at all: the result carries the first problem and an empty
// list.
ChapterLoad ChapterLoader::finish(const TemplateMaker& makeTemplate) {
    while (!done()) readNext();
    ChapterLoad result;
    State& s = *state_;
    if (!s.problems.empty()) {
        result.error = s.problems.front();
        return result;
    }
    result.chapters.reserve(s.checked.size());
    // The data is moved out and the emptied entries are dropped below, so a second call would give
    // an empty list without an error.
    for (CheckedChapter& c : s.checked) result.chapters.push_back(std::move(c.data));
    s.checked.clear();
    // Templates are made only after every chapter has loaded, so a failed load makes none. Without
    // a maker the pointers stay null.
    if (makeTemplate) {
        for (LPChapterData& c : result.chapters) {
            LPChapterTheme& t = c.chapterTheme;
            t.crosswordLetter = makeTemplate(TemplateKind::CrosswordLetter, t.style);
            t.letterBoardLetter = makeTemplate(TemplateKind::LetterBoardLetter, t.style);
        }
    }
    return result;
}

ChapterLoad LoadChapters(const fs::path& dir, const TemplateMaker& makeTemplate) {
    return ChapterLoader(dir).finish(makeTemplate);
}

std::vector<LevelProblem> ValidateLevels(const fs::path& dir) {
    std::vector<CheckedChapter> clean;
    return ValidateLevels(dir, clean);
}

std::vector<LevelProblem> ValidateLevels(const fs::path& dir, std::vector<CheckedChapter>& clean) {
    clean.clear();
    std::vector<LevelProblem> problems;
    // Goes through index.json and the chapter files even when the directory also holds a pack,
    // which loadAll does not look for. `clean` gets only the chapters without problems, so a
    // failed one leaves a gap in its numbers.
    loadAll(dir, clean, problems);
    return problems;
}

std::vector<LevelProblem> ValidateChapterFile(const fs::path& path) {
    std::vector<LevelProblem> problems;
    std::string why;
    const auto text = readText(path, limits::kMaxChapterFileBytes, why);
    const std::string file = path.filename().string();
    if (!text) {
        Reporter{problems, file}(why);
        return problems;
    }
    LPChapterData chapter;
    ParseChapter(textOf(*text), file, 0, chapter, problems);
    return problems;
}

// The levels have the same form as a chapter's and go through the same parseLevel, but there is no
// name or theme to read. A level with problems stays in `out` half filled, so callers have to look
// at `problems` first.
void ParseLevelPool(std::string_view text, const std::string& file, std::vector<LPLevelData>& out,
                    std::vector<LevelProblem>& problems) {
    out.clear();
    Reporter report{problems, file, 0};
    std::string why;
    DataTree tree;
    if (!tree.parse(text, why)) {
        report(why);
        return;
    }
    const DataValue levels = tree.root().find("levels");
    if (!levels.isArray() || levels.empty()) {
        report("has no levels (\"levels\" must be a non-empty list)");
        return;
    }
    if (levels.size() > static_cast<std::size_t>(limits::kMaxPoolLevels)) {
        report("\"levels\" lists " + std::to_string(levels.size()) + " levels, at most " +
               std::to_string(limits::kMaxPoolLevels));
        return;
    }
    out.resize(levels.size());
    Scratch scratch;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        report.level = static_cast<int>(i + 1);
        parseLevel(levels[i], out[i], scratch, report);
    }
}

std::vector<LevelProblem> LoadLevelPool(const fs::path& path, std::vector<LPLevelData>& out) {
    std::vector<LevelProblem> problems;
    std::string why;
    const std::string file = path.filename().string();
    const auto text = readText(path, limits::kMaxPoolFileBytes, why);
    if (!text) {
        Reporter{problems, file}(why);
        out.clear();
        return problems;
    }
    ParseLevelPool(textOf(*text), file, out, problems);
    // All or nothing: one bad level empties the whole pool, so no half-filled level gets out.
    if (!problems.empty()) out.clear();
    return problems;
}

LevelPool::LevelPool(std::vector<LPLevelData> levels) : state_(std::make_shared<State>()) {
    // Marked as read so that load() leaves the given levels alone and does not go to the empty
    // path.
    state_->read = true;
    state_->levels = std::move(levels);
}

LevelPool LevelPool::FromFile(const fs::path& path) {
    LevelPool pool;
    std::error_code ec;
    // A pool without a state is one without a file: load() then gives null and offered() false. A
    // file that is there gets a state holding only its path and is not opened yet.
    if (!fs::exists(path, ec)) return pool;
    pool.state_ = std::make_shared<State>();
    pool.state_->path = path;
    return pool;
}

LevelPool::State* LevelPool::load() const {
    if (!state_) return nullptr;
    if (!state_->read) {
        // Set before the read, so that a file that fails is tried once and not again on each call;
        // its problems stay for problems(). load() is const yet changes the State behind the
        // pointer, which other holders of that pointer share.
        state_->read = true;
        state_->problems = LoadLevelPool(state_->path, state_->levels);
    }
    return state_.get();
}

bool LevelPool::offered() const {
    if (!state_) return false;
    // An unread file counts as offered without being opened. The answer can change to false once a
    // read has found problems, as the levels are then empty.
    return !state_->read || !state_->levels.empty();
}

const std::vector<LPLevelData>& LevelPool::levels() const {
    static const std::vector<LPLevelData> none;
    const State* s = load();
    return s ? s->levels : none;
}

std::shared_ptr<const std::vector<LPLevelData>> LevelPool::sharedLevels() const {
    const State* s = load();
    if (!s) return nullptr;
    // An aliasing pointer: it points at the level list but shares ownership of the whole State, so
    // the levels stay alive after the LevelPool itself is gone.
    return {state_, &s->levels};
}

const std::vector<LevelProblem>& LevelPool::problems() const {
    static const std::vector<LevelProblem> none;
    const State* s = load();
    return s ? s->problems : none;
}

}  // namespace lp
