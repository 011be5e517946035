#include "validate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "themes.h"
#include "utf8.h"

namespace lp::levels {

using nlohmann::json;

std::string describe(const Problem& p) {
    std::string s = p.file.empty() ? "" : p.file + ": ";
    if (p.chapter >= 0) s += "chapter " + std::to_string(p.chapter + 1) + ": ";
    if (p.level >= 0) s += "level " + std::to_string(p.level + 1) + ": ";
    return s + p.what;
}

namespace {

std::string show(const std::u32string& s) {
    return encodeUtf8(s);
}
std::string show(Cell c) {
    return "[" + std::to_string(c.col) + ", " + std::to_string(c.row) + "]";
}

bool isBmp(const std::u32string& s) {
    return std::all_of(s.begin(), s.end(), [](char32_t c) { return c <= 0xFFFF; });
}

std::optional<Cell> parseCell(const json& j) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
        return std::nullopt;
    return Cell{j[0].get<int>(), j[1].get<int>()};
}

bool onBoard(const Level& l, Cell c) {
    return c.col >= 0 && c.row >= 0 && c.col < l.cols && c.row < l.rows;
}

char32_t letterAt(const Level& l, Cell c) {
    return l.board[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)];
}

// Direction of a word's cells: 0 across, 1 down, -1 not a straight run of neighbours.
int direction(const WordEntry& w) {
    if (w.cells.size() < 2) return -1;
    for (int dir = 0; dir < 2; ++dir) {
        bool ok = true;
        for (std::size_t i = 1; i < w.cells.size() && ok; ++i) {
            const Cell a = w.cells[i - 1], b = w.cells[i];
            ok = dir == 0 ? (b.row == a.row && b.col == a.col + 1)
                          : (b.col == a.col && b.row == a.row + 1);
        }
        if (ok) return dir;
    }
    return -1;
}

}  // namespace

