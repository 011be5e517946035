/*
 * Builds crossword levels from a dictionary and writes or updates the chapter files. generate and
 * generatePool each create one Generator, which remembers the base words and letter sets already
 * used, so later levels depend on earlier ones. For a level, a target of wheel size and word count
 * leads to base words, then to many trial layouts, and the best layout becomes the level data.
 * Random draws come from the seed and a salt per level, so the same input gives the same levels.
 * rewriteThemes and writeLevelFiles work on files and need no Generator.
 */
#include "generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "layout.h"
#include "themes.h"

namespace lp::levels {
namespace {

// SplitMix64: a fixed, portable stream (the standard distributions differ between
// libraries, so only raw draws and our own mapping are used).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : _s(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // An empty range gives 0 instead of a division by zero; callers must still not index an empty
    // list with it.
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

    template <class T>
    void shuffle(std::vector<T>& v) {
        // Walks from the end and swaps each item with one at or before it, so every position is
        // settled once.
        for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[below(i)]);
    }

  private:
    std::uint64_t _s;
};

// Turns the seed and a salt into a new seed. Multiplying the salt first spreads neighbouring
// values, such as levels 4 and 5, over all the bits.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    Rng r(a ^ (b * 0xD1B54A32D192ED03ull));
    return r.next();
}

// Anagrams give the same result, so it serves as the key of a letter set: STOP and POTS both
// become OPST.
std::string sortedLetters(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
}

std::u16string widen(const std::string& s) {
    return {s.begin(), s.end()};
}

struct Band {
    int wheel;
    double until;  // upper end of the band in game progress 0..1
    int minWords, maxWords;
};

// Wheel sizes step up over the game; inside a band the word count climbs, and the next band
// starts with fewer words again, so a new letter never comes with a crowd of words.
constexpr Band kBands[] = {{4, 0.07, 3, 5}, {5, 0.28, 4, 7}, {6, 0.60, 5, 9}, {7, 1.01, 7, 12}};
constexpr int kOpeningLevels = 3;  // three-letter wheels with three words

// Sub-words may come from the less common list only once the player is warmed up.
int wordTierFor(double progress) {
    return progress < 0.15 ? 1 : 2;
}
// Base words switch later than sub-words. Between 0.15 and 0.30 a level may use third-list words
// as fillers while its longest word still comes from the first two lists.
int baseTierFor(double progress) {
    return progress < 0.30 ? 1 : 2;
}

double progressOf(int chapter, int level, int chapters, int levelsPerChapter) {
    // Each chapter climbs a little further than the step to the next one, so a new chapter
    // opens slightly easier than the last one ended: a gentle saw-tooth upwards.
    const double within = levelsPerChapter > 1 ? 1.6 * level / (levelsPerChapter - 1) : 0.0;
    // With 40 chapters of 25 levels the divisor is 40.6. The first chapter ends at 1.6 / 40.6 =
    // 0.039 and the second opens at 1 / 40.6 = 0.025; the last level of the game lands on 1.0.
    const double g = (chapter + within) / (std::max(chapters - 1, 0) + 1.6);
    return std::clamp(g, 0.0, 1.0);
}

// The crossword sits above the wheel in an area about 1000 x 900 canvas units; what the
// player notices is the tile size, so prefer the layout with the larger tiles (up to a size
// beyond which the look no longer gains), then the fuller one.
int tileSize(const Layout& l) {
    // A grid of 8 columns and 6 rows allows 125 across and 150 down, so its tiles are 125. A 5 x 5
    // grid would allow 180 and is held at 150.
    return std::min({1000 / l.cols, 900 / l.rows, 150});
}
bool better(const Layout& a, const Layout& b) {
    if (tileSize(a) != tileSize(b)) return tileSize(a) > tileSize(b);
    return a.fillRatio() > b.fillRatio();
}

// Both members point into the dictionary's word list, so that list must not change while
// candidates exist.
struct Candidate {
    const DictWord* word;
    std::vector<const DictWord*> subs;  // sub-anagrams of 3+ letters, the word itself excluded
};

class Generator {
  public:
    // Options and dictionary are held by reference and words by pointer, so both must outlive the
    // Generator.
    Generator(const GenerateOptions& o, const Dictionary& d) : _opt(o), _dict(d) {
        for (const DictWord& w : _dict.words) _byLength[w.text.size()].push_back(&w);
    }

    std::optional<LPLevelData> makeLevel(int chapter, int level, LevelStats& stats,
                                         std::vector<std::string>& warnings) {
        const Target target = targetFor(chapter, level, _opt.chapters, _opt.levelsPerChapter);
        const double g = progressOf(chapter, level, _opt.chapters, _opt.levelsPerChapter);
        // The salt is the chapter times 1000 plus the level, counted from zero: chapter 2, level 5
        // gives 2005. It stays unique as long as a chapter has fewer than 1000 levels.
        return makeShaped(
            target, g, static_cast<std::uint64_t>(chapter) * 1000 + level,
            "chapter " + std::to_string(chapter + 1) + " level " + std::to_string(level + 1), stats,
            warnings);
    }

