#include "core/level_loader.h"

#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/text.h"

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

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}
std::string inQuotes(std::u16string_view s) {
    return inQuotes(Utf8(s));
}
std::string cellText(LPCell c) {
    return "[" + std::to_string(c.column) + ", " + std::to_string(c.row) + "]";
}

bool readInt32(const json& j, std::int32_t& out) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

// [column, row] with integer members.
bool readCell(const json& j, LPCell& out) {
    return j.is_array() && j.size() == 2 && readInt32(j[0], out.column) && readInt32(j[1], out.row);
}

// Letters must be single 16-bit units: characters of the Basic Multilingual Plane.
bool toLetters(const std::string& utf8, std::u16string& out, std::string& why) {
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
            report(std::string("theme colour ") + inQuotes(key) + " is " + c->dump() +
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
            report(where + " " + cellText(c) + " is off the board");
            continue;
        }
        if (!boardOk) continue;
        auto& square = level.board.board(c.column, c.row);
        if (!square) {
            report(where + " " + cellText(c) + " lies on a square without a tile");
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
        std::string where = "word " + std::to_string(i + 1);
        if (!wj.is_object()) {
            report(where + " is not an object");
            continue;
        }
        const auto text = wj.find("word");
        LPWordData word;
        std::string why;
        if (text == wj.end() || !text->is_string() || text->get<std::string>().empty()) {
            report(where + " has no \"word\" text");
            continue;
        }
        if (!toLetters(text->get<std::string>(), word.word, why)) {
            report(where + " " + why);
            continue;
        }
        where += " " + inQuotes(word.word);
        bool ok = true;
        const auto cells = wj.find("cells");
        if (cells == wj.end() || !cells->is_array()) {
            report(where + " has no \"cells\" list");
            ok = false;
        } else {
            for (std::size_t k = 0; k < cells->size(); ++k) {
                LPCell c;
                if (!readCell((*cells)[k], c)) {
                    report(where + " cell " + std::to_string(k + 1) +
                           " is not a [column, row] cell");
                    ok = false;
                    continue;
                }
                word.coordinates.push_back(c);
            }
            if (ok && word.coordinates.size() != word.word.size()) {
                report(where + " has " + std::to_string(word.word.size()) + " letters but " +
                       std::to_string(word.coordinates.size()) + " cells");
                ok = false;
            }
        }
        if (ok) {
            for (std::size_t k = 0; k < word.coordinates.size(); ++k) {
                const LPCell c = word.coordinates[k];
                const std::u16string letter(1, word.word[k]);
                if (!onBoard(level, c)) {
                    report(where + " letter " + std::to_string(k + 1) + " " + cellText(c) +
                           " is off the " + std::to_string(level.gridSize.column) + " x " +
                           std::to_string(level.gridSize.row) + " board");
                    continue;
                }
                if (!boardOk) continue;
                const auto& square = level.board.board(c.column, c.row);
                if (!square) {
                    report(where + " letter " + std::to_string(k + 1) + " " + inQuotes(letter) +
                           " at " + cellText(c) + " lies on a square without a tile");
                } else if (square->letter != letter) {
                    report(where + " letter " + std::to_string(k + 1) + " " + inQuotes(letter) +
                           " at " + cellText(c) + " does not match the board's " +
                           inQuotes(square->letter));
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
    if (wheel.size() < 2 && !level.words.empty())
        report("the wheel would have " + std::to_string(wheel.size()) +
               " letter, it needs at least 2");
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

void parseLevel(const json& lj, LPLevelData& level, const Reporter& report) {
    if (!lj.is_object()) {
        report("is not an object");
        return;
    }
    const auto grid = lj.find("grid");
    if (grid == lj.end() || !readCell(*grid, level.gridSize) || level.gridSize.column < 1 ||
        level.gridSize.row < 1) {
        report("\"grid\" must be [columns, rows], both at least 1");
        return;
    }
    const auto spacing = lj.find("spacing");
    if (spacing == lj.end() || !spacing->is_array() || spacing->size() != 3 ||
        !(*spacing)[0].is_number() || !(*spacing)[1].is_number() || !(*spacing)[2].is_number()) {
        report("\"spacing\" must be three numbers [x, y, z]");
    } else {
        level.spacing = {(*spacing)[0].get<float>(), (*spacing)[1].get<float>(),
                         (*spacing)[2].get<float>()};
    }
    const bool boardOk = parseBoard(lj, level, report);
    parseCoins(lj, level, boardOk, report);
    parseWords(lj, level, boardOk, report);
}

std::optional<std::string> readText(const fs::path& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        why = "cannot be read";
        return std::nullopt;
    }
    return text.str();
}

// "[json.exception.parse_error.101] parse error at ..." -> "parse error at ...".
std::string jsonError(const json::exception& e) {
    std::string what = e.what();
    const auto close = what.find("] ");
    return close == std::string::npos ? what : what.substr(close + 2);
}

bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The index and its chapters; stops after the first chapter with problems when asked.
void loadAll(const fs::path& dir, bool stopAtFirst, std::vector<LPChapterData>& chapters,
             std::vector<LevelProblem>& problems) {
    const Reporter indexReport{problems, "index.json"};
    std::string why;
    const auto text = readText(dir / "index.json", why);
    if (!text) {
        indexReport(why + " (in " + dir.string() + ")");
        return;
    }
    json index;
    try {
        index = json::parse(*text);
    } catch (const json::exception& e) {
        indexReport("is not well-formed JSON: " + jsonError(e));
        return;
    }
    const auto list = index.is_object() ? index.find("chapters") : index.end();
    if (!index.is_object() || list == index.end() || !list->is_array()) {
        indexReport("needs a \"chapters\" list of file names");
        return;
    }
    if (list->empty()) {
        indexReport("lists no chapters");
        return;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& n = (*list)[i];
        const std::string where = "chapter entry " + std::to_string(i + 1);
        if (!n.is_string() || !plainFileName(n.get<std::string>())) {
            indexReport(where + " " + n.dump() + " is not a file name in the level directory");
            if (stopAtFirst) return;
            continue;
        }
        const std::string name = n.get<std::string>();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            indexReport(where + " " + inQuotes(name) + " is listed twice");
            if (stopAtFirst) return;
        }
        names.push_back(name);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const auto chapterText = readText(dir / names[i], why);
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
        chapters.push_back(std::move(chapter));
    }
}

}  // namespace

void ParseChapter(std::string_view text, const std::string& file, int chapterNumber,
                  LPChapterData& out, std::vector<LevelProblem>& problems) {
    out = {};
    Reporter report{problems, file, chapterNumber};
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        report("is not well-formed JSON: " + jsonError(e));
        return;
    }
    if (!root.is_object()) {
        report("is not a chapter object");
        return;
    }
    const auto name = root.find("name");
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty()) {
        report("has no chapter \"name\"");
    } else {
        out.chapterName = name->get<std::string>();
        report.chapter = out.chapterName;
    }
    parseTheme(root, out.chapterTheme, report);

    const auto levels = root.find("levels");
    if (levels == root.end() || !levels->is_array() || levels->empty()) {
        report("has no levels (\"levels\" must be a non-empty list)");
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
    loadAll(dir, true, result.chapters, problems);
    if (!problems.empty()) {
        result.chapters.clear();
        result.error = problems.front();
        return result;
    }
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
    std::vector<LPChapterData> chapters;
    std::vector<LevelProblem> problems;
    loadAll(dir, false, chapters, problems);
    return problems;
}

std::vector<LevelProblem> ValidateChapterFile(const fs::path& path) {
    std::vector<LevelProblem> problems;
    std::string why;
    const auto text = readText(path, why);
    const std::string file = path.filename().string();
    if (!text) {
        Reporter{problems, file}(why);
        return problems;
    }
    LPChapterData chapter;
    ParseChapter(*text, file, 0, chapter, problems);
    return problems;
}

}  // namespace lp