bool parseLevel(const json& j, Level& out, Report& r) {
    if (!j.is_object()) {
        r.add("a level must be an object");
        return false;
    }
    bool ok = true;
    const json* grid = j.contains("grid") ? &j["grid"] : nullptr;
    if (!grid || !grid->is_array() || grid->size() != 2 || !(*grid)[0].is_number_integer() ||
        !(*grid)[1].is_number_integer()) {
        r.add("\"grid\" must be [columns, rows]");
        return false;
    }
    out.cols = (*grid)[0].get<int>();
    out.rows = (*grid)[1].get<int>();
    if (out.cols < 1 || out.rows < 1 || out.cols > kMaxBoardSide || out.rows > kMaxBoardSide) {
        r.add("board size " + std::to_string(out.cols) + "x" + std::to_string(out.rows) +
              " is outside 1.." + std::to_string(kMaxBoardSide));
        return false;
    }
    if (!j.contains("spacing") || !j["spacing"].is_array() || j["spacing"].size() != 3 ||
        !std::all_of(j["spacing"].begin(), j["spacing"].end(),
                     [](const json& v) { return v.is_number(); })) {
        r.add("\"spacing\" must be three numbers");
        ok = false;
    } else {
        for (int i = 0; i < 3; ++i)
            out.spacing[static_cast<std::size_t>(i)] =
                j["spacing"][static_cast<std::size_t>(i)].get<double>();
        if (out.spacing[0] < 0 || out.spacing[1] < 0) {
            r.add("\"spacing\" must not be negative");
            ok = false;
        }
    }
    if (!j.contains("board") || !j["board"].is_array()) {
        r.add("\"board\" must be an array of row strings");
        return false;
    }
    if (static_cast<int>(j["board"].size()) != out.rows) {
        r.add("board has " + std::to_string(j["board"].size()) + " rows, grid says " +
              std::to_string(out.rows));
        return false;
    }
    for (std::size_t row = 0; row < j["board"].size(); ++row) {
        const json& s = j["board"][row];
        auto text = s.is_string() ? decodeUtf8(s.get<std::string>()) : std::nullopt;
        if (!text || !isBmp(*text)) {
            r.add("board row " + std::to_string(row) + " is not a string of UTF-8 letters");
            return false;
        }
        if (static_cast<int>(text->size()) != out.cols) {
            r.add("board row " + std::to_string(row) + " has " + std::to_string(text->size()) +
                  " squares, grid says " + std::to_string(out.cols));
            return false;
        }
        out.board.push_back(std::move(*text));
    }
    if (!j.contains("coins") || !j["coins"].is_array()) {
        r.add("\"coins\" must be an array of [column, row]");
        ok = false;
    } else {
        for (const json& c : j["coins"]) {
            if (auto cell = parseCell(c)) {
                out.coins.push_back(*cell);
            } else {
                r.add("a coin is not [column, row]");
                ok = false;
            }
        }
    }
    if (!j.contains("words") || !j["words"].is_array()) {
        r.add("\"words\" must be an array");
        return false;
    }
    for (const json& w : j["words"]) {
        WordEntry e;
        auto text = w.is_object() && w.contains("word") && w["word"].is_string()
                        ? decodeUtf8(w["word"].get<std::string>())
                        : std::nullopt;
        if (!text || !isBmp(*text)) {
            r.add("a word entry has no \"word\" text of UTF-8 letters");
            ok = false;
            continue;
        }
        e.word = *text;
        if (!w.contains("cells") || !w["cells"].is_array()) {
            r.add("word " + show(e.word) + " has no \"cells\" array");
            ok = false;
            continue;
        }
        bool cellsOk = true;
        for (const json& c : w["cells"]) {
            if (auto cell = parseCell(c)) {
                e.cells.push_back(*cell);
            } else {
                cellsOk = false;
            }
        }
        if (!cellsOk) {
            r.add("word " + show(e.word) + " has a cell that is not [column, row]");
            ok = false;
            continue;
        }
        out.words.push_back(std::move(e));
    }
    return ok;
}

