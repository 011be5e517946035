#include "level_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "utf8.h"

namespace lp::levels {

std::u32string wheelLetters(const std::vector<std::u32string>& words) {
    if (words.empty()) return {};
    std::vector<const std::u32string*> sorted;
    for (const auto& w : words) sorted.push_back(&w);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->size() > b->size(); });
    std::u32string letters = *sorted.front();
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        for (char32_t c : *sorted[i]) {
            if (letters.find(c) == std::u32string::npos) letters.push_back(c);
        }
    }
    return letters;
}

bool canSpell(const std::u32string& wheel, const std::u32string& word) {
    std::map<char32_t, int> counts;
    for (char32_t c : wheel) ++counts[c];
    for (char32_t c : word) {
        if (--counts[c] < 0) return false;
    }
    return true;
}

namespace {

std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump();
}

std::string number(double v) {
    if (std::floor(v) == v && std::abs(v) < 1e9) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string cellList(const std::vector<Cell>& cells) {
    std::string out = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ", ";
        out += "[" + std::to_string(cells[i].col) + ", " + std::to_string(cells[i].row) + "]";
    }
    return out + "]";
}

}  // namespace

// Hand-written layout: one line per board row group and per word keeps the files small and
// easy to diff, while staying plain JSON.
std::string writeChapterJson(const Chapter& chapter) {
    std::string o = "{\n";
    o += "  \"name\": " + quoted(chapter.name) + ",\n";
    o += "  \"theme\": {\n";
    for (std::size_t i = 0; i < kThemeKeys.size(); ++i) {
        o += "    " + quoted(kThemeKeys[i]) + ": " + quoted(formatColor(chapter.theme.colors[i]));
        o += i + 1 < kThemeKeys.size() ? ",\n" : "\n";
    }
    o += "  },\n";
    o += "  \"templates\": {\"tile\": " + quoted(chapter.tileTemplate) +
         ", \"letter\": " + quoted(chapter.letterTemplate) + "},\n";
    o += "  \"levels\": [";
    for (std::size_t li = 0; li < chapter.levels.size(); ++li) {
        const Level& l = chapter.levels[li];
        o += li ? ",\n" : "\n";
        o += "    {\n";
        o += "      \"grid\": [" + std::to_string(l.cols) + ", " + std::to_string(l.rows) + "],\n";
        o += "      \"spacing\": [" + number(l.spacing[0]) + ", " + number(l.spacing[1]) + ", " +
             number(l.spacing[2]) + "],\n";
        o += "      \"board\": [";
        for (std::size_t r = 0; r < l.board.size(); ++r) {
            if (r) o += ", ";
            o += quoted(encodeUtf8(l.board[r]));
        }
        o += "],\n";
        o += "      \"coins\": " + cellList(l.coins) + ",\n";
        o += "      \"words\": [\n";
        for (std::size_t w = 0; w < l.words.size(); ++w) {
            o += "        {\"word\": " + quoted(encodeUtf8(l.words[w].word)) +
                 ", \"cells\": " + cellList(l.words[w].cells) + "}";
            o += w + 1 < l.words.size() ? ",\n" : "\n";
        }
        o += "      ]\n";
        o += "    }";
    }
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
        if (s.empty()) continue;
        int wMin = 99, wMax = 0, nMin = 99, nMax = 0, cols = 0, rows = 0;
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
            if (l.cols * l.rows > cols * rows) {
                cols = l.cols;
                rows = l.rows;
            }
        }
        const std::string name = c < chapterNames.size() ? chapterNames[c] : "";
        std::snprintf(line, sizeof line,
                      "%2zu %-25.25s %6zu  %d-%d    %2d / %4.1f / %2d         %.2f / %.2f / %.2f  "
                      "%dx%d\n",
                      c + 1, name.c_str(), s.size(), wMin, wMax, nMin, nSum / s.size(), nMax, fMin,
                      fSum / s.size(), fMax, cols, rows);
        out += line;
    }
    return out;
}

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
