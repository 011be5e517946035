/*
 * Carries out the commands that build the daily pool and the meanings file, and the checks of both
 * for a level folder. The two commands load the chapters first, since the pool is generated
 * against their longest words and the meanings cover their words together with the pool's.
 * Chapters, then pool, then meanings is therefore the order in which to rebuild. The commands
 * print their own errors and return an exit status, while validateExtras only adds to its caller's
 * lists.
 */
#include "pool_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bonus.h"
#include "core/level_loader.h"
#include "core/text.h"
#include "daily.h"
#include "meanings.h"
#include "validate.h"

namespace lp::levels {
namespace fs = std::filesystem;

namespace {

// An error in creating the folder is not reported by itself: opening the file then fails, and that
// gives the message. A bare file name has no parent and needs no folder.
bool writeFile(const std::string& path, const std::string& text, std::string& error) {
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) error = "cannot write " + path;
    return static_cast<bool>(f);
}

// Flattens the chapters into one list of copies, in chapter order.
std::vector<LPLevelData> allChapterLevels(const std::vector<LPChapterData>& chapters) {
    std::vector<LPLevelData> all;
    for (const LPChapterData& c : chapters) all.insert(all.end(), c.levels.begin(), c.levels.end());
    return all;
}

}  // namespace

int runPool(const PoolCommand& c) {
    std::string error;
    ChapterLoad chapters = LoadChapters(c.levelsDir);
    if (!chapters) {
        std::cerr << "lumopath-levels: " << chapters.error->describe() << "\n";
        return 1;
    }
    // The same bounds, 3 and 7, as `generate` uses for the words of the chapters.
    const auto dict = loadDictionary(c.lists, c.blocklist, 3, 7, error);
    if (!error.empty()) {
        std::cerr << "lumopath-levels: " << error << "\n";
        return 1;
    }
    // Bonus words as the chapters have them: from the bonus step's own lists.
    const auto bonusDict =
        loadDictionary(bonusWordLists(), c.blocklist, 3, level_limits::kMaxWordLetters, error);
    if (!error.empty()) {
        std::cerr << "lumopath-levels: " << error << "\n";
        return 1;
    }
    std::vector<Target> targets;
    // One target per level, made from its position counted from 0, so `count` also fixes how many
    // levels are asked for.
    for (int i = 0; i < c.count; ++i) targets.push_back(poolTarget(i));
    auto result =
        generatePool(c.options, dict, targets, longestWords(allChapterLevels(chapters.chapters)));
    if (!result.error.empty()) {
        std::cerr << "lumopath-levels: " << result.error << "\n";
        return 1;
    }
    std::size_t bonus = 0;
    for (LPLevelData& level : result.levels) {
        // Done on the finished levels and before the file is written, since the JSON is made from
        // these same objects.
        level.bonus = bonusWordsFor(level, bonusDict);
        bonus += level.bonus.size();
    }
    if (!writeFile(c.out, writePoolJson(result.levels), error)) {
        std::cerr << "lumopath-levels: " << error << "\n";
        return 1;
    }
    double words = 0, wheel = 0;
    for (const LevelStats& s : result.stats) {
        words += s.words;
        wheel += s.wheel;
    }
    for (const auto& w : result.warnings) std::cout << "note: " << w << "\n";
    // At least 1, so that an empty result prints averages of 0 instead of dividing by zero.
    const double n = static_cast<double>(std::max<std::size_t>(1, result.levels.size()));
    std::printf(
        "%zu daily levels (%.2f wheel letters, %.2f words, %.1f bonus words on average) "
        "written to %s\n",
        result.levels.size(), wheel / n, words / n, static_cast<double>(bonus) / n, c.out.c_str());
    return 0;
}

