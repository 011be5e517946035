/*
 * Checks a level folder, first with the game's own loader and then with the house rules. The
 * loader fills a list of chapters, and each one is walked for its theme, name and levels, while
 * maps remember what earlier chapters used. One Report travels through the house checks; its file,
 * chapter and level must be set before a check runs, since add() copies them into each problem.
 * Folder-wide rules come last, and the problems of both passes are then merged and sorted.
 */
#include "validate.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "core/text.h"
#include "themes.h"

namespace lp::levels {

namespace {

std::string show(std::u16string_view s) {
    return "\"" + Utf8(s) + "\"";
}

bool canSpell(std::u16string_view letters, std::u16string_view word) {
    std::map<char16_t, int> counts;
    for (const char16_t c : letters) ++counts[c];
    // A letter that is not among `letters` starts at 0 and drops to -1 at once. With STONE, the
    // word TOTE fails at its second T, as there is only one to use.
    for (const char16_t c : word)
        if (--counts[c] < 0) return false;
    return true;
}

// The level must have at least one word, since front() is taken without a check.
const LPWordData& longestWord(const LPLevelData& l) {
    // The first listed among equals, as the wheel takes it.
    const LPWordData* longest = &l.words.front();
    for (const LPWordData& w : l.words)
        if (w.word.size() > longest->word.size()) longest = &w;
    return *longest;
}

}  // namespace

void checkLevel(const LPLevelData& l, Report& r) {
    // The wheel is the longest word alone: no other word brings letters of its own.
    const std::u16string& longest = longestWord(l).word;
    for (const LPWordData& w : l.words)
        if (!canSpell(longest, w.word))
            r.add("word " + show(w.word) + " is not made of the letters of " + show(longest));

    // Compact: no empty row or column on the board (rows counted from 1, as the loader does).
    const int cols = l.gridSize.column, rows = l.gridSize.row;
    for (int y = 0; y < rows; ++y) {
        bool any = false;
        for (int x = 0; x < cols; ++x) any = any || l.board.board(x, y).has_value();
        if (!any) r.add("board row " + std::to_string(y + 1) + " is empty");
    }
    for (int x = 0; x < cols; ++x) {
        bool any = false;
        for (int y = 0; y < rows; ++y) any = any || l.board.board(x, y).has_value();
        if (!any) r.add("board column " + std::to_string(x + 1) + " is empty");
    }

    int coins = 0;
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y) {
            const auto& square = l.board.board(x, y);
            // Adds 1 for a square that exists and carries a coin, otherwise 0.
            coins += square && square->feature == LPCubeFeature::Coin;
        }
    if (coins < 1 || coins > 2) r.add(std::to_string(coins) + " coins; a level carries one or two");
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

FolderResult validateFolder(const std::string& dir) {
    FolderResult result;
    std::vector<CheckedChapter> chapters;
    result.problems = ValidateLevels(dir, chapters);

    Report r;
    std::map<std::u16string, std::pair<int, int>> longestWords;
    std::set<std::string> themeSet;
    std::vector<Theme> chapterThemes;
    std::map<std::string, int> names;
    for (const CheckedChapter& c : chapters) {
        r.file = c.file;
        r.chapterNumber = c.chapterNumber;
        r.chapter = c.data.chapterName;
        // Back to 0 for the theme and name checks, or their problems would carry the last level of
        // the chapter before.
        r.level = 0;
        result.chapterNames.push_back(c.data.chapterName);

        const Theme theme = fromChapterTheme(c.data.chapterTheme);
        checkTheme(theme, r);
        chapterThemes.push_back(theme);
        std::string key;
        // All the colours in a row form the key, so two themes count as one only if every colour
        // is the same; the name plays no part.
        for (Rgba col : theme.colors) key += formatColor(col);
        themeSet.insert(key);
        // emplace() keeps the first entry, so a third chapter of the same name is also reported
        // against the first.
        if (auto [it, fresh] = names.emplace(c.data.chapterName, c.chapterNumber); !fresh)
            r.add("chapters " + std::to_string(it->second) + " and " +
                  std::to_string(c.chapterNumber) + " share the name \"" + c.data.chapterName +
                  "\"");

        std::vector<LevelStats> stats;
        for (std::size_t i = 0; i < c.data.levels.size(); ++i) {
            const LPLevelData& level = c.data.levels[i];
            r.level = static_cast<int>(i + 1);
            checkLevel(level, r);
            // No word is the longest word of two levels.
            const std::u16string& longest = longestWord(level).word;
            // Only the very same word clashes here; an anagram of it passes.
            auto [it, fresh] = longestWords.emplace(longest, std::pair{c.chapterNumber, r.level});
            if (!fresh)
                r.add("longest word " + show(longest) + " is also the longest word of chapter " +
                      std::to_string(it->second.first) + " level " +
                      std::to_string(it->second.second));
            stats.push_back(statsOf(level));
            result.levels += 1;
        }
        // Pushed once per chapter, like chapterNames, so both lists share one index.
        result.stats.push_back(std::move(stats));
    }

    r.file = dir;
    r.chapterNumber = r.level = 0;
    r.chapter.clear();
    // A folder with three chapters needs three distinct themes; from ten chapters on, ten are
    // enough.
    const std::size_t wantThemes = std::min<std::size_t>(10, chapters.size());
    if (themeSet.size() < wantThemes)
        r.add("only " + std::to_string(themeSet.size()) + " distinct colour themes; " +
              std::to_string(wantThemes) + " wanted");
    // Neighbours, and any two of the same ten, must not be taken for one another.
    for (std::size_t a = 0; a < chapterThemes.size(); ++a)
        for (std::size_t b = a + 1; b < chapterThemes.size(); ++b) {
            // Positions 9 and 10 are compared as neighbours, 0 and 9 as members of one ten, while
            // 8 and 10 are skipped.
            if (b != a + 1 && a / 10 != b / 10) continue;
            const double d = themeDistance(chapterThemes[a], chapterThemes[b]);
            if (d >= kMinThemeDistance) continue;
            char text[160];
            std::snprintf(text, sizeof text,
                          "chapters %zu and %zu look alike (colour distance %.1f, at least %.0f "
                          "wanted)",
                          a + 1, b + 1, d, kMinThemeDistance);
            r.add(text);
        }
    // The loader's problems go in first, and the stable sort keeps them ahead of the house rules'
    // problems within a chapter.
    result.problems.insert(result.problems.end(), r.problems.begin(), r.problems.end());
    // Problems of one chapter together, in index order.
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const LevelProblem& a, const LevelProblem& b) {
                         // index.json comes first, then the chapters by number; other problems
                         // without a chapter, such as the colour distances, get 1 << 30 and go
                         // last.
                         auto place = [](const LevelProblem& p) {
                             if (p.file == "index.json") return 0;
                             return p.chapterNumber ? p.chapterNumber : 1 << 30;
                         };
                         return place(a) < place(b);
                     });
    return result;
}

}  // namespace lp::levels
