/*
 * Turns chapters held in memory into the text of their JSON files and measures levels for the
 * summary table. writeChapterJson assembles a file from small helpers that each return a fragment,
 * and the caller of a fragment adds the indent, comma and line break around it. Themes pass
 * through fromChapterTheme on the way out, so the file's colours come from the chapter's own
 * theme. Everything here returns its result as a value or string; nothing is written to disk.
 */
#include "level_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "core/text.h"

namespace lp::levels {

// The indices follow kThemeKeys, and fromChapterTheme lists the same seven in the same order.
// Change all three together, or colours end up under the wrong key. The template names in the
// style keep their defaults.
LPChapterTheme toChapterTheme(const Theme& theme) {
    LPChapterTheme t;
    const auto c = [&](std::size_t i) { return toColor(theme.colors[i]); };
    t.backgroundColor = c(0);
    t.buttonColor = c(1);
    t.letterBoardColor = c(2);
    t.style.tile = c(3);
    t.style.tileLetter = c(4);
    t.style.wheelLetter = c(5);
    t.style.wheelText = c(6);
    return t;
}

// The name of the result stays empty, as the chapter theme has no place for it.
Theme fromChapterTheme(const LPChapterTheme& t) {
    Theme theme;
    const Color colors[] = {t.backgroundColor, t.buttonColor,      t.letterBoardColor,
                            t.style.tile,      t.style.tileLetter, t.style.wheelLetter,
                            t.style.wheelText};
    for (std::size_t i = 0; i < theme.colors.size(); ++i) theme.colors[i] = toRgba(colors[i]);
    return theme;
}

// Measures a finished level: the wheel size is derived from its words, and a square counts as
// filled when it holds a tile. targetWords stays 0, since the level does not record what was aimed
// for.
LevelStats statsOf(const LPLevelData& level) {
    LevelStats s;
    s.wheel = static_cast<int>(LPLevelData::UnscrambledLetters(level.words).size());
    s.words = static_cast<int>(level.words.size());
    s.cols = level.gridSize.column;
    s.rows = level.gridSize.row;
    int filled = 0;
    for (int x = 0; x < s.cols; ++x)
        for (int y = 0; y < s.rows; ++y) filled += level.board.board(x, y).has_value();
    s.fill = s.cols > 0 && s.rows > 0 ? double(filled) / (s.cols * s.rows) : 0.0;
    return s;
}

namespace {

// Dumping through the JSON library adds the quotes and escapes quotes, backslashes and control
// characters. It throws on text that is not valid UTF-8.
std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump();
}

// Whole values print without a decimal part, so 2.0 gives 2 and 0.15 gives 0.15. The 1e9 limit
// keeps the cast to long long in range, and six significant digits hide the noise of a float
// widened to double.
std::string number(double v) {
    if (std::floor(v) == v && std::abs(v) < 1e9) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string cellList(const std::vector<LPCell>& cells) {
    std::string out = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ", ";
        out += "[" + std::to_string(cells[i].column) + ", " + std::to_string(cells[i].row) + "]";
    }
    return out + "]";
}

// Board rows from the top, '.' for a square without a tile, and the coin cells in reading
// order.
std::vector<std::u16string> boardRows(const LPLevelData& l, std::vector<LPCell>& coins) {
    std::vector<std::u16string> rows;
    for (int y = 0; y < l.gridSize.row; ++y) {
        std::u16string row;
        for (int x = 0; x < l.gridSize.column; ++x) {
            const auto& square = l.board.board(x, y);
            row += square ? std::u16string_view(square->letter) : u".";
            // A board row shows only the letter, so coins need this list of their own. It is
            // appended to, so the caller passes it in empty.
            if (square && square->feature == LPCubeFeature::Coin) coins.emplace_back(x, y);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::string bonusLine(const std::vector<std::u16string>& words) {
    std::string o = "\"bonus\": [";
    for (std::size_t i = 0; i < words.size(); ++i) o += (i ? ", " : "") + quoted(Utf8(words[i]));
    return o + "]";
}

// Starts at the key without indent and ends at the brace without comma, so the text can stand in
// for an existing theme member. The inner indents assume a member of the file's outermost object.
std::string writeThemeJson(const Theme& theme) {
    std::string o = "\"theme\": {\n";
    for (std::size_t i = 0; i < kThemeKeys.size(); ++i) {
        o += "    " + quoted(kThemeKeys[i]) + ": " + quoted(formatColor(theme.colors[i]));
        o += i + 1 < kThemeKeys.size() ? ",\n" : "\n";
    }
    return o + "  }";
}

// Hand-written layout: one line per board row group and per word keeps the files small and
// easy to diff, while staying plain JSON.
std::string writeChapterJson(const LPChapterData& chapter) {
    const Theme theme = fromChapterTheme(chapter.chapterTheme);
    std::string o = "{\n";
    o += "  \"name\": " + quoted(chapter.chapterName) + ",\n";
    o += "  " + writeThemeJson(theme) + ",\n";
    const LPChapterStyle& style = chapter.chapterTheme.style;
    o += "  \"templates\": {\"tile\": " + quoted(style.tileTemplate) +
         ", \"letter\": " + quoted(style.letterTemplate) + "},\n";
    o += "  \"levels\": [";
    for (std::size_t li = 0; li < chapter.levels.size(); ++li) {
        const LPLevelData& l = chapter.levels[li];
        std::vector<LPCell> coins;
        // Also fills `coins`, so it has to run before the coins line is written.
        const std::vector<std::u16string> rows = boardRows(l, coins);
        // The separator goes before each level but the first, which leaves no trailing comma for
        // JSON to reject.
        o += li ? ",\n" : "\n";
        o += "    {\n";
        o += "      \"grid\": [" + std::to_string(l.gridSize.column) + ", " +
             std::to_string(l.gridSize.row) + "],\n";
        o += "      \"spacing\": [" + number(l.spacing.x) + ", " + number(l.spacing.y) + ", " +
             number(l.spacing.z) + "],\n";
        o += "      \"board\": [";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r) o += ", ";
            o += quoted(Utf8(rows[r]));
        }
        o += "],\n";
        o += "      \"coins\": " + cellList(coins) + ",\n";
        o += "      " + bonusLine(l.bonus) + ",\n";
        o += "      \"words\": [\n";
        for (std::size_t w = 0; w < l.words.size(); ++w) {
            o += "        {\"word\": " + quoted(Utf8(l.words[w].word)) +
                 ", \"cells\": " + cellList(l.words[w].coordinates) + "}";
            o += w + 1 < l.words.size() ? ",\n" : "\n";
        }
        o += "      ]\n";
        o += "    }";
    }
    // With no levels the bracket closes on the same line, giving "levels": [].
    o += chapter.levels.empty() ? "]\n" : "\n  ]\n";
    o += "}\n";
    return o;
}

std::string formatSummary(const std::vector<std::string>& chapterNames,
                          const std::vector<std::vector<LevelStats>>& stats) {
    std::string out =
        "chapter                      levels  wheel  words (min/avg/max)  fill (min/avg/max)  "
        "largest board\n";
    char line[256];
    for (std::size_t c = 0; c < stats.size(); ++c) {
        const auto& s = stats[c];
        // A chapter without levels gets no line, which also avoids dividing by zero below. The
        // others keep their numbers, as these come from c.
        if (s.empty()) continue;
        int wMin = 99, wMax = 0, nMin = 99, nMax = 0, cols = 0, rows = 0;
        // nSum is a double so that the mean keeps its fraction: levels of 3 and 4 words give 3.5.
        // fMin can start at 1 because a fill ratio is never higher.
        double nSum = 0, fMin = 1, fMax = 0, fSum = 0;
        for (const LevelStats& l : s) {
            wMin = std::min(wMin, l.wheel);
            wMax = std::max(wMax, l.wheel);
            nMin = std::min(nMin, l.words);
            nMax = std::max(nMax, l.words);
            nSum += l.words;
            fMin = std::min(fMin, l.fill);
            fMax = std::max(fMax, l.fill);
            fSum += l.fill;
            // Compares areas strictly, so of a 6x5 and a 5x6 board the earlier one is shown.
            if (l.cols * l.rows > cols * rows) {
                cols = l.cols;
                rows = l.rows;
            }
        }
        const std::string name = c < chapterNames.size() ? chapterNames[c] : "";
        // %-25.25s pads or cuts the name to 25 bytes, which keeps the columns aligned and the line
        // short enough for the buffer.
        std::snprintf(line, sizeof line,
                      "%2zu %-25.25s %6zu  %d-%d    %2d / %4.1f / %2d         %.2f / %.2f / %.2f  "
                      "%dx%d\n",
                      c + 1, name.c_str(), s.size(), wMin, wMax, nMin, nSum / s.size(), nMax, fMin,
                      fSum / s.size(), fMax, cols, rows);
        out += line;
    }
    return out;
}

// Keeps the given order, which is the play order. Each name goes on its own line, and an empty
// list gives {"chapters": []}.
std::string writeIndexJson(const std::vector<std::string>& files) {
    std::string o = "{\"chapters\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        o += i ? ",\n  " : "\n  ";
        o += quoted(files[i]);
    }
    o += files.empty() ? "]}\n" : "\n]}\n";
    return o;
}

}  // namespace lp::levels
