/*
 * Shapes, writes and checks the pool of daily levels. checkPool uses longestWords to compare each
 * level with the chapters and with the pool levels before it.
 */
#include "daily.h"

#include <map>

#include "core/text.h"

namespace lp::levels {

Target poolTarget(int index) {
    return index % 3 == 2 ? Target{7, 9} : Target{6, 8};
}

std::string writePoolJson(const std::vector<LPLevelData>& levels) {
    // The chapter writer lays the levels out; the pool keeps only that part.
    LPChapterData chapter;
    chapter.chapterName = "pool";
    chapter.levels = levels;
    const std::string text = writeChapterJson(chapter);
    // This text must match the chapter writer's layout exactly, since substr throws when the
    // search finds nothing.
    const auto at = text.find("  \"levels\": [");
    return "{\n" + text.substr(at);
}

std::vector<std::string> longestWords(const std::vector<LPLevelData>& levels) {
    std::vector<std::string> out;
    for (const LPLevelData& l : levels) {
        // A level without words adds no entry, so the result can be shorter than the input.
        if (l.words.empty()) continue;
        const LPWordData* longest = &l.words.front();
        for (const LPWordData& w : l.words)
            if (w.word.size() > longest->word.size()) longest = &w;
        out.push_back(Utf8(longest->word));
    }
    return out;
}

void checkPool(const std::vector<LPLevelData>& pool,
               const std::vector<std::pair<std::string, std::string>>& chapterLongest,
               Report& report) {
    std::map<std::string, std::string> seen(chapterLongest.begin(), chapterLongest.end());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        report.level = static_cast<int>(i + 1);
        checkLevel(pool[i], report);
        const auto longest = longestWords({pool[i]});
        if (longest.empty()) continue;
        const std::string where = "pool level " + std::to_string(i + 1);
        // emplace leaves the first holder in place, so a third use of a word is reported against
        // the first.
        if (auto [it, fresh] = seen.emplace(longest.front(), where); !fresh)
            report.add("longest word \"" + longest.front() + "\" is also the longest word of " +
                       it->second);
    }
    // Problems added later must not be tied to the last pool level.
    report.level = 0;
}

}  // namespace lp::levels