int runMeanings(const MeaningsCommand& c) {
    ChapterLoad chapters = LoadChapters(c.levelsDir);
    if (!chapters) {
        std::cerr << "lumopath-levels: " << chapters.error->describe() << "\n";
        return 1;
    }
    std::vector<LPLevelData> levels = allChapterLevels(chapters.chapters);
    std::vector<LPLevelData> pool;
    const fs::path poolPath = fs::path(c.levelsDir) / kPoolFile;
    // The pool is optional: without the file, the meanings cover the chapters alone. A pool that
    // exists but has problems stops the run, and only the first problem is printed.
    if (fs::exists(poolPath)) {
        const auto problems = LoadLevelPool(poolPath, pool);
        if (!problems.empty()) {
            std::cerr << "lumopath-levels: " << problems.front().describe() << "\n";
            return 1;
        }
        levels.insert(levels.end(), pool.begin(), pool.end());
    }
    WordNet wordnet;
    std::string error;
    if (!wordnet.load(c.wordnetDir, error)) {
        std::cerr << "lumopath-levels: " << error << "\n";
        return 1;
    }
    const auto words = levelWords(levels);
    std::vector<std::string> missing;
    const std::string text = writeMeanings(wordnet, words, missing);
    // Words without a meaning do not stop the file from being written; they only lower the count
    // printed below. With 200 words and 10 missing, it says 190 of 200.
    if (!writeFile(c.out, text, error)) {
        std::cerr << "lumopath-levels: " << error << "\n";
        return 1;
    }
    std::printf("%zu of %zu words have a meaning; %zu bytes written to %s\n",
                words.size() - missing.size(), words.size(), text.size(), c.out.c_str());
    return 0;
}

void validateExtras(const std::string& dir, const std::string& meaningsFile,
                    std::vector<LevelProblem>& problems, std::vector<std::string>& notes) {
    std::vector<CheckedChapter> chapters;
    ValidateLevels(dir, chapters);  // the chapters' own problems are reported already
    std::vector<LPLevelData> levels;
    std::vector<std::pair<std::string, std::string>> chapterLongest;
    for (const CheckedChapter& ch : chapters)
        for (std::size_t i = 0; i < ch.data.levels.size(); ++i) {
            levels.push_back(ch.data.levels[i]);
            // Each longest word is stored with the place it comes from, counted from 1, so that
            // checkPool can be given both: the first level of chapter 3 is "chapter 3 level 1".
            for (const std::string& w : longestWords({ch.data.levels[i]}))
                chapterLongest.emplace_back(w, "chapter " + std::to_string(ch.chapterNumber) +
                                                   " level " + std::to_string(i + 1));
        }

    const fs::path poolPath = fs::path(dir) / kPoolFile;
    if (fs::exists(poolPath)) {
        std::vector<LPLevelData> pool;
        auto found = LoadLevelPool(poolPath, pool);
        Report r;
        r.file = kPoolFile;
        checkPool(pool, chapterLongest, r);
        // Problems from loading and from checkPool are joined before the test below, so the note
        // with the number of levels appears only if both found nothing.
        found.insert(found.end(), r.problems.begin(), r.problems.end());
        problems.insert(problems.end(), found.begin(), found.end());
        if (found.empty())
            notes.push_back(std::string(kPoolFile) + ": " + std::to_string(pool.size()) +
                            " daily levels");
        // The pool's words count towards the share of words with a meaning, as they do when the
        // meanings file is made.
        levels.insert(levels.end(), pool.begin(), pool.end());
    }

    // Without a meanings file the measuring is skipped, with neither a note nor a problem.
    if (meaningsFile.empty() || !fs::exists(meaningsFile)) return;
    std::ifstream in(meaningsFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto have = wordsWithMeaning(text.str());
    const auto words = levelWords(levels);
    std::size_t lacking = 0;
    // The comparison adds 1 for a word that has no line in the file and 0 otherwise.
    for (const std::string& w : words) lacking += have.count(w) == 0;
    // A folder without words counts as fully covered, which avoids a division by zero. With 200
    // words of which 10 lack a meaning, the share is 190 / 200 = 0.95, printed as 95.0 %.
    const double share =
        words.empty() ? 1.0 : double(words.size() - lacking) / static_cast<double>(words.size());
    char line[200];
    std::snprintf(line, sizeof line, "meanings: %zu of %zu words have one (%.1f %%), %zu lack one",
                  words.size() - lacking, words.size(), share * 100.0, lacking);
    notes.push_back(line);
    // The note above is given in any case; a share below the minimum is also a problem, which
    // makes `validate` fail. A share exactly at the minimum passes.
    if (share < kMinMeaningShare) {
        std::snprintf(line, sizeof line,
                      "only %.1f %% of the levels' words have a meaning; %.0f %% wanted",
                      share * 100.0, kMinMeaningShare * 100.0);
        problems.push_back({fs::path(meaningsFile).filename().string(), 0, "", 0, line});
    }
}

}  // namespace lp::levels