void checkLevel(const Level& l, Report& r, LevelStats* stats) {
    if (l.words.empty()) {
        r.add("the level has no words");
        return;
    }
    // Word by word: length, cells on the board, letters matching the board, straight runs.
    std::vector<bool> usable(l.words.size(), true);
    std::set<std::u32string> seen;
    for (std::size_t i = 0; i < l.words.size(); ++i) {
        const WordEntry& w = l.words[i];
        const std::string name = show(w.word);
        if (w.word.size() < 3) r.add("word " + name + " is shorter than 3 letters");
        if (!seen.insert(w.word).second) r.add("word " + name + " is listed twice");
        if (w.cells.size() != w.word.size()) {
            r.add("word " + name + " has " + std::to_string(w.cells.size()) + " cells for " +
                  std::to_string(w.word.size()) + " letters");
            usable[i] = false;
            continue;
        }
        for (std::size_t k = 0; k < w.cells.size(); ++k) {
            if (!onBoard(l, w.cells[k])) {
                r.add("word " + name + " has cell " + show(w.cells[k]) + " off the board");
                usable[i] = false;
            } else if (letterAt(l, w.cells[k]) != w.word[k]) {
                r.add("word " + name + ": board square " + show(w.cells[k]) + " holds '" +
                      show(std::u32string(1, letterAt(l, w.cells[k]))) + "', not '" +
                      show(std::u32string(1, w.word[k])) + "'");
                usable[i] = false;
            }
        }
        if (usable[i] && direction(w) < 0) {
            r.add("word " + name + " does not run straight across or down");
            usable[i] = false;
        }
    }

    // The wheel: the longest word's letters plus any missing ones; every word must be
    // spellable from it, and here no word may need letters beyond the longest word's.
    std::vector<std::u32string> texts;
    for (const WordEntry& w : l.words) texts.push_back(w.word);
    const std::u32string wheel = wheelLetters(texts);
    if (wheel.size() < 2) r.add("the wheel has fewer than two letters");
    const std::u32string& longest =
        *std::max_element(texts.begin(), texts.end(),
                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    for (const auto& t : texts) {
        if (!canSpell(wheel, t)) {
            r.add("word " + show(t) + " cannot be spelled from the wheel " + show(wheel));
        } else if (!canSpell(longest, t)) {
            r.add("word " + show(t) + " is not made of the letters of " + show(longest));
        }
    }

    // Which words cover each square, and in which direction.
    const std::size_t cols = static_cast<std::size_t>(l.cols);
    std::vector<std::vector<std::size_t>> cover(static_cast<std::size_t>(l.cols * l.rows));
    auto idx = [&](Cell c) {
        return static_cast<std::size_t>(c.row) * cols + static_cast<std::size_t>(c.col);
    };
    for (std::size_t i = 0; i < l.words.size(); ++i) {
        if (!usable[i]) continue;
        for (Cell c : l.words[i].cells) cover[idx(c)].push_back(i);
    }
    int filled = 0;
    for (int row = 0; row < l.rows; ++row) {
        for (int col = 0; col < l.cols; ++col) {
            const Cell c{col, row};
            const bool letter = letterAt(l, c) != kNoTile;
            filled += letter;
            const auto& by = cover[idx(c)];
            if (letter && by.empty()) r.add("square " + show(c) + " belongs to no word");
            for (std::size_t a = 0; a < by.size(); ++a)
                for (std::size_t b = a + 1; b < by.size(); ++b)
                    if (direction(l.words[by[a]]) == direction(l.words[by[b]]))
                        r.add("words " + show(l.words[by[a]].word) + " and " +
                              show(l.words[by[b]].word) + " overlap along one line");
        }
    }

    // Words touch only where they cross: two neighbouring letter squares must be
    // consecutive letters of one word (this also keeps the squares before the first and
    // after the last letter of every word empty).
    auto consecutive = [&](Cell a, Cell b) {
        for (std::size_t i : cover[idx(a)]) {
            const auto& cells = l.words[i].cells;
            for (std::size_t k = 1; k < cells.size(); ++k)
                if (cells[k - 1] == a && cells[k] == b) return true;
        }
        return false;
    };
    for (int row = 0; row < l.rows; ++row) {
        for (int col = 0; col < l.cols; ++col) {
            const Cell c{col, row};
            if (letterAt(l, c) == kNoTile) continue;
            for (Cell n : {Cell{col + 1, row}, Cell{col, row + 1}}) {
                if (onBoard(l, n) && letterAt(l, n) != kNoTile && !consecutive(c, n))
                    r.add("squares " + show(c) + " and " + show(n) +
                          " touch without being letters of one word");
            }
        }
    }

    // Crossings and connection: words sharing a square are joined.
    std::vector<std::size_t> parent(l.words.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::vector<bool> crosses(l.words.size(), false);
    for (const auto& by : cover) {
        for (std::size_t k = 1; k < by.size(); ++k) {
            parent[find(by[k])] = find(by[0]);
            crosses[by[k]] = crosses[by[0]] = true;
        }
    }
    if (l.words.size() > 1) {
        for (std::size_t i = 0; i < l.words.size(); ++i)
            if (usable[i] && !crosses[i])
                r.add("word " + show(l.words[i].word) + " crosses no other word");
        std::set<std::size_t> groups;
        for (std::size_t i = 0; i < l.words.size(); ++i)
            if (usable[i]) groups.insert(find(i));
        if (groups.size() > 1)
            r.add("the crossword falls apart into " + std::to_string(groups.size()) + " pieces");
    }

    // Compact: no empty row or column on the board.
    for (int row = 0; row < l.rows; ++row) {
        if (l.board[static_cast<std::size_t>(row)].find_first_not_of(kNoTile) ==
            std::u32string::npos)
            r.add("board row " + std::to_string(row) + " is empty");
    }
    for (int col = 0; col < l.cols; ++col) {
        bool any = false;
        for (int row = 0; row < l.rows; ++row) any = any || letterAt(l, {col, row}) != kNoTile;
        if (!any) r.add("board column " + std::to_string(col) + " is empty");
    }

    // Coins: one or two, each on its own letter square.
    if (l.coins.empty() || l.coins.size() > 2)
        r.add(std::to_string(l.coins.size()) + " coins; a level carries one or two");
    for (std::size_t i = 0; i < l.coins.size(); ++i) {
        const Cell c = l.coins[i];
        if (!onBoard(l, c))
            r.add("coin " + show(c) + " is off the board");
        else if (letterAt(l, c) == kNoTile)
            r.add("coin " + show(c) + " is on a square without a tile");
        for (std::size_t k = 0; k < i; ++k)
            if (l.coins[k] == c) r.add("coin " + show(c) + " is listed twice");
    }

    if (stats) {
        stats->wheel = static_cast<int>(wheel.size());
        stats->words = static_cast<int>(l.words.size());
        stats->cols = l.cols;
        stats->rows = l.rows;
        stats->fill = double(filled) / (l.cols * l.rows);
    }
}

void checkTheme(const Theme& t, Report& r) {
    for (const InkPair& pair : inkPairs(t)) {
        double ratio = contrastRatio(pair.ink, pair.back);
        if (pair.altInk) ratio = std::max(ratio, contrastRatio(*pair.altInk, pair.back));
        if (ratio < pair.minimum) {
            char buf[240];
            std::snprintf(buf, sizeof buf, "%s contrast %.2f:1 is below %.1f:1", pair.what.c_str(),
                          ratio, pair.minimum);
            r.add(buf);
        }
    }
}

namespace {

std::optional<json> readJson(const std::filesystem::path& path, Report& r) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.add("cannot read the file");
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        r.add("not valid JSON");
        return std::nullopt;
    }
    return j;
}

void checkChapter(const json& j, Report& r, FolderResult& result, std::optional<Theme>& theme) {
    if (!j.is_object()) {
        r.add("a chapter file must hold an object");
        return;
    }
    std::string name;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        r.add("\"name\" must be a non-empty string");
    } else {
        name = j["name"].get<std::string>();
        if (!decodeUtf8(name)) r.add("\"name\" is not valid UTF-8");
    }
    result.chapterNames.push_back(name);

    Theme parsed;
    bool themeOk = j.contains("theme") && j["theme"].is_object();
    if (!themeOk) r.add("\"theme\" must be an object of colours");
    for (std::size_t i = 0; themeOk && i < kThemeKeys.size(); ++i) {
        const json& t = j["theme"];
        auto c = t.contains(kThemeKeys[i]) && t[kThemeKeys[i]].is_string()
                     ? parseColor(t[kThemeKeys[i]].get<std::string>())
                     : std::nullopt;
        if (!c) {
            r.add(std::string("theme colour \"") + kThemeKeys[i] + "\" must be \"#RRGGBBAA\"");
            themeOk = false;
        } else {
            parsed.colors[i] = *c;
        }
    }
    if (themeOk) {
        checkTheme(parsed, r);
        theme = parsed;
    }

    if (!j.contains("templates") || !j["templates"].is_object() ||
        !j["templates"].contains("tile") || !j["templates"]["tile"].is_string() ||
        !j["templates"].contains("letter") || !j["templates"]["letter"].is_string()) {
        r.add("\"templates\" must name a \"tile\" and a \"letter\" style");
    }

    std::vector<LevelStats> stats;
    if (!j.contains("levels") || !j["levels"].is_array()) {
        r.add("\"levels\" must be an array");
    } else if (j["levels"].empty()) {
        r.add("the chapter has no levels");
    } else {
        for (std::size_t i = 0; i < j["levels"].size(); ++i) {
            r.level = static_cast<int>(i);
            Level level;
            if (parseLevel(j["levels"][i], level, r)) {
                LevelStats s;
                checkLevel(level, r, &s);
                stats.push_back(s);
                result.levels += 1;
            }
        }
        r.level = -1;
    }
    result.stats.push_back(std::move(stats));
}

}  // namespace