    // A word and its anagrams: a level on the same letters could list it as its longest.
    void excludeBase(const std::string& word) {
        _usedBases.insert(word);
        _usedSets.insert(sortedLetters(word));
    }

    std::optional<LPLevelData> makeShaped(Target target, double g, std::uint64_t salt,
                                          const std::string& where, LevelStats& stats,
                                          std::vector<std::string>& warnings) {
        // Each level has its own stream, so the number of draws one level makes doesn't shift the
        // draws of the next.
        Rng rng(mix(_opt.seed, salt));
        stats.targetWords = target.words;
        // Fall back step by step: a repeated letter set, then fewer words.
        for (int words = target.words; words >= 2; --words) {
            for (int pass = 0; pass < 2; ++pass) {
                if (auto l = tryLevel(target.wheel, words, g, pass == 1, rng, stats)) {
                    if (words < target.words || pass == 1) {
                        warnings.push_back(where + ": " + std::to_string(words) + " of " +
                                           std::to_string(target.words) + " words" +
                                           (pass == 1 ? ", letter set repeated" : ""));
                    }
                    return l;
                }
            }
        }
        return std::nullopt;
    }

  private:
    std::vector<Candidate*> basesFor(int wheel) {
        // Candidates for a wheel size are worked out once, on first use, since comparing each base
        // with all shorter words is the costly part.
        auto& list = _bases[wheel];
        if (list.empty()) {
            for (const DictWord* w : _byLength[static_cast<std::size_t>(wheel)]) {
                Candidate c{w, {}};
                for (int len = 3; len <= wheel; ++len) {
                    for (const DictWord* s : _byLength[static_cast<std::size_t>(len)]) {
                        // The word itself is left out, but its full-length anagrams stay in as
                        // sub-words.
                        if (s != w && isSubAnagram(*s, *w)) c.subs.push_back(s);
                    }
                }
                if (c.subs.size() >= 2) list.push_back(std::move(c));
            }
            // A stable, seed-dependent order: common words first, shuffled within their tier.
            Rng rng(mix(_opt.seed, 0xBA5E0000u + static_cast<std::uint64_t>(wheel)));
            // The tier fills the top four bits and the random part the lower 60, so sorting can't
            // mix tiers as long as they stay below 16. The index settles equal keys.
            std::vector<std::pair<std::uint64_t, std::size_t>> keys;
            for (std::size_t i = 0; i < list.size(); ++i)
                keys.emplace_back(
                    (static_cast<std::uint64_t>(list[i].word->tier) << 60) | (rng.next() >> 4), i);
            std::sort(keys.begin(), keys.end());
            std::vector<Candidate> ordered;
            for (auto& k : keys) ordered.push_back(std::move(list[k.second]));
            list = std::move(ordered);
        }
        std::vector<Candidate*> out;
        // The pointers lead into the cached list, which stays put once it is filled.
        for (Candidate& c : list) out.push_back(&c);
        return out;
    }

    std::optional<LPLevelData> tryLevel(int wheel, int words, double g, bool allowRepeatSet,
                                        Rng& rng, LevelStats& stats) {
        const int subTier = wordTierFor(g), baseTier = baseTierFor(g);
        int basesTried = 0;
        for (Candidate* c : basesFor(wheel)) {
            // A base word is never used twice, even on the pass that allows a repeated letter set;
            // that pass accepts only different words on the same letters.
            if (c->word->tier > baseTier || _usedBases.count(c->word->text)) continue;
            const std::string set = sortedLetters(c->word->text);
            if (!allowRepeatSet && _usedSets.count(set)) continue;
            std::vector<const std::string*> pool;
            for (const DictWord* s : c->subs) {
                if (s->tier <= subTier) pool.push_back(&s->text);
            }
            // The base word is one of the words, so the sub-words have to supply the rest.
            if (static_cast<int>(pool.size()) < words - 1) continue;
            // Only bases that pass the filters above count. With 64 trials each, one call makes at
            // most 60 x 64 = 3840 layouts before giving up.
            if (++basesTried > 60) break;

            std::optional<Layout> best;
            for (int trial = 0; trial < 64; ++trial) {
                // Common words first, random within a tier; the longest word stays first on
                // the grid, the rest fill in where they fit.
                std::vector<const DictWord*> order;
                for (const DictWord* s : c->subs)
                    if (s->tier <= subTier) order.push_back(s);
                rng.shuffle(order);
                // The sort has to be stable and come after the shuffle, since it then keeps the
                // shuffled order inside each tier.
                std::stable_sort(
                    order.begin(), order.end(),
                    [](const DictWord* a, const DictWord* b) { return a->tier < b->tier; });
                std::vector<const std::string*> others;
                for (const DictWord* s : order) others.push_back(&s->text);
                auto l = layoutWords(c->word->text, others, words, _opt.maxCols, _opt.maxRows);
                // better is strict, so among equal layouts the earliest trial stays.
                if (l && (!best || better(*l, *best))) best = std::move(l);
            }
            // A base that couldn't be laid out isn't marked as used and may serve a later level
            // with another word count.
            if (!best) continue;
            _usedBases.insert(c->word->text);
            _usedSets.insert(set);
            return toLevel(*best, words, rng, stats);
        }
        return std::nullopt;
    }

