/*
 * Checks the word meanings and the daily level pool from end to end. A tiny WordNet is written to
 * a temporary folder and loaded, then asked for base forms, shortened glosses and the finished
 * meanings file. The pool tests generate levels from the default word lists, generate again with
 * the first longest words barred, and pass the text through the game's own pool parser. The last
 * test feeds that parser pools it must refuse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/level_loader.h"
#include "core/text.h"
#include "daily.h"
#include "dictionary.h"
#include "generate.h"
#include "meanings.h"

namespace lp::levels {
namespace {

namespace fs = std::filesystem;

// A WordNet folder in miniature: index and data files with true byte offsets, and the
// exception lists.
class MiniWordNet {
  public:
    struct Synset {
        char pos;
        std::string gloss;
    };
    // lemma -> (pos, tagged count, glosses in sense order)
    void add(const std::string& lemma, char pos, int tagged, std::vector<std::string> glosses) {
        _entries.push_back({lemma, pos, tagged, std::move(glosses)});
    }
    void exception(char pos, const std::string& line) { _exc[pos] += line + "\n"; }

    // Must come after every add() and exception(), since it turns what they gathered into files
    // and returns the folder for WordNet::load().
    std::string write() {
        // One folder per test: CTest runs the cases of this file side by side.
        const fs::path dir =
            fs::path(::testing::TempDir()) /
            ("wordnet-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::map<char, std::string> names{
            {'n', "noun"}, {'v', "verb"}, {'a', "adj"}, {'r', "adv"}};
        for (const auto& [pos, name] : names) {
            // Both files open with a line of 24 bytes, so the first record in a data file starts
            // at offset 00000024, not at zero.
            std::string data = "  1 licence header line\n", index = "  1 licence header line\n";
            for (const Entry& e : _entries) {
                if (e.pos != pos) continue;
                std::string offsets;
                for (const std::string& g : e.glosses) {
                    char off[16];
                    // The size is taken before the record is appended, which makes it the byte
                    // where that record starts. The index must hold exactly this number, or a
                    // lookup would land in the middle of a line.
                    std::snprintf(off, sizeof off, "%08zu", data.size());
                    offsets += std::string(" ") + off;
                    data += std::string(off) + " 03 " + pos + " 01 " + e.lemma + " 0 000 | " + g +
                            "  \n";
                }
                // For "cat" this gives "cat n 2 1 @ 2 20 00000024 00000084": two senses, 20 as the
                // tagged count, then one offset per gloss in sense order. The first cat record
                // takes 60 bytes, hence 84.
                index += e.lemma + " " + pos + " " + std::to_string(e.glosses.size()) + " 1 @ " +
                         std::to_string(e.glosses.size()) + " " + std::to_string(e.tagged) +
                         offsets + "  \n";
            }
            std::ofstream(dir / ("data." + name)) << data;
            std::ofstream(dir / ("index." + name)) << index;
            // Indexing _exc makes an empty string where no exception was given, so adj.exc and
            // adv.exc exist but hold nothing. Each temporary stream closes at the end of its
            // statement, so the files are complete before write() returns.
            std::ofstream(dir / (name + ".exc")) << _exc[pos];
        }
        return dir.string();
    }

  private:
    struct Entry {
        std::string lemma;
        char pos;
        int tagged;
        std::vector<std::string> glosses;
    };
    std::vector<Entry> _entries;
    std::map<char, std::string> _exc;
};

// The tagged counts decide an order the tests rely on: "run" has 30 as a verb and 4 as a noun, so
// the verb must come first.
WordNet miniWordNet() {
    MiniWordNet m;
    m.add("cat", 'n', 20, {"feline mammal; \"the cat sat\"", "a spiteful woman"});
    m.add("box", 'n', 5, {"a container"});
    m.add("glass", 'n', 9, {"a brittle transparent solid"});
    m.add("mouse", 'n', 8, {"a small rodent"});
    m.add("run", 'v', 30, {"move fast by using one's feet"});
    m.add("run", 'n', 4, {"a score in baseball"});
    m.add("bake", 'v', 3, {"cook in an oven"});
    m.add("tall", 'a', 6, {"great in vertical dimension"});
    m.add("fast", 'r', 1, {"quickly"});
    m.add("long", 'a', 2,
          {"primarily temporal sense; being or indicating a relatively great or greater than "
           "average duration or passage of time or a duration as specified"});
    m.exception('n', "mice mouse");
    m.exception('v', "ran run");
    std::string error;
    WordNet w;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(w.load(m.write(), error)) << error;
    return w;
}

TEST(Meanings, FindsBaseFormsAsWordNetsMorphologyDoes) {
    const WordNet w = miniWordNet();
    struct Case {
        const char* word;
        const char* base;  // empty: no meaning at all
        char pos;
        const char* firstGloss;
    };
    const Case cases[] = {
        {"CAT", "cat", 'n', "feline mammal"},  // examples in quotes are dropped
        {"CATS", "cat", 'n', "feline mammal"},
        {"BOXES", "box", 'n', "a container"},  // -xes, not just -s
        {"GLASS", "glass", 'n', "a brittle transparent solid"},
        {"MICE", "mouse", 'n', "a small rodent"},  // the exception list
        {"RAN", "run", 'v', "move fast by using one's feet"},
        {"RUNS", "run", 'v', "move fast by using one's feet"},  // the commoner part of speech
        {"BAKED", "bake", 'v', "cook in an oven"},              // -ed -> -e
        {"BAKING", "bake", 'v', "cook in an oven"},
        {"TALLEST", "tall", 'a', "great in vertical dimension"},
        {"FAST", "fast", 'r', "quickly"},
        {"MOSS", "", 'n', ""},  // a noun in -ss is never stripped to "mos"
        {"GLASSES", "glass", 'n', "a brittle transparent solid"},  // -ses -> -s
        {"XYZ", "", 'n', ""},
    };
    for (const Case& c : cases) {
        const auto m = w.lookup(c.word);
        if (!*c.base) {
            EXPECT_FALSE(m) << c.word;
            continue;
        }
        ASSERT_TRUE(m) << c.word;
        EXPECT_EQ(m->base, c.base) << c.word;
        ASSERT_FALSE(m->senses.empty()) << c.word;
        EXPECT_EQ(m->senses[0].pos, c.pos) << c.word;
        EXPECT_EQ(m->senses[0].gloss, c.firstGloss) << c.word;
    }
    // Two senses at most: the other common part of speech, else the next sense.
    const auto run = w.lookup("RUN");
    ASSERT_EQ(run->senses.size(), 2u);
    EXPECT_EQ(run->senses[1].pos, 'n');
    const auto cat = w.lookup("CAT");
    ASSERT_EQ(cat->senses.size(), 2u);
    EXPECT_EQ(cat->senses[1].gloss, "a spiteful woman");
}

TEST(Meanings, LongGlossesAreCutAtAWord) {
    const WordNet w = miniWordNet();
    const std::string g = w.lookup("LONG")->senses[0].gloss;
    // The limit covers the three dots too, and the character before them must not be a space left
    // over from the cut.
    EXPECT_LE(g.size(), kMaxGlossBytes);
    EXPECT_EQ(g.substr(g.size() - 3), "...");
    EXPECT_NE(g[g.size() - 4], ' ');
    // Quotes inside a phrase stay, unlike the quoted example after the semicolon in the gloss of
    // CAT; a gloss that is nothing but an example ends up empty.
    EXPECT_EQ(shortGloss("a \"quoted\" word"), "a \"quoted\" word");
    EXPECT_EQ(shortGloss("\"only an example\""), "");
}

TEST(Meanings, TheFileListsEachWordOnceSortedAndSaysWhichLack) {
    const WordNet w = miniWordNet();
    std::vector<std::string> missing;
    const std::string text = writeMeanings(w, {"RAN", "CAT", "XYZ", "MICE"}, missing);
    EXPECT_EQ(missing, std::vector<std::string>{"XYZ"});
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0][0], '#');
    // The second field is blank when the word is its own base form; after it come pairs of part of
    // speech and gloss, all split by tabs.
    EXPECT_EQ(lines[1], "CAT\t\tn\tfeline mammal\tn\ta spiteful woman");
    EXPECT_EQ(lines[2], "MICE\tmouse\tn\ta small rodent");
    EXPECT_EQ(lines[3].substr(0, 8), "RAN\trun\t");
    EXPECT_EQ(wordsWithMeaning(text), (std::set<std::string>{"CAT", "MICE", "RAN"}));
    // The same words in another order must give the same text byte for byte.
    std::vector<std::string> again;
    EXPECT_EQ(writeMeanings(w, {"CAT", "MICE", "RAN", "XYZ"}, again), text);
}

TEST(DailyPool, KeepsClearOfTheChaptersAndReadsBackAsThePoolFile) {
    std::string error;
    const Dictionary dict = loadDictionary(defaultWordLists(), LP_LEVELS_BLOCKLIST, 3, 7, error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<Target> targets{poolTarget(0), poolTarget(1), poolTarget(2), poolTarget(3)};
    GenerateOptions options;
    const auto first = generatePool(options, dict, targets, {});
    ASSERT_TRUE(first.error.empty()) << first.error;
    // The pool's first longest words are now a chapter's: neither they nor an anagram of
    // them may be a longest word again.
    const auto taken = longestWords(first.levels);
    const auto second = generatePool(options, dict, targets, taken);
    ASSERT_TRUE(second.error.empty());
    // Two words are anagrams exactly when their sorted letters match: NOTES and STONE both become
    // ENOST.
    const auto sortedOf = [](std::string s) {
        std::sort(s.begin(), s.end());
        return s;
    };
    for (const std::string& w : longestWords(second.levels))
        for (const std::string& t : taken) EXPECT_NE(sortedOf(w), sortedOf(t)) << w << " " << t;

    ASSERT_EQ(second.levels.size(), 4u);
    EXPECT_EQ(second.stats[2].wheel, 7);
    const std::string text = writePoolJson(second.levels);
    EXPECT_EQ(writePoolJson(generatePool(options, dict, targets, taken).levels), text);
    std::vector<LPLevelData> read;
    std::vector<LevelProblem> problems;
    ParseLevelPool(text, kPoolFile, read, problems);
    // front() is evaluated only when the assertion fails, that is, when there is a problem to
    // describe.
    ASSERT_TRUE(problems.empty()) << problems.front().describe();
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[3].words.size(), second.levels[3].words.size());

    Report r;
    r.file = kPoolFile;
    // The first run's own first longest word is passed off as a chapter's, so checkPool() must
    // find exactly one clash, in level 1.
    std::vector<std::pair<std::string, std::string>> chapterLongest{
        {taken[0], "chapter 1 level 1"}};
    checkPool(first.levels, chapterLongest, r);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].describe(), std::string(kPoolFile) + ", level 1: longest word \"" +
                                            taken[0] +
                                            "\" is also the longest word of chapter 1 level 1");
}

TEST(DailyPool, TheLoaderRefusesAnEmptyOrOversizedPool) {
    std::vector<LPLevelData> out;
    // In turn: an array as the root, no levels key, an empty list, levels that is not a list, and
    // text that is not JSON.
    for (const char* bad : {"[]", "{}", "{\"levels\": []}", "{\"levels\": 3}", "not json"}) {
        std::vector<LevelProblem> problems;
        ParseLevelPool(bad, kPoolFile, out, problems);
        EXPECT_FALSE(problems.empty()) << bad;
    }
    std::string many = "{\"levels\": [";
    // `<=` makes one level more than the limit, and the first goes without a comma in front.
    for (int i = 0; i <= level_limits::kMaxPoolLevels; ++i) many += i ? ",{}" : "{}";
    std::vector<LevelProblem> problems;
    ParseLevelPool(many + "]}", kPoolFile, out, problems);
    // The levels are empty objects, yet one problem is expected: the count alone is reported, not
    // each level. The wording holds the number 1000, so a new limit needs a new text here.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("at most 1000"), std::string::npos);
}

}  // namespace
}  // namespace lp::levels
