/*
 * Checks the level tool from single colours up to whole level folders: theme contrast, crossword
 * rules, word placement, difficulty targets, dictionary loading, bonus words, and rewriting of
 * chapter files. Rule tests build one level as JSON with `makeLevel`, and `problemsOf` wraps it in
 * a chapter, parses it as the game does and then applies the house rules. File tests write a small
 * folder under the system's temporary directory and run the tool's folder steps on it; two of them
 * also load it with `LoadChapters` and require the same first message from both. Expected problems
 * are matched by a piece of their text, so rewording a message in the tool means changing the
 * tables here too. Tests that need real word lists skip themselves when the lists cannot be
 * loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bonus.h"
#include "color.h"
#include "core/text.h"
#include "dictionary.h"
#include "generate.h"
#include "layout.h"
#include "level_file.h"
#include "themes.h"
#include "validate.h"

namespace lp::levels {
namespace {

namespace fs = std::filesystem;

TEST(Color, ParsesTheFileFormAndMeasuresContrast) {
    EXPECT_EQ(parseColor("#1d6F5D80"), (Rgba{0x1D, 0x6F, 0x5D, 0x80}));
    EXPECT_EQ(parseColor("#1D6F5D"), (Rgba{0x1D, 0x6F, 0x5D, 0xFF}));  // as the game reads it
    // In turn: no `#`, a digit that is not hexadecimal, nine digits, five digits and no text at
    // all. Only six or eight digits after the `#` pass, and six mean full alpha.
    for (const char* bad : {"1D6F5DFF", "#1D6F5DFG", "#1D6F5DFF0", "#1D6F5", ""})
        EXPECT_FALSE(parseColor(bad)) << bad;
    EXPECT_EQ(formatColor({0x1D, 0x6F, 0x5D, 0xFF}), "#1D6F5DFF");
    // Red and alpha climb while green falls and blue runs at half speed, so v = 200 gives {200,
    // 55, 100, 200}. Unequal channels make a mix-up of red, green and blue in one direction show,
    // which a plain grey would hide.
    for (int v = 0; v < 256; ++v) {  // every channel value survives the game's float colour
        const Rgba c{std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v / 2), std::uint8_t(v)};
        EXPECT_EQ(toRgba(toColor(c)), c) << v;
    }
    // Black on white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(contrastRatio({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0, 1e-9);
    // Grey 119 on white falls just short of the 4.5 that WCAG asks for normal text. The theme test
    // below uses the same grey as a tile letter that must fail.
    EXPECT_NEAR(contrastRatio({119, 119, 119, 255}, {255, 255, 255, 255}), 4.48, 0.01);
    EXPECT_EQ(contrastRatio({10, 20, 30, 0}, {10, 20, 30, 255}), 1.0);  // alpha is ignored
}

TEST(Themes, AtLeastTenAndAllReadable) {
    ASSERT_GE(themes().size(), 10u);
    for (const Theme& t : themes()) {
        Report r;
        checkTheme(t, r);
        // GoogleTest evaluates the streamed message only when the check fails, so `front()` is not
        // called on an empty list. The same holds for the other checks here that stream
        // `problems.front()`.
        EXPECT_TRUE(r.problems.empty()) << t.name << ": " << r.problems.front().message;
    }
    Report r;
    Theme grey = themes().front();
    grey.colors[4] = {119, 119, 119, 255};  // tile letter, on the deep green tile
    checkTheme(grey, r);
    // Exactly one problem, so the grey must break this pair and leave every other measured pair
    // passing. A new pair that uses the tile letter's colour could change this count.
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].message.find("tileLetter on tile"), std::string::npos);
}

// Each colour the game draws something on is measured: spoiling one colour of a good theme
// is reported under the pair that uses it.
TEST(Themes, EveryPairTheScreensDrawIsMeasured) {
    // Each row spoils one colour of a theme that passes, and `reported` is part of the message
    // expected for it. The indexes follow the order of `kThemeKeys`; reordering the keys would
    // spoil other colours than the notes say.
    const struct {
        std::size_t colour;  // index in kThemeKeys
        const char* value;
        const char* reported;
    } cases[] = {
        {1, "#6FC2AEFF", "white on button"},           // a pale button under white icons
        {4, "#777777FF", "tileLetter on tile"},        // grey letters on the deep tile
        {6, "#4F8F80FF", "wheelText on wheelLetter"},  // wheel letters close to their disc
        {2, "#1D6F5DFF", "chosen letters' ring"},      // the board as deep as the letters
        {0, "#2A6F5FFF", "tile on background"},        // spelled word on a deep background
        {3, "#C08A20FF", "coin on tile"},              // neither gold nor rim stands out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Theme t = themes().front();  // Mint: every pair passes
        // `parseColor` gives an optional that is dereferenced unchecked, so every `value` in the
        // table must be a well-formed colour.
        t.colors[c.colour] = *parseColor(c.value);
        Report r;
        checkTheme(t, r);
        // One spoiled colour can break several pairs at once, so the expected text may stand in
        // any of the problems, not just the first.
        bool found = false;
        for (const LevelProblem& p : r.problems)
            found |= p.message.find(c.reported) != std::string::npos;
        EXPECT_TRUE(found) << c.reported;
    }
}

// A chosen wheel letter is turned around: its disc in the text colour, far from the plain
// disc in every theme, with the letter still readable on it.
TEST(Themes, TheChosenWheelLetterStandsOutFromThePlainOne) {
    // A copy, so the chapter themes can be appended and both sets go through the same two checks.
    std::vector<Theme> all = themes();
    for (int c = 0; c < chapterNameCount(); ++c) all.push_back(chapterTheme(c));
    for (const Theme& t : all) {
        SCOPED_TRACE(t.name);
        const Rgba chosen = selectedWheelLetter(t);
        // The two checks swap the roles of the same two colours. The first sets the turned disc
        // against a plain one, where 3.0 is enough for a shape; the second puts the letter, now in
        // the plain disc's colour, on the turned disc and asks for the contrast of text.
        EXPECT_GE(contrastRatio(chosen, t.wheelLetter()), 3.0);
        EXPECT_GE(contrastRatio(t.wheelLetter(), chosen), kMinTextContrast);
    }
}

// Every chapter has a theme of its own: each passes every pair, and no two neighbours or two
// of the same ten look alike. The measure itself tells a re-tint from a copy.
TEST(Themes, EveryChapterHasItsOwnReadableTheme) {
    const int n = chapterNameCount();
    // The count is fixed here because the loops below work in tens: 40 chapters make four groups.
    // Adding a chapter name means changing this number and giving the new chapter a theme that
    // passes.
    ASSERT_EQ(n, 40);
    for (int a = 0; a < n; ++a) {
        const Theme t = chapterTheme(a);
        Report r;
        checkTheme(t, r);
        EXPECT_TRUE(r.problems.empty()) << t.name << ": " << r.problems.front().message;
        for (int b = a + 1; b < n; ++b) {
            // Skips pairs that are neither neighbours nor in the same ten. With a = 9, b = 10 is
            // compared as a neighbour although it opens the next ten, while b = 11 is skipped.
            // That leaves 4 x 45 pairs inside the tens and 3 across their borders, 183 in all.
            if (b != a + 1 && a / 10 != b / 10) continue;
            EXPECT_GE(themeDistance(t, chapterTheme(b)), kMinThemeDistance)
                << "chapters " << a + 1 << " and " << b + 1;
        }
    }
    EXPECT_EQ(themeDistance(chapterTheme(3), chapterTheme(3)), 0.0);
    Theme near = chapterTheme(0);
    // The sum is cut back to eight bits, so the tile's red must be 249 or less: 250 + 6 would wrap
    // to 0 and make a large change out of a small one.
    near.colors[3].r = static_cast<std::uint8_t>(near.colors[3].r + 6);  // a touch redder tile
    EXPECT_LT(themeDistance(chapterTheme(0), near), kMinThemeDistance);
}

// A level from board rows and words given as (text, column, row, down), as a chapter file
// holds it.
struct W {
    // Not owned: the characters must live until `makeLevel` returns, which copies them into the
    // JSON.
    const char* text;
    // Zero-based square of the first letter, counted from the top left.
    int col, row;
    // True when the word runs down the rows, false when it runs across the columns.
    bool down;
};
// Builds the level without checking anything, so that a test can hand over a broken one. `rows`
// must hold at least one row, because the width comes from the first. Unless told otherwise the
// level has one coin on the top left square, so that square needs a letter if the level is to
// pass.
nlohmann::json makeLevel(std::vector<const char*> rows, std::vector<W> words,
                         std::vector<std::array<int, 2>> coins = {{0, 0}}) {
    nlohmann::json l;
    // Width in UTF-16 units rather than bytes: "ЯРД" takes six bytes in UTF-8 but three squares.
    // The loop over a word's letters below counts the same way.
    const auto columns = Utf16(rows.front()).size();
    l["grid"] = {columns, rows.size()};
    l["spacing"] = {12, 12, 0};
    l["board"] = rows;
    l["coins"] = coins;
    l["words"] = nlohmann::json::array();
    for (const W& w : words) {
        nlohmann::json cells = nlohmann::json::array();
        // One [column, row] pair for each letter. TEN placed at 0, 0 and running down gives [0,
        // 0], [0, 1], [0, 2]. A word may run past the board here; the loader is left to report it.
        for (int i = 0; i < static_cast<int>(Utf16(w.text).size()); ++i)
            cells.push_back({w.col + (w.down ? 0 : i), w.row + (w.down ? i : 0)});
        l["words"].push_back({{"word", w.text}, {"cells", cells}});
    }
    return l;
}

// Every problem of the level: the game loader's, then (when it loads) the house rules.
std::vector<std::string> problemsOf(const nlohmann::json& level) {
    // Everything around the level is valid, so a problem that comes back belongs to the level.
    // White letters on deep green stand for a normal theme.
    nlohmann::json chapter = nlohmann::json::parse(R"({"name": "Test",
      "theme": {"background": "#000000FF", "button": "#111111FF", "letterBoard": "#222222FF",
                "tile": "#1D6F5DFF", "tileLetter": "#FFFFFFFF", "wheelLetter": "#1D6F5DFF",
                "wheelText": "#FFFFFFFF"},
      "templates": {"tile": "rounded", "letter": "round"}})");
    chapter["levels"] = nlohmann::json::array({level});  // braces alone copy `level` under clang
    LPChapterData data;
    Report r;
    ParseChapter(chapter.dump(), "test.json", 1, data, r.problems);
    // The house rules need a level that was loaded, so they run only after a clean parse;
    // otherwise `levels` might be empty and `front()` invalid. It also means that a level refused
    // by the loader never shows its house-rule problems, so a case meant for `checkLevel` must
    // first get past the loader.
    if (r.problems.empty()) checkLevel(data.levels.front(), r);
    std::vector<std::string> out;
    for (const auto& p : r.problems) out.push_back(p.message);
    return out;
}

TEST(CheckLevel, AcceptsAProperCrossword) {
    //  T E E N
    //  E . . .
    //  N . . .
    const auto l =
        makeLevel({"TEEN", "E...", "N..."}, {{"TEEN", 0, 0, false}, {"TEN", 0, 0, true}});
    EXPECT_TRUE(problemsOf(l).empty());
    LPChapterData data;
    std::vector<LevelProblem> problems;
    // All seven colours are the same black and the parse must still succeed: the loader looks at
    // the form of a theme, while contrast is left to `checkTheme`. The colours are given without
    // alpha, which is accepted too.
    ParseChapter(nlohmann::json{{"name", "T"},
                                {"theme",
                                 {{"background", "#000000"},
                                  {"button", "#000000"},
                                  {"letterBoard", "#000000"},
                                  {"tile", "#000000"},
                                  {"tileLetter", "#000000"},
                                  {"wheelLetter", "#000000"},
                                  {"wheelText", "#000000"}}},
                                {"templates", {{"tile", "a"}, {"letter", "b"}}},
                                {"levels", {l}}}
                     .dump(),
                 "t.json", 1, data, problems);
    ASSERT_TRUE(problems.empty()) << problems.front().describe();
    const LevelStats s = statsOf(data.levels.front());
    EXPECT_EQ(s.wheel, 4);  // TEN adds nothing to TEEN
    EXPECT_EQ(s.words, 2);
    // TEEN has 4 letters and TEN 3, and they share the T, so 6 squares are filled. The board is 4
    // columns by 3 rows, 12 squares.
    EXPECT_DOUBLE_EQ(s.fill, 6.0 / 12.0);
}

TEST(CheckLevel, NamesEachBrokenRule) {
    struct Case {
        const char* name;
        nlohmann::json level;
        const char* expected;
    };
    // In the first case EAT lies right below TEA: the E at [1, 0] and the A at [1, 1] are
    // neighbours, yet no word holds both. In the second, EAT ends on column 2 and TEA starts on
    // column 3 of the same row, so the two T squares touch in the same way. Messages give squares
    // as zero-based [column, row], but count rows and words from 1, so the fourth row is "board
    // row 4".
    const Case cases[] = {
        {"parallel words side by side",
         makeLevel({"TEA", "EAT", "N.."},
                   {{"TEA", 0, 0, false}, {"EAT", 0, 1, false}, {"TEN", 0, 0, true}}),
         "touch without being letters of one word"},
        {"word runs into another's end",
         makeLevel({"EATTEA", "T.....", "A....."},
                   {{"EAT", 0, 0, false}, {"TEA", 3, 0, false}, {"ETA", 0, 0, true}}),
         "touch without being letters of one word"},
        {"word listed twice, once in each direction",
         makeLevel({"TEA.", "E...", "A..."}, {{"TEA", 0, 0, false}, {"TEA", 0, 0, true}}),
         "listed twice"},
        {"two separate pieces",
         makeLevel({"TEA.EAT", "A...T..", "N...A.."}, {{"TEA", 0, 0, false},
                                                       {"TAN", 0, 0, true},
                                                       {"EAT", 4, 0, false},
                                                       {"ETA", 4, 0, true}}),
         "falls apart into 2 pieces"},
        {"board letter differs",
         makeLevel({"TEX", "E..", "A.."}, {{"TEA", 0, 0, false}, {"TEA", 0, 0, true}}),
         "does not match the board's \"X\""},
        {"cell off the board",
         makeLevel({"TE", "E.", "A."}, {{"TEA", 0, 0, false}, {"TEA", 0, 0, true}}),
         "off the 2 x 3 board"},
        {"word listed twice",
         makeLevel({"TEA", "E..", "A.."}, {{"TEA", 0, 0, false}, {"TEA", 0, 0, true}}),
         "listed twice"},
        {"short word", makeLevel({"TEA", "E..", "..."}, {{"TEA", 0, 0, false}, {"TE", 0, 0, true}}),
         "has 2 letters, must be from 3 to 16"},
        {"letters beyond the longest word",
         makeLevel({"TEA", "O..", "E.."}, {{"TEA", 0, 0, false}, {"TOE", 0, 0, true}}),
         "not made of the letters of \"TEA\""},
        {"a square no word uses",
         makeLevel({"TEA", "A.Q", "N.."}, {{"TEA", 0, 0, false}, {"TAN", 0, 0, true}}),
         "belongs to no word"},
        {"crosses nothing",
         makeLevel({"TEA", "...", "EAT"}, {{"TEA", 0, 0, false}, {"EAT", 0, 2, false}}),
         "crosses no other word"},
        {"same-line overlap",
         makeLevel({"TEAS", "A...", "N..."},
                   {{"TEAS", 0, 0, false}, {"TEA", 0, 0, false}, {"TAN", 0, 0, true}}),
         "overlap at [0, 0]"},
        {"coin on an empty square",
         makeLevel({"EAT", "T..", "A.."}, {{"EAT", 0, 0, false}, {"ETA", 0, 0, true}}, {{2, 2}}),
         "without a tile"},
        {"no coin",
         makeLevel({"EAT", "T..", "A.."}, {{"EAT", 0, 0, false}, {"ETA", 0, 0, true}}, {}),
         "0 coins"},
        {"empty border row",
         makeLevel({"EAT", "T..", "A..", "..."}, {{"EAT", 0, 0, false}, {"ETA", 0, 0, true}}),
         "board row 4 is empty"},
    };
    for (const Case& c : cases) {
        const auto problems = problemsOf(c.level);
        bool found = false;
        // A level may break more than one rule. The differing board letter, for instance, comes
        // with a word that is also listed twice, so all the problems are searched.
        for (const auto& p : problems) found = found || p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": expected \"" << c.expected << "\", got "
                           << (problems.empty() ? "no problem" : problems.front());
    }
}

// TEEN and TEN: the wheel is T, E, E, N.
nlohmann::json teenLevel(nlohmann::json bonus) {
    auto l = makeLevel({"TEEN", "E...", "N..."}, {{"TEEN", 0, 0, false}, {"TEN", 0, 0, true}});
    l["bonus"] = std::move(bonus);
    return l;
}

TEST(CheckLevel, AcceptsBonusWordsTheWheelSpells) {
    // A word may use a letter as often as the wheel has it: TEE and NEE both take the two E's of
    // TEEN.
    EXPECT_TRUE(problemsOf(teenLevel({"NET", "TEE", "NEE"})).empty());
    // An empty list is valid, since some levels have no further word to offer.
    EXPECT_TRUE(problemsOf(teenLevel(nlohmann::json::array())).empty());
}

TEST(CheckLevel, NamesEachBrokenBonusList) {
    // A plain "NET" makes a JSON string, so the first case has the wrong type, while the braces in
    // the others make a list. TENT fails because the wheel has one T and the word needs two; NEAT
    // fails because there is no A. The last case holds a four-byte UTF-8 character, which would
    // take two UTF-16 units and so two squares for one letter.
    const struct {
        nlohmann::json bonus;
        const char* expected;
    } cases[] = {
        {"NET", "\"bonus\" must be a list of at most 500 words"},
        {{"NET", 5}, "bonus word 2 is not a string"},
        {{"net"}, "bonus word 1 \"net\" is not in upper case"},
        {{"NeT"}, "bonus word 1 \"NeT\" is not in upper case"},
        {{"TEN"}, "bonus word 1 \"TEN\" is a word of the level"},
        {{"NET", "TEE", "NET"}, "bonus word 3 \"NET\" is listed twice (bonus words 1 and 3)"},
        {{"TENT"}, "bonus word 1 \"TENT\" cannot be spelled from the wheel letters \"TEEN\""},
        {{"NEAT"}, "bonus word 1 \"NEAT\" cannot be spelled from the wheel letters"},
        {{"EE"}, "bonus word 1 \"EE\" has 2 letters, must be from 3 to 16"},
        {{"N\xf0\x9f\x98\x80T"},
         "bonus word 1 has a character outside the Basic Multilingual Plane"},
    };
    for (const auto& c : cases) {
        const auto problems = problemsOf(teenLevel(c.bonus));
        bool found = false;
        for (const auto& p : problems) found = found || p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.bonus.dump() << ": expected \"" << c.expected << "\", got "
                           << (problems.empty() ? "no problem" : problems.front());
    }
    // Over the limit of entries.
    nlohmann::json many = nlohmann::json::array();
    // The `<=` makes the list one entry longer than the limit: 501 entries for a limit of 500.
    for (int i = 0; i <= level_limits::kMaxBonusWords; ++i) many.push_back("NET");
    EXPECT_FALSE(problemsOf(teenLevel(many)).empty());
}

TEST(CheckLevel, NonLatinLettersCompareExactly) {
    // Two Cyrillic words crossing at Я.
    const auto ok = makeLevel({"ЯРД", "Д..", "Р.."}, {{"ЯРД", 0, 0, false}, {"ЯДР", 0, 0, true}});
    EXPECT_TRUE(problemsOf(ok).empty()) << problemsOf(ok).front();
    // Only the board's д is in lower case; the word still has Д. The mismatch must be reported, so
    // letters are compared without folding case.
    const auto lower =
        makeLevel({"ЯРД", "д..", "Р.."}, {{"ЯРД", 0, 0, false}, {"ЯДР", 0, 0, true}});
    EXPECT_FALSE(problemsOf(lower).empty());
}

TEST(Layout, EveryPlacementKeepsTheCrosswordRules) {
    const std::vector<std::string> words = {"STARE", "TEARS", "RATES", "STAR", "RATE", "SEAT",
                                            "EAST",  "ARE",   "EAT",   "SET",  "TEA",  "ART"};
    // Pointers into `words`, which must not grow or move while they are in use. The first word is
    // left out because it is passed to `layoutWords` on its own.
    std::vector<const std::string*> others;
    for (std::size_t i = 1; i < words.size(); ++i) others.push_back(&words[i]);
    // Asks for 8 of the 12 words in a box of 10 by 10; the result is an optional, empty when the
    // target cannot be met.
    const auto layout = layoutWords(words[0], others, 8, 10, 10);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->words.size(), 8u);
    EXPECT_LE(layout->cols, 10);
    EXPECT_LE(layout->rows, 10);
    // The board is drawn again from the placed words alone. Where two words cross, the later one
    // overwrites the square, so if their letters disagreed the earlier word would no longer match
    // the board and the loader would report it.
    std::vector<std::string> rows(static_cast<std::size_t>(layout->rows),
                                  std::string(static_cast<std::size_t>(layout->cols), '.'));
    std::vector<W> placed;
    for (const PlacedWord& p : layout->words) {
        for (int i = 0; i < static_cast<int>(p.text.size()); ++i)
            rows[static_cast<std::size_t>(p.row + (p.vertical ? i : 0))]
                [static_cast<std::size_t>(p.col + (p.vertical ? 0 : i))] =
                    p.text[static_cast<std::size_t>(i)];
        // The text still belongs to `layout`, just as `rowText` below points into `rows`. Neither
        // may change before `makeLevel` has copied the characters.
        placed.push_back({p.text.c_str(), p.col, p.row, p.vertical});
    }
    std::vector<const char*> rowText;
    for (const auto& r : rows) rowText.push_back(r.c_str());
    const auto first = layout->words.front();
    // The coin goes on the first square of the first placed word, which is sure to hold a letter.
    // The default square [0, 0] may be empty in a generated layout.
    const auto problems = problemsOf(makeLevel(rowText, placed, {{first.col, first.row}}));
    EXPECT_TRUE(problems.empty()) << problems.front();

    // Too small a box for the target: no layout rather than a broken one.
    EXPECT_FALSE(layoutWords(words[0], others, 8, 5, 3));
}

TEST(Difficulty, StartsSmallEndsLargeAndRisesWithinChapters) {
    EXPECT_EQ(targetFor(0, 0, 40, 25).wheel, 3);
    EXPECT_EQ(targetFor(0, 0, 40, 25).words, 3);
    EXPECT_EQ(targetFor(39, 24, 40, 25).wheel, 7);
    EXPECT_EQ(targetFor(39, 24, 40, 25).words, 12);
    // Compares neighbours inside one chapter only. The first level of a chapter is not held
    // against the last of the chapter before, so a chapter may open easier than the previous one
    // ended.
    for (int c = 0; c < 40; ++c) {
        for (int i = 1; i < 25; ++i) {
            const Target a = targetFor(c, i - 1, 40, 25), b = targetFor(c, i, 40, 25);
            // The wheel counts first and the words break a tie. Going from 4 letters and 8 words
            // to 5 letters and 5 words is a rise; going to 4 letters and 7 words is not.
            EXPECT_TRUE(b.wheel > a.wheel || (b.wheel == a.wheel && b.words >= a.words))
                << "chapter " << c << " level " << i;
        }
    }
}

// Gives a test an empty folder by removing what an earlier run left there. The path depends on
// `name` alone, so each test needs a name of its own or it would wipe another's files.
fs::path tempDir(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("lp_levels_test_" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void writeFile(const fs::path& p, const std::string& text) {
    // The unnamed stream closes at the end of the statement, so the whole text is on disk before
    // the tool reads it. An existing file is replaced, which the tests that loop over cases rely
    // on.
    std::ofstream(p) << text;
}

TEST(Dictionary, KeepsPlainLowerCaseWordsOnce) {
    const fs::path dir = tempDir("dict");
    // Only `tea` and `rat` survive: Paris has a capital, `don't` an apostrophe, `café` a letter
    // outside a to z, `at` is under 3 letters and `badword` is blocked. The carriage return after
    // `rat` must be dropped, or the word would be lost.
    writeFile(dir / "common", "tea\nParis\ndon't\ncafé\nat\nrat\r\nbadword\n");
    // `tea` is already known from the first list and keeps tier 0. `longer` has exactly the 6
    // letters allowed, while `extremely` has 9.
    writeFile(dir / "rare", "tea\nstare\nlonger\nextremely\n");
    // The blocked word must match in spite of its capitals and the spaces after it. The `#` line
    // and the blank line must not upset the reading.
    writeFile(dir / "block", "# offensive\nBadWord  \n\n");
    std::string error;
    const Dictionary d = loadDictionary({(dir / "common").string(), (dir / "rare").string()},
                                        (dir / "block").string(), 3, 6, error);
    ASSERT_EQ(error, "");
    std::vector<std::pair<std::string, int>> got;
    for (const auto& w : d.words) got.emplace_back(w.text, w.tier);
    // Words come out in upper case and sorted, whatever list they came from. The number is the
    // position of the first list that holds the word.
    const std::vector<std::pair<std::string, int>> want = {
        {"LONGER", 1}, {"RAT", 0}, {"STARE", 1}, {"TEA", 0}};
    EXPECT_EQ(got, want);

    loadDictionary({(dir / "missing").string()}, "", 3, 6, error);
    EXPECT_NE(error.find("cannot read word list"), std::string::npos);
}

// Lines of `text` that start (after their indent) with `"bonus":` taken out.
std::string withoutBonusLines(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.find("\"bonus\":") == std::string::npos) out += line + "\n";
    return out;
}

TEST(Bonus, WordsTheWheelSpellsBesideTheLevelsOwnShortestFirst) {
    const fs::path dir = tempDir("bonus_dict");
    // `ee` is under the minimum of 3 letters and `bad` is blocked, so neither gets into the
    // dictionary. The others do, and the level decides which of them its wheel can spell.
    writeFile(dir / "words", "teen\nten\nnet\ntee\nnee\ntent\neel\nteens\nee\nbad\n");
    writeFile(dir / "block", "bad\n");
    std::string error;
    const Dictionary d =
        loadDictionary({(dir / "words").string()}, (dir / "block").string(), 3, 16, error);
    ASSERT_EQ(error, "");
    LPChapterData data;
    std::vector<LevelProblem> problems;
    nlohmann::json chapter = nlohmann::json::parse(R"({"name": "T", "theme": {},
      "templates": {"tile": "a", "letter": "b"}})");
    // Filled in from the tool's own list of keys, so this chapter stays loadable if a key is
    // added.
    for (const char* key : kThemeKeys) chapter["theme"][key] = "#000000";
    chapter["levels"] = nlohmann::json::array({teenLevel(nlohmann::json::array())});
    ParseChapter(chapter.dump(), "t.json", 1, data, problems);
    ASSERT_TRUE(problems.empty()) << problems.front().describe();
    // TENT needs a second T, EEL an L, TEENS an S; TEEN and TEN are the level's own.
    EXPECT_EQ(bonusWordsFor(data.levels.front(), d),
              (std::vector<std::u16string>{u"NEE", u"NET", u"TEE"}));
}

TEST(Bonus, OnlyTheBonusLinesChangeAndASecondRunChangesNothing) {
    // The first level has an old list to replace and the second has none, so one run covers both
    // replacing a line and inserting one.
    const std::string file = R"({
  "name": "Mint",
  "theme": {"background": "#DFF4ECFF"},
  "levels": [
    {
      "grid": [4, 3],
      "coins": [[1, 0]],
      "bonus": ["OLD", "STALE"],
      "words": [
        {"word": "NOW", "cells": [[1, 2], [2, 2], [3, 2]]}
      ]
    },
    {
      "grid": [3, 3],
      "words": [{"word": "EAT", "cells": [[0, 0], [1, 0], [2, 0]]}]
    }
  ]
}
)";
    // One list for each level, in file order.
    const std::vector<std::vector<std::u16string>> lists = {{u"WON"}, {u"ATE", u"TEA"}};
    std::string error;
    const std::string once = withBonusLines(file, lists, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(withoutBonusLines(once), withoutBonusLines(file));
    // The new line stands right above `"words"` and takes over its six spaces of indent.
    EXPECT_NE(once.find("      \"bonus\": [\"WON\"],\n      \"words\": [\n"), std::string::npos);
    EXPECT_NE(once.find("      \"bonus\": [\"ATE\", \"TEA\"],\n      \"words\": [{"),
              std::string::npos);
    // With the same lists the output is a fixed point, so a repeated run leaves no difference in
    // the file.
    EXPECT_EQ(withBonusLines(once, lists, error), once);

    // Someone else's line (a theme colour) changed meanwhile: kept as it is.
    std::string recoloured = once;
    // 9 is the length of the old colour with its `#`; the new one is as long, so nothing else in
    // the file shifts.
    recoloured.replace(recoloured.find("#DFF4ECFF"), 9, "#E0F5EDFF");
    const std::string again = withBonusLines(recoloured, lists, error);
    EXPECT_EQ(again, recoloured);

    // Windows line ends stay Windows line ends.
    std::string crlf;
    // Starts from the file without bonus lines, so both bonus lines must be inserted and have to
    // take their line ends from the lines around them.
    for (char c : withoutBonusLines(file))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string fromCrlf = withBonusLines(crlf, lists, error);
    ASSERT_EQ(error, "");
    EXPECT_NE(fromCrlf.find("\"bonus\": [\"WON\"],\r\n"), std::string::npos);
    // Two carriage returns in a row would mean that one was added to a line that already had its
    // own.
    EXPECT_EQ(fromCrlf.find("\r\r"), std::string::npos);
}

TEST(Bonus, RefusesAFileItCannotRewriteLineByLine) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a bonus list over two lines", R"({"levels": [
    {
      "bonus": ["A",
                "B"],
      "words": []
    }]}
)"},
        {"words not on a line of their own", R"({"levels": [{"grid": [1, 1], "words": []}]}
)"},
        {"not JSON", "{\"levels\": [\n  \"words\": [\n"},
    };
    for (const auto& c : cases) {
        // Declared anew for each case, so a message left by the case before cannot pass for this
        // one's. The first two files are valid JSON with one level, matching the one list passed,
        // so it is their line layout that must be refused.
        std::string error;
        EXPECT_EQ(withBonusLines(c.text, {{u"WON"}}, error), "") << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// The shipped files carry what the tool makes: remade from a copy without its bonus lines,
// the first chapter comes back byte for byte.
TEST(Bonus, AShippedChapterIsRemadeByteForByte) {
    std::string error;
    // 3 to 16 letters is the range the loader accepts for words, so no bonus word from this
    // dictionary can fail on its length.
    const Dictionary dict = loadDictionary(bonusWordLists(), LP_LEVELS_BLOCKLIST, 3, 16, error);
    // A machine without the word lists skips the test instead of failing it.
    if (!error.empty()) GTEST_SKIP() << error;
    // Opened in binary so that line ends are compared as they stand on disk. The path is joined by
    // the compiler, so `LP_LEVELS_SHIPPED` must be a string literal.
    std::ifstream in(LP_LEVELS_SHIPPED "/chapter-01.json", std::ios::binary);
    std::stringstream shipped;
    shipped << in.rdbuf();
    LPChapterData chapter;
    const std::string remade = updateChapterBonus(withoutBonusLines(shipped.str()),
                                                  "chapter-01.json", 1, dict, chapter, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(remade, shipped.str());
    // Level 4 is FARM, ARM, FAR: RAM and MAR are words a player tries.
    EXPECT_EQ(chapter.levels[3].bonus, (std::vector<std::u16string>{u"MAR", u"RAM"}));
    const BonusCounts counts = countBonus({chapter});
    EXPECT_EQ(counts.levels, 25);
    EXPECT_EQ(counts.min, 0);  // the first levels' three letters spell nothing more
}

TEST(Generate, SmallSetMeetsItsTargetsAndValidates) {
    std::string error;
    const Dictionary dict = loadDictionary(defaultWordLists(), LP_LEVELS_BLOCKLIST, 3, 7, error);
    if (!error.empty()) GTEST_SKIP() << error;
    GenerateOptions o;
    o.chapters = 3;
    o.levelsPerChapter = 6;
    const GenerateResult res = generate(o, dict, {});
    ASSERT_EQ(res.error, "");
    ASSERT_EQ(res.chapters.size(), 3u);
    const fs::path dir = tempDir("gen");
    // The result is written out and read back, so the generator, the writer and the validator must
    // agree on the file format as well as on the rules.
    ASSERT_TRUE(writeLevelFiles(res.chapters, dir.string(), error)) << error;
    const FolderResult v = validateFolder(dir.string());
    // One failure for each problem, so that a bad run shows them all at once.
    for (const auto& p : v.problems) ADD_FAILURE() << p.describe();
    EXPECT_EQ(v.levels, 18);
    for (std::size_t c = 0; c < res.stats.size(); ++c) {
        for (std::size_t i = 0; i < res.stats[c].size(); ++i) {
            // The 3 and 6 repeat `chapters` and `levelsPerChapter` above. Targets depend on the
            // size of the whole set, so both places must change together.
            const Target t = targetFor(static_cast<int>(c), static_cast<int>(i), 3, 6);
            EXPECT_EQ(res.stats[c][i].wheel, t.wheel);
            EXPECT_EQ(res.stats[c][i].words, t.words);
        }
    }
}

TEST(ValidateFolder, ListsEveryProblemAndCarriesOn) {
    const fs::path dir = tempDir("folder");
    const std::string level =
        R"({"grid": [3, 3], "spacing": [12, 12, 0], "board": ["EAT", "T..", "A.."], "coins": [[0, 0]],
            "words": [{"word": "EAT", "cells": [[0, 0], [1, 0], [2, 0]]},
                      {"word": "ETA", "cells": [[0, 0], [0, 1], [0, 2]]}]})";
    std::string theme = "{";
    // Entries 4 and 6, the letters of the tile and the wheel, are white; the rest are deep green.
    for (std::size_t i = 0; i < kThemeKeys.size(); ++i)
        theme += std::string(i ? ", " : "") + "\"" + kThemeKeys[i] + "\": \"" +
                 (i == 4 || i == 6 ? "#FFFFFFFF" : "#1D6F5DFF") + "\"";
    theme += "}";
    auto chapter = [&](const std::string& name, const std::string& levels) {
        return R"({"name": ")" + name + R"(", "theme": )" + theme +
               R"(, "templates": {"tile": "rounded", "letter": "round"}, "levels": [)" + levels +
               "]}";
    };
    // Each entry after the first brings its own fault, and the order matters because messages
    // count chapters from 1: `c.json` is chapter 3 and the missing file chapter 4. The last entry
    // tries to leave the folder.
    writeFile(dir / "index.json", R"({"chapters": ["a.json", "b.json", "c.json", "missing.json",
                                                   "d.json", "../config/game.json"]})");
    writeFile(dir / "a.json", chapter("One", level));
    writeFile(dir / "b.json", chapter("One", level));  // same name, same longest word
    writeFile(dir / "c.json", "{ not json");
    // A folder with the name of a chapter file: it exists, but must be refused because it is not a
    // file.
    fs::create_directories(dir / "d.json");
    // A file the index must not reach: its problems would show if it were read.
    fs::create_directories(dir.parent_path() / "config");
    // `dir` lies directly in the temporary directory, so this is the very place the index entry's
    // `../config/game.json` leads to.
    writeFile(dir.parent_path() / "config" / "game.json", "{ not json");
    const FolderResult res = validateFolder(dir.string());
    std::vector<std::string> lines;
    for (const auto& p : res.problems) lines.push_back(p.describe());
    auto has = [&](const std::string& s) {
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(
        has("b.json, chapter 2 \"One\", level 1: longest word \"EAT\" is also the longest word "
            "of chapter 1 level 1"));
    EXPECT_TRUE(has("c.json, chapter 3: is not well-formed JSON"));
    EXPECT_TRUE(has("missing.json, chapter 4: cannot be opened"));
    EXPECT_TRUE(has("d.json, chapter 5: is not a file"));
    EXPECT_TRUE(has("index.json: chapter entry 6 \"../config/game.json\" is not a file name"));
    // The comma matters. The line about the index entry also holds `game.json`, but followed by a
    // quote; only a problem found inside the file itself would read `game.json, chapter 6`.
    EXPECT_FALSE(has("game.json,"));
    EXPECT_TRUE(has("b.json, chapter 2 \"One\": chapters 1 and 2 share the name \"One\""));
    // Only `a.json` and `b.json` load, with one level each. Their shared name and longest word are
    // reported but do not stop the levels from being counted.
    EXPECT_EQ(res.levels, 2);
    // This folder stands beside `dir`, so `tempDir` would not clear it on the next run.
    fs::remove_all(dir.parent_path() / "config");

    const fs::path empty = tempDir("empty");
    const FolderResult none = validateFolder(empty.string());
    ASSERT_FALSE(none.problems.empty());
    EXPECT_EQ(none.problems[0].describe(),
              "index.json: cannot be opened (in " + empty.string() + ")");
}

TEST(ValidateFolder, SaysWhatTheGameSaysForEveryFaultItRefuses) {
    const fs::path dir = tempDir("same");
    const std::string good =
        makeLevel({"EAT", "T..", "A.."}, {{"EAT", 0, 0, false}, {"ETA", 0, 0, true}}).dump();
    // Each patch breaks one thing in a good level: a negative spacing, a board that is too large,
    // a number past the range of a 32-bit integer, a square that belongs to no word, and a word of
    // two letters.
    const char* faults[] = {
        R"({"spacing": [-4, 12, 0]})",
        R"({"grid": [200, 200]})",
        R"({"grid": [99999999999, 3]})",
        R"({"board": ["EAT", "T.X", "A.."]})",
        R"({"words": [{"word": "EA", "cells": [[0, 0], [1, 0]]}]})",
    };
    for (const char* patch : faults) {
        nlohmann::json level = nlohmann::json::parse(good);
        // A merge patch replaces the members it names and keeps the rest. Arrays are replaced
        // whole, so the last patch leaves a single word in the level.
        level.merge_patch(nlohmann::json::parse(patch));
        nlohmann::json chapter = {{"name", "Same"},
                                  {"theme", nlohmann::json::object()},
                                  {"templates", {{"tile", "rounded"}, {"letter", "round"}}},
                                  {"levels", {level}}};
        for (const char* key : kThemeKeys) chapter["theme"][key] = "#1D6F5DFF";
        writeFile(dir / "chapter-01.json", chapter.dump());
        writeFile(dir / "index.json", R"({"chapters": ["chapter-01.json"]})");
        const ChapterLoad game = LoadChapters(dir);
        ASSERT_FALSE(game) << patch;
        const FolderResult tool = validateFolder(dir.string());
        ASSERT_FALSE(tool.problems.empty()) << patch;
        // The tool lists every problem while the game stops at one, so the tool's first must be
        // the game's. This breaks if the two ever check in a different order.
        EXPECT_EQ(tool.problems.front().describe(), game.error->describe()) << patch;
    }
}

// Files written to break the reader: each is refused with short, readable lines (an excerpt
// of what the file holds, never all of it), the same first line the game stops with.
TEST(ValidateFolder, HostileFilesGetShortReadableLines) {
    const fs::path dir = tempDir("hostile");
    // 45,000 brackets open and as many close, so the text is well formed and only its depth is at
    // fault. The index case below cuts 45,000 characters from the middle, 22,500 of each kind,
    // which balance again.
    const std::string deep = std::string(45000, '[') + std::string(45000, ']');
    // 10 << 20 is 10,485,760 letters. The round brackets matter: braces would make a string of two
    // characters.
    const std::string bigWord(10 << 20, 'W');
    const struct {
        const char* what;
        std::string index;
        std::string chapter;
        const char* says;
    } cases[] = {
        {"deep chapter", R"({"chapters": ["c.json"]})",
         R"({"name": "X", "levels": [{"grid": )" + deep + "}]}", "nested more than"},
        {"deep index", R"({"chapters": [)" + deep.substr(22500, 45000) + "]}", "{}",
         "nested more than"},
        {"10 MB word", R"({"chapters": ["c.json"]})",
         R"({"name": "X", "levels": [{"words": [{"word": ")" + bigWord + R"("}]}]})",
         "is larger than"},
        {"900-letter word", R"({"chapters": ["c.json"]})",
         R"({"name": "X", "levels": [{"grid": [2, 1], "spacing": [0, 0, 0], "board": ["AB"],
             "words": [{"word": ")" +
             std::string(900, 'W') + R"(", "cells": [[0, 0]]}]}]})",
         "900 letters"},
        {"long chapter name", R"({"chapters": ["c.json"]})",
         R"({"name": ")" + std::string(500, 'N') + R"(", "levels": []})", "at most 40"},
        {"raw bytes", "\xff\xfe\x01\x1b[31m" + std::string(300, '\x80'), "{}",
         "index.json: is not well-formed JSON"},
        {"key twice", R"({"chapters": ["c.json"]})", R"({"name": "X", "name": "Y"})",
         "\"name\" appears twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "index.json", c.index);
        writeFile(dir / "c.json", c.chapter);
        const FolderResult tool = validateFolder(dir.string());
        ASSERT_FALSE(tool.problems.empty());
        // The phrase may stand in any of the problems, since a file can have others before it. The
        // first problem is compared with the game's further down.
        EXPECT_TRUE(std::any_of(tool.problems.begin(), tool.problems.end(), [&](const auto& p) {
            return p.describe().find(c.says) != std::string::npos;
        })) << tool.problems.front().describe();
        for (const auto& p : tool.problems) {
            const std::string line = p.describe();
            // On failure only the first 400 characters are printed, so an overlong line does not
            // flood the test's own output.
            EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
            // An excerpt must not end in the middle of a character, nor carry over raw bytes that
            // are not valid UTF-8.
            EXPECT_TRUE(DecodeUtf8(line));
            // Refuses control characters, line breaks and escape codes among them, so each problem
            // stays on one line. Where `char` is signed, the bytes of non-ASCII letters are
            // negative and would count as below 0x20 without the first condition.
            for (const char ch : line) EXPECT_FALSE(ch >= 0 && ch < 0x20);
        }
        const ChapterLoad game = LoadChapters(dir);
        ASSERT_FALSE(game);
        EXPECT_EQ(game.error->describe(), tool.problems.front().describe());
    }
}

// The themes step replaces the theme member where it stands and nothing else (members other
// tools add survive), writes nothing on a second run, and names a file without a theme.
TEST(Themes, RewritingTouchesOnlyTheThemeAndRunsAgainCleanly) {
    const fs::path dir = tempDir("themes");
    // Wraps any theme text in the same surroundings, so the expected file is built just like the
    // input and a comparison covers every byte outside the theme as well.
    auto chapter = [](const std::string& theme) {
        return "{\n  \"name\": \"Two\",\n  " + theme +
               ",\n  \"bonus\": [\"ODD\", \"EVEN\"],\n  \"levels\": [\n    {\"grid\": [1, 1]}\n  "
               "]\n}\n";
    };
    const std::string old = "\"theme\": {\n    \"background\": \"#000000FF\"\n  }";
    writeFile(dir / "index.json", R"({"chapters": ["one.json", "two.json"]})");
    writeFile(dir / "one.json", chapter(writeThemeJson(chapterTheme(0))));  // already right
    writeFile(dir / "two.json", chapter(old));
    // Starts at a value no run can give, so the count checked below must have been set by the
    // call.
    int changed = -1;
    std::string error;
    ASSERT_TRUE(rewriteThemes(dir.string(), changed, error)) << error;
    EXPECT_EQ(changed, 1);
    auto read = [](const fs::path& p) {
        std::ifstream f(p);
        // Stream buffer iterators keep spaces and line breaks, which `>>` would skip.
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    // The theme goes by position in the index: `two.json` is the second entry and gets theme 1.
    EXPECT_EQ(read(dir / "two.json"), chapter(writeThemeJson(chapterTheme(1))));
    ASSERT_TRUE(rewriteThemes(dir.string(), changed, error)) << error;
    EXPECT_EQ(changed, 0);

    // Without a theme member there is no place to write to, so the step must fail and name the
    // file rather than add one.
    writeFile(dir / "two.json", "{\"name\": \"Two\", \"levels\": []}");
    EXPECT_FALSE(rewriteThemes(dir.string(), changed, error));
    EXPECT_NE(error.find("two.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace lp::levels