    LPLevelData toLevel(const Layout& layout, int words, Rng& rng, LevelStats& stats) {
        LPLevelData l;
        l.gridSize = LPCell(layout.cols, layout.rows);
        l.spacing = Vec3(12, 12, 0);
        l.board = LPLevelBoardData(layout.cols, layout.rows);
        std::vector<PlacedWord> placed = layout.words;
        // Longest word first and equal lengths in alphabetical order, so the order in the level
        // doesn't depend on the order of placement.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const PlacedWord& a, const PlacedWord& b) {
                             return a.text.size() != b.text.size() ? a.text.size() > b.text.size()
                                                                   : a.text < b.text;
                         });
        for (const PlacedWord& p : placed) {
            LPWordData e;
            e.word = widen(p.text);
            for (int i = 0; i < static_cast<int>(p.text.size()); ++i) {
                // A vertical word moves down the rows, a horizontal one along the columns. The
                // third letter of a vertical word starting at column 2, row 1 sits at column 2,
                // row 3.
                const LPCell cell(p.col + (p.vertical ? 0 : i), p.row + (p.vertical ? i : 0));
                e.coordinates.push_back(cell);
                // Where words cross, the square is written again and its feature reset to None, so
                // the coins have to wait until all words are in.
                l.board.board(cell.column, cell.row) = LPCubeData(
                    std::u16string(1, e.word[static_cast<std::size_t>(i)]), LPCubeFeature::None);
            }
            l.words.push_back(std::move(e));
        }
        std::vector<LPCell> squares;  // in reading order
        for (int r = 0; r < layout.rows; ++r)
            for (int col = 0; col < layout.cols; ++col)
                if (l.board.board(col, r)) squares.emplace_back(col, r);
        // This goes by the number of words asked for: five gives one coin, six gives two.
        const int coins = words >= 6 ? 2 : 1;
        for (int k = 0; k < coins && !squares.empty(); ++k) {
            const std::size_t at = rng.below(squares.size());
            l.board.board(squares[at].column, squares[at].row)->feature = LPCubeFeature::Coin;
            // Taking the square out of the list keeps the second coin off the first one's square.
            squares.erase(squares.begin() + static_cast<std::ptrdiff_t>(at));
        }
        stats.wheel = static_cast<int>(layout.words.front().text.size());
        stats.words = static_cast<int>(l.words.size());
        stats.cols = layout.cols;
        stats.rows = layout.rows;
        stats.fill = layout.fillRatio();
        return l;
    }

    const GenerateOptions& _opt;
    const Dictionary& _dict;
    std::map<std::size_t, std::vector<const DictWord*>> _byLength;
    std::map<int, std::vector<Candidate>> _bases;
    std::set<std::string> _usedBases;
    std::set<std::string> _usedSets;
};

}  // namespace

Target targetFor(int chapter, int level, int chapters, int levelsPerChapter) {
    // Counts through the whole game, so it covers levels 0 to 2 of the first chapter, and runs
    // into the next one if chapters are shorter than that.
    if (chapter * levelsPerChapter + level < kOpeningLevels) return {3, 3};
    const double g = progressOf(chapter, level, chapters, levelsPerChapter);
    double from = 0.0;
    for (const Band& b : kBands) {
        if (g < b.until) {
            // Position inside the band from 0 to 1. Progress 0.44 lies in the six-letter band from
            // 0.28 to 0.60, so t is 0.5 and the count is 5 + 4 x 0.5 = 7. Capping the end at 1.0
            // lets the last band reach its full 12 words.
            const double t = std::clamp((g - from) / (std::min(b.until, 1.0) - from), 0.0, 1.0);
            return {b.wheel,
                    b.minWords + static_cast<int>(std::lround((b.maxWords - b.minWords) * t))};
        }
        from = b.until;
    }
    return {7, 12};
}

