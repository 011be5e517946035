#include "core/level_loader.h"

#include <algorithm>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/data_json.h"
#include "core/text.h"
#include "platform/device.h"

namespace lp {

namespace fs = std::filesystem;
using json = nlohmann::json;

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
std::string written(const json& j) {
    return JsonExcerpt(j);
}

// An integer of the JSON value, when it is one that fits in 64 bits.
std::optional<std::int64_t> wholeNumber(const json& j) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (j.is_number_integer()) return j.get<std::int64_t>();
    return std::nullopt;
}

// A whole number in [lo, hi], or a report naming the field and the value as written.
bool readInt(const json& j, const std::string& field, int lo, int hi, int& out,
             const Reporter& report) {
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
bool readCell(const json& j, LPCell& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
        return false;
    auto coordinate = [](const json& v) {
        const auto n = wholeNumber(v);
        return n && *n >= 0 && *n <= std::numeric_limits<std::int32_t>::max()
                   ? static_cast<std::int32_t>(*n)
                   : -1;
    };
    out = LPCell(coordinate(j[0]), coordinate(j[1]));
    return true;
}

// Letters must be single 16-bit units: characters of the Basic Multilingual Plane.
bool toLetters(const std::string& utf8, std::u16string& out, std::string& why) {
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
bool checkLength(const json& s, const std::string& what, std::size_t maxBytes,
                 const Reporter& report) {
    const std::string& text = s.get_ref<const std::string&>();
    if (text.size() <= maxBytes) return true;
    report(what + " " + inQuotes(text) + " is " + std::to_string(text.size()) +
           " bytes long, at most " + std::to_string(maxBytes));
    return false;
}

// The chapter name within its length in characters (what the level select has room for).
bool chapterNameFits(const std::string& name, const Reporter& report) {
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

const char* const kThemeColours[] = {"background", "button",      "letterBoard", "tile",
                                     "tileLetter", "wheelLetter", "wheelText"};

void parseTheme(const json& root, LPChapterTheme& theme, const Reporter& report) {
    const auto t = root.find("theme");
    if (t == root.end() || !t->is_object()) {
        report("has no \"theme\" object");
        return;
    }
    std::map<std::string, Color> colours;
    for (const char* key : kThemeColours) {
        const auto c = t->find(key);
        if (c == t->end()) {
            report(std::string("theme has no ") + inQuotes(key) + " colour");
            continue;
        }
        Color parsed;
        if (!c->is_string() || !Color::parse(c->get<std::string>(), parsed)) {
            report(std::string("theme colour ") + inQuotes(key) + " is " + written(*c) +
                   ", expected \"#RRGGBBAA\" or \"#RRGGBB\"");
            continue;
        }
        colours[key] = parsed;
    }
    theme.backgroundColor = colours["background"];
    theme.buttonColor = colours["button"];
    theme.letterBoardColor = colours["letterBoard"];
    theme.style.tile = colours["tile"];
    theme.style.tileLetter = colours["tileLetter"];
    theme.style.wheelLetter = colours["wheelLetter"];
    theme.style.wheelText = colours["wheelText"];

    const auto tm = root.find("templates");
    if (tm == root.end() || !tm->is_object()) {
        report("has no \"templates\" object");
        return;
    }
    auto styleName = [&](const char* key, std::string& out) {
        const auto s = tm->find(key);
        if (s == tm->end() || !s->is_string() || s->get<std::string>().empty()) {
            report(std::string("templates needs a style name for ") + inQuotes(key));
            return;
        }
        if (!checkLength(*s, "templates style name for " + inQuotes(key),
                         limits::kMaxStyleNameBytes, report))
            return;
        out = s->get<std::string>();
    };
    styleName("tile", theme.style.tileTemplate);
    styleName("letter", theme.style.letterTemplate);
}

// The board rows, top first, into `level.board`; false when its shape is wrong.
bool parseBoard(const json& lj, LPLevelData& level, const Reporter& report) {
    const auto b = lj.find("board");
    const int columns = level.gridSize.column, rows = level.gridSize.row;
    if (b == lj.end() || !b->is_array()) {
        report("has no \"board\" list of rows");
        return false;
    }
    if (static_cast<int>(b->size()) != rows) {
        report("board has " + std::to_string(b->size()) + " rows, grid says " +
               std::to_string(rows));
        return false;
    }
    // Every row is checked before the board is made: the grid numbers alone must not decide
    // how much memory a broken file takes.
    std::vector<std::u16string> letterRows;
    bool ok = true;
    for (int y = 0; y < rows; ++y) {
        const json& row = (*b)[static_cast<std::size_t>(y)];
        const std::string where = "board row " + std::to_string(y + 1);
        std::u16string letters;
        std::string why;
        if (!row.is_string()) {
            report(where + " is not a string");
            ok = false;
        } else if (!toLetters(row.get<std::string>(), letters, why)) {
            report(where + " " + why);
            ok = false;
        } else if (static_cast<int>(letters.size()) != columns) {
            report(where + " " + inQuotes(letters) + " has " + std::to_string(letters.size()) +
                   " characters, grid says " + std::to_string(columns));
            ok = false;
        }
        letterRows.push_back(std::move(letters));
    }
    if (!ok) return false;
    LPLevelBoardData board(columns, rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const char16_t c = letterRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (c != u'.')
                board.board(x, y) = LPCubeData(std::u16string(1, c), LPCubeFeature::None);
        }
    }
    level.board = std::move(board);
    return true;
}

bool onBoard(const LPLevelData& level, LPCell c) {
    return level.InBound(c);
}

void parseCoins(const json& lj, LPLevelData& level, bool boardOk, const Reporter& report) {
    const auto coins = lj.find("coins");
    if (coins == lj.end()) return;  // no coin tiles
    if (!coins->is_array()) {
        report("\"coins\" is not a list of [column, row] cells");
        return;
    }
    for (std::size_t i = 0; i < coins->size(); ++i) {
        LPCell c;
        const std::string where = "coin " + std::to_string(i + 1);
        if (!readCell((*coins)[i], c)) {
            report(where + " is not a [column, row] cell");
            continue;
        }
        if (!onBoard(level, c)) {
            report(where + " " + written((*coins)[i]) + " is off the board");
            continue;
        }
        if (!boardOk) continue;
        auto& square = level.board.board(c.column, c.row);
        if (!square) {
            report(where + " " + cellText(c) + " lies on a square without a tile");
            continue;
        }
        if (square->feature == LPCubeFeature::Coin) {
            report(where + " " + cellText(c) + " is listed twice");
            continue;
        }
        square->feature = LPCubeFeature::Coin;
    }
}

void parseWords(const json& lj, LPLevelData& level, bool boardOk, const Reporter& report) {
    const auto words = lj.find("words");
    if (words == lj.end() || !words->is_array() || words->empty()) {
        report("has no \"words\" (a non-empty list)");
        return;
    }
    std::vector<int> listed;  // 1-based list position of each entry of level.words
    for (std::size_t i = 0; i < words->size(); ++i) {
        const json& wj = (*words)[i];
        LPWordData word;
        // Made only for a report: a clean level never pays for it.
        const auto where = [&](bool quoted) {
            std::string w = "word " + std::to_string(i + 1);
            if (quoted) w += " " + inQuotes(word.word);
            return w;
        };
        if (!wj.is_object()) {
            report(where(false) + " is not an object");
            continue;
        }
        const auto text = wj.find("word");
        std::string why;
        if (text == wj.end() || !text->is_string() || text->get_ref<const std::string&>().empty()) {
            report(where(false) + " has no \"word\" text");
            continue;
        }
        if (!toLetters(text->get_ref<const std::string&>(), word.word, why)) {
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
        const auto cells = wj.find("cells");
        if (cells == wj.end() || !cells->is_array()) {
            report(where(true) + " has no \"cells\" list");
            ok = false;
        } else {
            for (std::size_t k = 0; k < cells->size(); ++k) {
                LPCell c;
                if (!readCell((*cells)[k], c)) {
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
        if (ok) {
            for (std::size_t k = 0; k < word.coordinates.size(); ++k) {
                const LPCell c = word.coordinates[k];
                const std::u16string letter(1, word.word[k]);
                if (!onBoard(level, c)) {
                    report(where(true) + " letter " + std::to_string(k + 1) + " " +
                           written((*cells)[k]) + " is off the " +
                           std::to_string(level.gridSize.column) + " x " +
                           std::to_string(level.gridSize.row) + " board");
                    continue;
                }
                if (!boardOk) continue;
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
        level.words.push_back(std::move(word));
        listed.push_back(static_cast<int>(i + 1));
    }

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
    const std::u16string wheel = LPLevelData::UnscrambledLetters(level.words);
    if (wheel.size() > static_cast<std::size_t>(limits::kMaxWheelLetters))
        report("the wheel would have " + std::to_string(wheel.size()) + " letters " +
               inQuotes(wheel) + ", at most " + std::to_string(limits::kMaxWheelLetters) + " fit");
    std::map<char16_t, int> available;
    for (const char16_t c : wheel) ++available[c];
    for (const LPWordData& w : level.words) {
        std::map<char16_t, int> needed;
        for (const char16_t c : w.word) ++needed[c];
        for (const auto& [c, n] : needed) {
            const int have = available.count(c) ? available[c] : 0;
            if (n > have) {
                report("word " + inQuotes(w.word) + " cannot be spelled from the wheel letters " +
                       inQuotes(wheel) + ": it needs " + std::to_string(n) + " x " +
                       inQuotes(std::u16string(1, c)) + ", the wheel has " + std::to_string(have));
                break;
            }
        }
    }
}

// Direction of a word's cells: 0 across, 1 down, -1 when not a straight run of neighbours.
int direction(const LPWordData& w) {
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
void checkCrossword(const LPLevelData& level, const Reporter& report) {
    const auto& words = level.words;
    for (const LPWordData& w : words) {
        if (direction(w) < 0) {
            report("word " + inQuotes(w.word) + " does not run straight across or down");
            return;  // the rules below assume straight words
        }
    }
    const int columns = level.gridSize.column, rows = level.gridSize.row;
    auto idx = [&](LPCell c) { return static_cast<std::size_t>(c.row * columns + c.column); };
    std::vector<std::vector<std::size_t>> cover(static_cast<std::size_t>(columns * rows));
    for (std::size_t i = 0; i < words.size(); ++i)
        for (const LPCell c : words[i].coordinates) cover[idx(c)].push_back(i);
    auto tile = [&](LPCell c) { return level.board.board(c.column, c.row).has_value(); };

    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const LPCell c(col, row);
            const auto& by = cover[idx(c)];
            if (tile(c) && by.empty())
                report("tile " + cellText(c) + " " + inQuotes(level.board.board(col, row)->letter) +
                       " belongs to no word");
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
        for (const std::size_t i : cover[idx(a)]) {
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
            for (const LPCell n : {LPCell(col + 1, row), LPCell(col, row + 1)}) {
                if (level.InBound(n) && tile(n) && !consecutive(c, n))
                    report("tiles " + cellText(c) + " and " + cellText(n) +
                           " touch without being letters of one word");
            }
        }
    }
    if (words.size() < 2) return;
    std::vector<std::size_t> parent(words.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto root = [&](std::size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::vector<bool> crosses(words.size(), false);
    for (const auto& by : cover) {
        for (std::size_t k = 1; k < by.size(); ++k) {
            parent[root(by[k])] = root(by[0]);
            crosses[by[k]] = crosses[by[0]] = true;
        }
    }
    for (std::size_t i = 0; i < words.size(); ++i)
        if (!crosses[i]) report("word " + inQuotes(words[i].word) + " crosses no other word");
    std::size_t pieces = 0;
    for (std::size_t i = 0; i < words.size(); ++i) pieces += root(i) == i;
    if (pieces > 1) report("the crossword falls apart into " + std::to_string(pieces) + " pieces");
}

// Whether a letter is the lower-case form of another: the case folding knows every pair.
bool isLowerCase(char16_t c) {
    static const std::vector<bool> lower = [] {
        std::vector<bool> t(0x10000, false);
        for (char32_t u = 0; u < 0x10000; ++u)
            if (const char32_t f = FoldCase(u); f != u && f < 0x10000) t[f] = true;
        return t;
    }();
    return lower[c];
}

// "bonus": words the wheel spells besides the level's own. A level without it has none.
void parseBonus(const json& lj, LPLevelData& level, const Reporter& report) {
    const auto bonus = lj.find("bonus");
    if (bonus == lj.end()) return;
    if (!bonus->is_array() || bonus->size() > static_cast<std::size_t>(limits::kMaxBonusWords)) {
        report("\"bonus\" must be a list of at most " + std::to_string(limits::kMaxBonusWords) +
               " words");
        return;
    }
    const std::u16string wheel = LPLevelData::UnscrambledLetters(level.words);
    // Sorted letters: a word is spelled from the wheel when its sorted letters are a
    // sub-multiset of the wheel's, which needs no table per word.
    std::u16string wheelSorted = wheel;
    std::sort(wheelSorted.begin(), wheelSorted.end());
    std::unordered_map<std::u16string, std::size_t> seen;
    seen.reserve(bonus->size());
    level.bonus.reserve(bonus->size());
    std::u16string word, sorted;
    std::string why;
    for (std::size_t i = 0; i < bonus->size(); ++i) {
        // Made only for a report: most lists have none, and a thousand words would pay for it.
        const auto where = [&](bool quoted) {
            std::string w = "bonus word " + std::to_string(i + 1);
            if (quoted) w += " " + inQuotes(word);
            return w;
        };
        if (!(*bonus)[i].is_string()) {
            report(where(false) + " is not a string");
            continue;
        }
        if (!toLetters((*bonus)[i].get_ref<const std::string&>(), word, why)) {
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
        if (const auto [it, fresh] = seen.emplace(word, i + 1); !fresh) {
            report(where(true) + " is listed twice (bonus words " + std::to_string(it->second) +
                   " and " + std::to_string(i + 1) + ")");
            continue;
        }
        sorted = word;
        std::sort(sorted.begin(), sorted.end());
        if (!std::includes(wheelSorted.begin(), wheelSorted.end(), sorted.begin(), sorted.end())) {
            report(where(true) + " cannot be spelled from the wheel letters " + inQuotes(wheel));
            continue;
        }
        level.bonus.push_back(word);
    }
}

void parseLevel(const json& lj, LPLevelData& level, const Reporter& report) {
    if (!lj.is_object()) {
        report("is not an object");
        return;
    }
    const auto grid = lj.find("grid");
    if (grid == lj.end() || !grid->is_array() || grid->size() != 2) {
        report("\"grid\" must be [columns, rows]");
        return;
    }
    if (!readInt((*grid)[0], "\"grid\" columns", 1, limits::kMaxBoardSide, level.gridSize.column,
                 report) ||
        !readInt((*grid)[1], "\"grid\" rows", 1, limits::kMaxBoardSide, level.gridSize.row, report))
        return;
    const auto spacing = lj.find("spacing");
    if (spacing == lj.end() || !spacing->is_array() || spacing->size() != 3) {
        report("\"spacing\" must be three numbers [x, y, z]");
    } else {
        static const char* const kAxes[] = {"x", "y", "z"};
        for (std::size_t i = 0; i < 3; ++i) {
            const json& v = (*spacing)[i];
            // Checked as a double: a float cast of 1e300 would already be undefined.
            if (!v.is_number() || !(v.get<double>() >= 0.0) ||
                v.get<double>() > limits::kMaxSpacing) {
                report(std::string("\"spacing\" ") + kAxes[i] + " is " + written(v) +
                       ", must be a number from 0 to " +
                       std::to_string(static_cast<int>(limits::kMaxSpacing)));
                continue;
            }
            level.spacing[static_cast<int>(i)] = v.get<float>();
        }
    }
    const std::size_t before = report.out.size();
    const bool boardOk = parseBoard(lj, level, report);
    parseCoins(lj, level, boardOk, report);
    parseWords(lj, level, boardOk, report);
    if (report.out.size() == before) checkCrossword(level, report);
    parseBonus(lj, level, report);
}

std::optional<std::string> readText(const fs::path& path, std::size_t maxBytes, std::string& why) {
    FileRead read = ReadRegularFile(path, maxBytes);
    if (!read) {
        why = FileReadProblem(read, maxBytes);
        return std::nullopt;
    }
    return std::string(read.bytes.begin(), read.bytes.end());
}

bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The index and its chapters; stops after the first chapter with problems when asked.
void loadAll(const fs::path& dir, bool stopAtFirst, std::vector<CheckedChapter>& chapters,
             std::vector<LevelProblem>& problems) {
    const Reporter indexReport{problems, "index.json"};
    std::string why;
    const auto text = readText(dir / "index.json", limits::kMaxIndexFileBytes, why);
    if (!text) {
        indexReport(why + " (in " + dir.string() + ")");
        return;
    }
    const std::size_t before = problems.size();
    const std::vector<std::string> names = ParseIndex(*text, stopAtFirst, problems);
    if (names.empty() || (stopAtFirst && problems.size() != before)) return;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const auto chapterText = readText(dir / names[i], limits::kMaxChapterFileBytes, why);
        if (!chapterText) {
            Reporter{problems, names[i], number}(why);
            if (stopAtFirst) return;
            continue;
        }
        const std::size_t before = problems.size();
        LPChapterData chapter;
        ParseChapter(*chapterText, names[i], number, chapter, problems);
        if (problems.size() != before) {
            if (stopAtFirst) return;
            continue;
        }
        chapters.push_back({names[i], number, std::move(chapter)});
    }
}

}  // namespace

std::vector<std::string> ParseIndex(std::string_view text, bool stopAtFirst,
                                    std::vector<LevelProblem>& problems) {
    const Reporter indexReport{problems, "index.json"};
    std::string why;
    const std::optional<json> parsed = ParseDataJson(text, why);
    if (!parsed) {
        indexReport(why);
        return {};
    }
    const json& index = *parsed;
    const auto list = index.is_object() ? index.find("chapters") : index.end();
    if (!index.is_object() || list == index.end() || !list->is_array()) {
        indexReport("needs a \"chapters\" list of file names");
        return {};
    }
    if (list->empty()) {
        indexReport("lists no chapters");
        return {};
    }
    if (list->size() > static_cast<std::size_t>(limits::kMaxChapters)) {
        indexReport("\"chapters\" lists " + std::to_string(list->size()) + " files, at most " +
                    std::to_string(limits::kMaxChapters));
        return {};
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& n = (*list)[i];
        const std::string where = "chapter entry " + std::to_string(i + 1);
        if (!n.is_string() || !plainFileName(n.get<std::string>()) ||
            n.get<std::string>().size() > limits::kMaxFileNameBytes) {
            indexReport(where + " " + written(n) + " is not a file name in the level directory");
            if (stopAtFirst) return {};
            continue;
        }
        const std::string name = n.get<std::string>();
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
    out = {};
    Reporter report{problems, file, chapterNumber};
    std::string why;
    const std::optional<json> parsed = ParseDataJson(text, why);
    if (!parsed) {
        report(why);
        return;
    }
    const json& root = *parsed;
    if (!root.is_object()) {
        report("is not a chapter object");
        return;
    }
    const auto name = root.find("name");
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty()) {
        report("has no chapter \"name\"");
    } else if (chapterNameFits(name->get<std::string>(), report)) {
        out.chapterName = name->get<std::string>();
        report.chapter = out.chapterName;
    }
    parseTheme(root, out.chapterTheme, report);

    const auto levels = root.find("levels");
    if (levels == root.end() || !levels->is_array() || levels->empty()) {
        report("has no levels (\"levels\" must be a non-empty list)");
        return;
    }
    if (levels->size() > static_cast<std::size_t>(limits::kMaxLevelsPerChapter)) {
        report("\"levels\" lists " + std::to_string(levels->size()) + " levels, at most " +
               std::to_string(limits::kMaxLevelsPerChapter));
        return;
    }
    out.levels.resize(levels->size());
    for (std::size_t i = 0; i < levels->size(); ++i) {
        Reporter levelReport = report;
        levelReport.level = static_cast<int>(i + 1);
        parseLevel((*levels)[i], out.levels[i], levelReport);
    }
}

ChapterLoad LoadChapters(const fs::path& dir, const TemplateMaker& makeTemplate) {
    ChapterLoad result;
    std::vector<LevelProblem> problems;
    std::vector<CheckedChapter> checked;
    loadAll(dir, true, checked, problems);
    if (!problems.empty()) {
        result.error = problems.front();
        return result;
    }
    for (CheckedChapter& c : checked) result.chapters.push_back(std::move(c.data));
    if (makeTemplate) {
        for (LPChapterData& c : result.chapters) {
            LPChapterTheme& t = c.chapterTheme;
            t.crosswordLetter = makeTemplate(TemplateKind::CrosswordLetter, t.style);
            t.letterBoardLetter = makeTemplate(TemplateKind::LetterBoardLetter, t.style);
        }
    }
    return result;
}

std::vector<LevelProblem> ValidateLevels(const fs::path& dir) {
    std::vector<CheckedChapter> clean;
    return ValidateLevels(dir, clean);
}

std::vector<LevelProblem> ValidateLevels(const fs::path& dir, std::vector<CheckedChapter>& clean) {
    clean.clear();
    std::vector<LevelProblem> problems;
    loadAll(dir, false, clean, problems);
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
    ParseChapter(*text, file, 0, chapter, problems);
    return problems;
}

void ParseLevelPool(std::string_view text, const std::string& file, std::vector<LPLevelData>& out,
                    std::vector<LevelProblem>& problems) {
    out.clear();
    Reporter report{problems, file, 0};
    std::string why;
    const std::optional<json> parsed = ParseDataJson(text, why);
    if (!parsed) {
        report(why);
        return;
    }
    const json& root = *parsed;
    const auto levels = root.is_object() ? root.find("levels") : root.end();
    if (!root.is_object() || levels == root.end() || !levels->is_array() || levels->empty()) {
        report("has no levels (\"levels\" must be a non-empty list)");
        return;
    }
    if (levels->size() > static_cast<std::size_t>(limits::kMaxPoolLevels)) {
        report("\"levels\" lists " + std::to_string(levels->size()) + " levels, at most " +
               std::to_string(limits::kMaxPoolLevels));
        return;
    }
    out.resize(levels->size());
    for (std::size_t i = 0; i < levels->size(); ++i) {
        Reporter levelReport = report;
        levelReport.level = static_cast<int>(i + 1);
        parseLevel((*levels)[i], out[i], levelReport);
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
    ParseLevelPool(*text, file, out, problems);
    if (!problems.empty()) out.clear();
    return problems;
}

LevelPool::LevelPool(std::vector<LPLevelData> levels) : state_(std::make_shared<State>()) {
    state_->read = true;
    state_->levels = std::move(levels);
}

LevelPool LevelPool::FromFile(const fs::path& path) {
    LevelPool pool;
    std::error_code ec;
    if (!fs::exists(path, ec)) return pool;
    pool.state_ = std::make_shared<State>();
    pool.state_->path = path;
    return pool;
}

LevelPool::State* LevelPool::load() const {
    if (!state_) return nullptr;
    if (!state_->read) {
        state_->read = true;
        state_->problems = LoadLevelPool(state_->path, state_->levels);
    }
    return state_.get();
}

bool LevelPool::offered() const {
    if (!state_) return false;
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
    return {state_, &s->levels};
}

const std::vector<LevelProblem>& LevelPool::problems() const {
    static const std::vector<LevelProblem> none;
    const State* s = load();
    return s ? s->problems : none;
}

}  // namespace lp
