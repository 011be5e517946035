// Hints: which tile each hint opens, and how a hinted tile shows its letter.
#include <gtest/gtest.h>

#include "crossword/crossword_fixture.h"

namespace lp::testing {
namespace {

using HintTest = CrosswordTest;

struct Opened {
    int word, letter;
    bool operator==(const Opened&) const = default;
    friend void PrintTo(const Opened& o, std::ostream* os) {
        *os << "word " << o.word << " letter " << o.letter;
    }
};

// Buys hints the way the gameplay screen does (opening the chosen tile at once) and names
// each opened tile by its first word and letter position; stops when a hint opens nothing.
std::vector<Opened> hintUntilNothing(LPCrossword& board, const LPLevelData& level) {
    std::vector<Opened> got;
    for (int guard = 0; guard < 50; ++guard) {
        LPCube* chosen = nullptr;
        board.Hint([&](LPCube& c) {
            chosen = &c;
            c.setShowHint(true);
        });
        if (!chosen) break;
        Opened o{-1, -1};
        for (std::size_t w = 0; w < level.words.size() && o.word < 0; ++w)
            for (std::size_t i = 0; i < level.words[w].coordinates.size(); ++i)
                if (board.CubeForCellWordCoordinate(level.words[w].coordinates[i]) == chosen) {
                    o = {static_cast<int>(w), static_cast<int>(i)};
                    break;
                }
        got.push_back(o);
    }
    return got;
}

TEST_F(HintTest, HintsGoLetterPositionByPositionAcrossTheWords) {
    struct Case {
        const char* name;
        LPLevelData level;
        std::vector<Opened> want;
    };
    const std::vector<Case> cases{
        {"3 then 4 letters",
         MakeLevel({4, 2}, {"ABC.", "DEFG"},
                   {{"ABC", Across({0, 0}, 3)}, {"DEFG", Across({0, 1}, 4)}}),
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {1, 3}}},
        // The short last word does not hide the first word's last two letters.
        {"5 then 3 letters",
         MakeLevel({5, 2}, {"ABCDE", "FGH.."},
                   {{"ABCDE", Across({0, 0}, 5)}, {"FGH", Across({0, 1}, 3)}}),
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View& v = canvas.createChild(c.name);
        v.setSize({500, 200});
        auto& grid = v.addComponent<LPCrossword>();
        grid.LoadLevel(c.level, theme);
        EXPECT_EQ(hintUntilNothing(grid, c.level), c.want);
        // Every tile is open now and shows its own letter.
        for (const LPWordData& w : c.level.words)
            for (std::size_t i = 0; i < w.coordinates.size(); ++i)
                EXPECT_EQ(shown(*grid.CubeForCellWordCoordinate(w.coordinates[i])),
                          Utf8(w.word.substr(i, 1)));
    }
}

TEST_F(HintTest, HintsSkipTilesAFoundWordOpened) {
    // CAT across and COW down share the C; IT stands alone.
    const LPLevelData level =
        MakeLevel({4, 3}, {"CAT.", "O..I", "W..T"},
                  {{"CAT", Across({0, 0}, 3)}, {"COW", Down({0, 0}, 3)}, {"IT", Down({3, 1}, 2)}});
    // Bought after the reveal, or while the word's tiles are still opening one by one: the
    // tiles the reveal is about to open are never sold.
    for (double wait : {0.5, 0.0, 0.05, 0.15}) {
        SCOPED_TRACE(wait);
        View& v = canvas.createChild("wait " + std::to_string(wait));
        v.setSize({500, 300});
        auto& grid = v.addComponent<LPCrossword>();
        grid.LoadLevel(level, theme);
        grid.WordFounded(level.words[0], 3, {});
        run(wait);
        const std::vector<Opened> want{{2, 0}, {1, 1}, {2, 1}, {1, 2}};
        EXPECT_EQ(hintUntilNothing(grid, level), want);
    }
}

TEST_F(HintTest, AHintedTilePopsItsLetterWithTheHintSound) {
    load(MakeLevel({2, 1}, {"ДА"}, {{"ДА", Across({0, 0}, 2)}}));
    LPCube& d = tile({0, 0});
    View& label = d.cubeText->view();
    d.setShowHint(true);
    EXPECT_EQ(d.cubeText->text(), "Д");
    EXPECT_EQ(label.localScale(), Vec3(0.0f));
    EXPECT_EQ(count("hint"), 1);
    run(0.2);
    EXPECT_GT(label.localScale().x, 1.0f);  // the back ease overshoots on the way
    run(0.1);
    EXPECT_EQ(label.localScale(), Vec3(1.0f));

    d.setShowHint(true);  // already open: nothing
    EXPECT_EQ(count("hint"), 1);

    d.setShowHint(false);  // hides the letter again, with the sound and without a pop
    EXPECT_EQ(d.cubeText->text(), "");
    EXPECT_EQ(count("hint"), 2);
    run(0.1);
    EXPECT_EQ(label.localScale(), Vec3(1.0f));
    EXPECT_TRUE(letters(d).empty());
}

}  // namespace
}  // namespace lp::testing