FolderResult validateFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    FolderResult result;
    Report r;
    r.file = "index.json";
    auto index = readJson(fs::path(dir) / "index.json", r);
    std::vector<std::string> files;
    if (index) {
        if (!index->is_object() || !index->contains("chapters") ||
            !(*index)["chapters"].is_array()) {
            r.add("\"chapters\" must be an array of file names");
        } else {
            for (const json& f : (*index)["chapters"]) {
                if (f.is_string() && !f.get<std::string>().empty())
                    files.push_back(f.get<std::string>());
                else
                    r.add("a chapter entry is not a file name");
            }
            if (files.empty()) r.add("the game has no chapters");
            std::set<std::string> unique(files.begin(), files.end());
            if (unique.size() != files.size()) r.add("a chapter file is listed twice");
        }
    }

    std::map<std::u32string, std::pair<int, int>> longestWords;
    std::set<std::string> themeSet;
    for (std::size_t c = 0; c < files.size(); ++c) {
        r.file = files[c];
        r.chapter = static_cast<int>(c);
        r.level = -1;
        auto j = readJson(fs::path(dir) / files[c], r);
        std::optional<Theme> theme;
        if (!j) {
            result.chapterNames.emplace_back();
            result.stats.emplace_back();
            continue;
        }
        checkChapter(*j, r, result, theme);
        if (theme) {
            std::string key;
            for (Rgba col : theme->colors) key += formatColor(col);
            themeSet.insert(key);
        }
        // No word is the longest word of two levels.
        if (j->is_object() && j->contains("levels") && (*j)["levels"].is_array()) {
            for (std::size_t i = 0; i < (*j)["levels"].size(); ++i) {
                const json& lv = (*j)["levels"][i];
                if (!lv.is_object() || !lv.contains("words") || !lv["words"].is_array()) continue;
                std::u32string longest;
                for (const json& w : lv["words"]) {
                    if (!w.is_object() || !w.contains("word") || !w["word"].is_string()) continue;
                    auto t = decodeUtf8(w["word"].get<std::string>());
                    if (t && t->size() > longest.size()) longest = *t;
                }
                if (longest.empty()) continue;
                auto [it, fresh] = longestWords.emplace(longest, std::pair{int(c), int(i)});
                if (!fresh) {
                    r.level = static_cast<int>(i);
                    r.add("longest word " + show(longest) +
                          " is also the longest word of chapter " +
                          std::to_string(it->second.first + 1) + " level " +
                          std::to_string(it->second.second + 1));
                    r.level = -1;
                }
            }
        }
    }

    r.file.clear();
    r.chapter = r.level = -1;
    std::map<std::string, int> names;
    for (std::size_t c = 0; c < result.chapterNames.size(); ++c) {
        const std::string& n = result.chapterNames[c];
        if (n.empty()) continue;
        if (auto [it, fresh] = names.emplace(n, int(c)); !fresh)
            r.add("chapters " + std::to_string(it->second + 1) + " and " + std::to_string(c + 1) +
                  " share the name \"" + n + "\"");
    }
    const std::size_t wantThemes = std::min<std::size_t>(10, files.size());
    if (themeSet.size() < wantThemes)
        r.add("only " + std::to_string(themeSet.size()) + " distinct colour themes; " +
              std::to_string(wantThemes) + " wanted");
    result.problems = std::move(r.problems);
    return result;
}

}  // namespace lp::levels