// One Generator serves all chapters, so a base word used in the first is gone for the rest. On
// failure the result holds the finished chapters and a message; the chapter in progress is left
// out.
GenerateResult generate(const GenerateOptions& options, const Dictionary& dict,
                        const std::function<void(int, int)>& progress) {
    GenerateResult result;
    Generator gen(options, dict);
    const int total = options.chapters * options.levelsPerChapter;
    int done = 0;
    for (int c = 0; c < options.chapters; ++c) {
        LPChapterData ch;
        ch.chapterName = chapterName(c);
        ch.chapterTheme = toChapterTheme(chapterTheme(c));
        ch.chapterTheme.style.tileTemplate = "rounded";
        ch.chapterTheme.style.letterTemplate = "round";
        std::vector<LevelStats> stats;
        for (int i = 0; i < options.levelsPerChapter; ++i) {
            LevelStats s;
            auto level = gen.makeLevel(c, i, s, result.warnings);
            if (!level) {
                result.error = "no level could be made for chapter " + std::to_string(c + 1) +
                               " level " + std::to_string(i + 1) +
                               " (the word lists ran out of fitting words)";
                return result;
            }
            ch.levels.push_back(std::move(*level));
            stats.push_back(s);
            // The callback may be empty, in which case nothing is reported.
            if (progress) progress(++done, total);
        }
        result.chapters.push_back(std::move(ch));
        result.stats.push_back(std::move(stats));
    }
    return result;
}

PoolResult generatePool(const GenerateOptions& options, const Dictionary& dict,
                        const std::vector<Target>& targets,
                        const std::vector<std::string>& usedBases) {
    PoolResult result;
    Generator gen(options, dict);
    // This has to come before the first level is made, so that the pool can't pick a word already
    // taken elsewhere.
    for (const std::string& w : usedBases) gen.excludeBase(w);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        LevelStats s;
        // Salted apart from the chapters' levels, whose salts stay below 100 000.
        auto level = gen.makeShaped(targets[i], 1.0, 0xDA11000000ull + i,
                                    "pool level " + std::to_string(i + 1), s, result.warnings);
        if (!level) {
            result.error = "no level could be made for pool level " + std::to_string(i + 1) +
                           " (the word lists ran out of fitting words)";
            return result;
        }
        result.levels.push_back(std::move(*level));
        result.stats.push_back(s);
    }
    return result;
}

// Replaces the theme text in each chapter file listed in index.json and leaves the other bytes
// alone. A file's position in that list picks its theme. After a failure, earlier files stay
// rewritten and are counted in `changed`.
bool rewriteThemes(const std::string& dir, int& changed, std::string& error) {
    namespace fs = std::filesystem;
    changed = 0;
    auto slurp = [&](const fs::path& path, std::string& text) {
        // Binary mode here and on writing keeps the line endings as they are.
        std::ifstream f(path, std::ios::binary);
        if (!f) {
            error = "cannot read " + path.string();
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(f), {});
        return true;
    };
    std::string index;
    if (!slurp(fs::path(dir) / "index.json", index)) return false;
    std::vector<std::string> files;
    try {
        const nlohmann::json listed = nlohmann::json::parse(index);
        // A missing "chapters" key or an entry that isn't a string throws, and the handler below
        // turns it into a message.
        for (const auto& f : listed.at("chapters")) files.push_back(f);
    } catch (const std::exception& e) {
        error = (fs::path(dir) / "index.json").string() + ": " + e.what();
        return false;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path path = fs::path(dir) / files[i];
        std::string text;
        if (!slurp(path, text)) return false;
        // The theme is a flat object: its member runs from the key to the first closing brace.
        const std::size_t from = text.find("\"theme\"");
        const std::size_t to = from == std::string::npos ? from : text.find('}', from);
        if (to == std::string::npos) {
            error = path.string() + ": no \"theme\" object";
            return false;
        }
        const std::string theme = writeThemeJson(chapterTheme(static_cast<int>(i)));
        // A file that already has its theme isn't written, so a second run with the same themes
        // reports no changes.
        if (text.compare(from, to + 1 - from, theme) == 0) continue;
        text.replace(from, to + 1 - from, theme);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
        ++changed;
    }
    return true;
}

bool writeLevelFiles(const std::vector<LPChapterData>& chapters, const std::string& dir,
                     std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream f(fs::path(dir) / name, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f) error = "cannot write " + (fs::path(dir) / name).string();
        return static_cast<bool>(f);
    };
    std::vector<std::string> files;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        char name[48];
        // At least two digits, counted from one: chapter-01.json, and chapter-100.json for the
        // hundredth.
        std::snprintf(name, sizeof name, "chapter-%02zu.json", i + 1);
        files.push_back(name);
        if (!write(name, writeChapterJson(chapters[i]))) return false;
    }
    // The index comes last, after the chapter files it names; an earlier failure returns before
    // reaching it.
    return write("index.json", writeIndexJson(files));
}

}  // namespace lp::levels
