/*
 * Checks the level records and the letter functions around them: building and scrambling the
 * letter wheel, looking up squares and words, and converting text between UTF-8 and 16-bit units.
 * The random functions take their generator as an argument, so a fixed seed makes a run
 * repeatable, and the tests check what must hold for whatever order comes out. The lookup tests
 * share one small level, in which board rows count from the top and crossword cells from the
 * bottom.
 */
#include "core/level_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/utilities.h"
#include "platform/device.h"

namespace lp {
namespace {

// Leaves the cell coordinates empty, since the wheel is built from the letters of the words alone.
std::vector<LPWordData> wordsOf(std::initializer_list<const char*> words) {
    std::vector<LPWordData> out;
    for (const char* w : words) out.push_back({Utf16(w), {}});
    return out;
}

std::u16string sorted(std::u16string s) {
    std::sort(s.begin(), s.end());
    return s;
}

TEST(UniqueLettersTest, BuildsTheWheelFromTheLongestWordAndMissingCharacters) {
    struct Case {
        std::vector<LPWordData> words;
        const char* unscrambled;
    };
    // The longest word goes in whole, repeats included, and the others add characters that are not
    // there yet. For ANT, TEEN and TAN that is TEEN, then the A of ANT, then nothing from TAN,
    // which gives TEENA.
    const Case cases[] = {
        {wordsOf({"ANT", "TEEN", "TAN"}), "TEENA"},  {wordsOf({"ADDED", "DEAD"}), "ADDED"},
        {wordsOf({"BALLOT", "TOOL"}), "BALLOT"},      // one O only: TOOL is unspellable
        {wordsOf({"ABC", "XYZ", "ABD"}), "ABCXYZD"},  // equal lengths keep list order
        {wordsOf({"XYZ", "ABC"}), "XYZABC"},         {wordsOf({"AB", "CDDC"}), "CDDCAB"},
        {wordsOf({"AB", "ACCA"}), "ACCAB"},  // a word adds a new character once
        {wordsOf({"ДОМА", "МОД"}), "ДОМА"},          {wordsOf({}), ""},
    };
    SeededRandom random(1);
    for (const Case& c : cases) {
        const std::u16string expected = Utf16(c.unscrambled);
        EXPECT_EQ(LPLevelData::UnscrambledLetters(c.words), expected) << c.unscrambled;
        const std::u16string wheel = LPLevelData::UniqueLetters(c.words, random);
        // The order on the wheel is random, so both sides are sorted to compare just which letters
        // there are and how often.
        EXPECT_EQ(sorted(wheel), sorted(expected)) << c.unscrambled;
        // An empty word list gives an empty wheel, and back() on an empty string is undefined.
        if (!expected.empty()) {
            EXPECT_EQ(wheel.back(), expected.back()) << c.unscrambled;
        }
    }
}

TEST(UniqueLettersTest, LettersOfALevelAreScrambledAnewOnEachReadAndReproducibleBySeed) {
    LPLevelData level;
    level.words = wordsOf({"ABCDEFGH"});
    // Two generators with the same seed must give the same first wheel, which shows that the order
    // depends on the generator passed in and on nothing else.
    SeededRandom r1(3), r2(3);
    const std::u16string first = level.Letters(r1);
    EXPECT_EQ(first, level.Letters(r2));
    bool changed = false;
    // One new scramble may repeat the first order by chance, so up to ten are tried, stopping at
    // the first that differs.
    for (int i = 0; i < 10 && !changed; ++i) changed = level.Letters(r1) != first;
    EXPECT_TRUE(changed);
}

TEST(ScrambleWordTest, KeepsTheLastCharacterLastAndShufflesTheRest) {
    SeededRandom random(11);
    EXPECT_EQ(LPLevelData::ScrambleWord(u"", random), u"");
    EXPECT_EQ(LPLevelData::ScrambleWord(u"Q", random), u"Q");
    // B has to stay last, so A has nowhere to go: the result is the word itself, and the call must
    // not wait for a different order.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(LPLevelData::ScrambleWord(u"AB", random), u"AB");
    std::vector<std::u16string> firsts;
    // Enough draws for A, B, C and D each to come first at least once, as the check after the loop
    // requires. Z never can, since it is held at the end.
    for (int i = 0; i < 200; ++i) {
        const std::u16string s = LPLevelData::ScrambleWord(u"ABCDZ", random);
        ASSERT_EQ(sorted(s), u"ABCDZ");
        ASSERT_EQ(s.back(), u'Z');
        firsts.push_back(s.substr(0, 1));
    }
    for (const char16_t c : std::u16string(u"ABCD"))
        EXPECT_NE(std::find(firsts.begin(), firsts.end(), std::u16string(1, c)), firsts.end());
}

TEST(ShuffleTest, AlwaysMovesSomethingAndLeavesShortListsAlone) {
    SeededRandom random(5);
    std::vector<int> empty;
    LPUtilities::Shuffle(empty, random);
    EXPECT_TRUE(empty.empty());
    std::vector<std::string> one{"x"};
    LPUtilities::Shuffle(one, random);
    EXPECT_EQ(one, std::vector<std::string>{"x"});
    for (int i = 0; i < 50; ++i) {
        // Two entries have just one other order, so a shuffle that has to change the list must
        // swap them each time.
        std::vector<char16_t> two{u'A', u'B'};
        LPUtilities::Shuffle(two, random);
        EXPECT_EQ(two, (std::vector<char16_t>{u'B', u'A'}));
        std::vector<int> three{1, 2, 3};
        LPUtilities::Shuffle(three, random);
        // Three entries have five other orders, and any of them will do. The permutation check
        // then makes sure that none was lost or doubled.
        EXPECT_NE(three, (std::vector<int>{1, 2, 3}));
        EXPECT_TRUE(
            std::is_permutation(three.begin(), three.end(), std::vector<int>{1, 2, 3}.begin()));
    }
    // Same seed, same result.
    SeededRandom a(9), b(9);
    std::vector<int> x{1, 2, 3, 4, 5, 6}, y = x;
    LPUtilities::Shuffle(x, a);
    LPUtilities::Shuffle(y, b);
    EXPECT_EQ(x, y);
}

// The sample level of the level format: ANT across the top, TEEN down column 2.
LPLevelData antTeen() {
    LPLevelData level;
    level.gridSize = {5, 4};
    level.board = LPLevelBoardData(5, 4);
    // The rows are written from the top down, as in a level file, and a dot leaves its board entry
    // empty.
    const char* rows[] = {"ANT..", "..E..", "..E..", "..N.."};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            if (rows[y][x] != '.')
                level.board.board(x, y) =
                    LPCubeData(std::u16string(1, rows[y][x]), LPCubeFeature::None);
    // Both words hold the cell (2, 0), where the last letter of ANT is the first of TEEN.
    level.words = {{u"ANT", {{0, 0}, {1, 0}, {2, 0}}}, {u"TEEN", {{2, 0}, {2, 1}, {2, 2}, {2, 3}}}};
    return level;
}

TEST(LPLevelDataTest, DataForCellFlipsRowsFromTheBottom) {
    const LPLevelData level = antTeen();
    // Crossword (0, 0) is the bottom-left square: board[0, rows - 1], empty here.
    EXPECT_EQ(level.DataForCell({0, 0}), nullptr);
    ASSERT_NE(level.DataForCell({2, 0}), nullptr);
    // With 4 rows, crossword row 0 is board row 4 - 1 - 0 = 3, "..N..", and column 2 of it is the
    // N.
    EXPECT_EQ(level.DataForCell({2, 0})->letter, u"N");  // bottom of TEEN
    ASSERT_NE(level.DataForCell({0, 3}), nullptr);
    EXPECT_EQ(level.DataForCell({0, 3})->letter, u"A");  // top-left
    // Compares addresses: the result points into the level's own board and is not a copy, so it
    // must not outlive the level.
    EXPECT_EQ(level.DataForCell({0, 3}), &*level.board.board(0, 0));
}

TEST(LPLevelDataTest, InBoundAcceptsOnlyCellsOfTheGrid) {
    const LPLevelData level = antTeen();
    // The last cell of a 5 by 4 grid is (4, 3). The refused cells lie one step beyond each of the
    // four edges.
    const std::pair<LPCell, bool> cases[] = {
        {{0, 0}, true},   {{4, 3}, true},   {{5, 0}, false}, {{0, 4}, false},
        {{-1, 0}, false}, {{0, -1}, false}, {{2, 2}, true},
    };
    for (const auto& [cell, inside] : cases)
        EXPECT_EQ(level.InBound(cell), inside) << cell.ToString();
}

TEST(LPLevelDataTest, ContainsWordIsExactAndReturnsTheFirstEntry) {
    LPLevelData level = antTeen();
    level.words.push_back({u"ANT", {{9, 9}}});  // a (bad) repeat: the first entry wins
    ASSERT_NE(level.ContainsWord(u"ANT"), nullptr);
    EXPECT_EQ(level.ContainsWord(u"ANT"), &level.words[0]);
    EXPECT_EQ(level.ContainsWord(u"ant"), nullptr);
    EXPECT_EQ(level.ContainsWord(u"AN"), nullptr);
    EXPECT_EQ(level.ContainsWord(u"ANTS"), nullptr);
    EXPECT_EQ(level.ContainsWord(u""), nullptr);
}

TEST(LPLevelBoardDataTest, ShapesColumnsOfEmptyEntries) {
    LPLevelBoardData board(3, 2);
    EXPECT_EQ(board.columns(), 3);
    EXPECT_EQ(board.rows(), 2);
    ASSERT_EQ(board.squares().size(), 6u);
    for (const auto& square : board.squares()) EXPECT_FALSE(square);
    // Every square is its own: a column and row swapped would land elsewhere.
    board.board(2, 1) = LPCubeData(u"Z", LPCubeFeature::Coin);
    board.board(0, 1) = LPCubeData(u"Y", LPCubeFeature::None);
    EXPECT_EQ(board.board(2, 1)->letter, u"Z");
    EXPECT_EQ(board.board(2, 1)->feature, LPCubeFeature::Coin);
    EXPECT_EQ(board.board(0, 1)->letter, u"Y");
    EXPECT_FALSE(board.board(1, 1) || board.board(2, 0) || board.board(0, 0));
    EXPECT_TRUE(LPLevelBoardData(0, 5).squares().empty());
    // A negative width counts as 0, so it never becomes a huge number of squares.
    EXPECT_TRUE(LPLevelBoardData(-2, 5).squares().empty());
    EXPECT_EQ(LPLevelBoardData(-2, 5).columns(), 0);
    EXPECT_EQ(LPCubeData().letter, u"");
    EXPECT_EQ(LPCubeData().feature, LPCubeFeature::None);
}

TEST(LPLetterTest, HoldsOneUnitAndReadsAsText) {
    const LPLetter none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(std::u16string_view(none).size(), 0u);
    const LPLetter a(u"А");  // Cyrillic: still one unit
    EXPECT_FALSE(a.empty());
    // The Cyrillic letter takes two bytes in UTF-8 but a single 16-bit unit, and units are what is
    // counted here.
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a, u"А");
    // The Latin letter looks the same but has another code, U+0041 against U+0410, so the two must
    // not match.
    EXPECT_NE(a, u"A");
    EXPECT_EQ(Utf8(a), "А");
    LPLetter b;
    b.push_back(u'N');
    EXPECT_EQ(b, LPLetter(u"N"));
    EXPECT_EQ(std::u16string(u"I") + std::u16string(std::u16string_view(b)), u"IN");
}

TEST(TextTest, ConvertsBetweenUtf8And16BitUnits) {
    EXPECT_EQ(Utf16("AÄŞЯ"), u"AÄŞЯ");
    EXPECT_EQ(Utf8(u"AÄŞЯ"), "AÄŞЯ");
    // U+1F600 lies above U+FFFF, so its four bytes become two 16-bit units.
    EXPECT_EQ(Utf16("\xF0\x9F\x98\x80"), u"\U0001F600");  // surrogate pair
    EXPECT_EQ(Utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // Bad input never throws: it becomes U+FFFD.
    EXPECT_EQ(Utf16("A\xFF"
                    "B"),
              u"A\uFFFDB");
    EXPECT_EQ(Utf16("\xC3"), u"\uFFFD");
    // Half of a surrogate pair has no UTF-8 form, so the three bytes of U+FFFD take its place.
    EXPECT_EQ(Utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // In order: two overlong forms, an encoded surrogate, a value above U+10FFFF, a continuation
    // byte alone, two sequences cut short, a byte that UTF-8 never uses, and a good letter
    // followed by a stray continuation byte.
    const char* bad[] = {"\xC0\xAF", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                         "\x80",     "\xE2\x82", "\xC3",         "\xFF",
                         "A\x80"};
    // DecodeUtf8 gives no value at all for bad bytes, where Utf16 would put in a replacement
    // character.
    for (const char* b : bad) EXPECT_FALSE(DecodeUtf8(b)) << b;
    EXPECT_EQ(DecodeUtf8("Я€"), std::u32string(U"Я€"));
    EXPECT_EQ(DecodeUtf8("AÄŞЯ\xF0\x9F\x98\x80"), std::u32string(U"AÄŞЯ\U0001F600"));
    // The literal is split because a hex escape takes in all the hex digits that follow, and B is
    // one.
    EXPECT_EQ(Utf8(u"A\xDC00"
                   u"B"),
              "A\xEF\xBF\xBD"
              "B");  // a low surrogate alone
}

}  // namespace
}  // namespace lp
