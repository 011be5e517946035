// Found words: the tiles open one after another, the praise word pops at completion, the
// level ends once, and a word found again shakes its tiles.
#include <algorithm>

#include <gtest/gtest.h>

#include "crossword/crossword_fixture.h"
#include "platform/tween.h"

namespace lp::testing {
namespace {

using RevealTest = CrosswordTest;

// "HELLO" across the top, "HOT" down from its H, "LOW" down from its second L.
LPLevelData ThreeWords() {
    return MakeLevel(
        {5, 3}, {"HELLO", "O..O.", "T..W."},
        {{"HOT", Down({0, 0}, 3)}, {"LOW", Down({3, 0}, 3)}, {"HELLO", Across({0, 0}, 5)}});
}

TEST_F(RevealTest, ALastWordOpensTileByTileThenPraisesAndEndsTheLevel) {
    const LPLevelData level = ThreeWords();
    load(level);
    int ended = 0;
    auto end = [&] { ++ended; };
    board.WordFounded(level.words[0], 3, end);
    board.WordFounded(level.words[1], 3, end);
    run(1.0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(praise.view().localScale(), Vec3(0.0f));
    f.game().audio().clearCalls();

    board.WordFounded(level.words[2], 3, end);  // the fifth letter opens at 0.4 s
    EXPECT_EQ(playedClips(), std::vector<std::string>{"correct"});
    auto opened = [&] {
        int n = 0;
        for (int i = 0; i < 5; ++i) n += shown(tile({i, 0})) == std::string(1, "HELLO"[i]);
        return n;
    };
    // H and L were open already; the word drops a letter into every one of its tiles.
    auto dropped = [&] {
        int n = 0;
        for (int i = 0; i < 5; ++i)
            n += letters(tile({i, 0})).size() == (i == 0 || i == 3 ? 2u : 1u);
        return n;
    };
    EXPECT_EQ(opened(), 2);
    for (int k = 0; k < 5; ++k) {
        run(k == 0 ? 0.05 : 0.1);  // 0.05, 0.15, ... 0.45 s
        EXPECT_EQ(dropped(), k + 1) << "at " << 0.05 + 0.1 * k << " s";
    }
    EXPECT_EQ(opened(), 5);

    // Praise: grows to full size at 1.0 s, gone again at 2.0 s; the level ends at 1.5 s.
    EXPECT_TRUE(std::find(std::begin(LPCrossword::kCompliments),
                          std::end(LPCrossword::kCompliments),
                          praise.text()) != std::end(LPCrossword::kCompliments));
    run(0.05);  // 0.5 s
    EXPECT_NEAR(praise.view().localScale().x, 0.5f, 1e-3f);
    run(0.5);  // 1.0 s
    EXPECT_NEAR(praise.view().localScale().x, 1.0f, 1e-3f);
    run(0.49);
    EXPECT_EQ(ended, 0);
    run(0.02);  // 1.51 s
    EXPECT_EQ(ended, 1);
    run(0.5);  // 2.01 s
    EXPECT_EQ(praise.view().localScale(), Vec3(0.0f));
    run(3.0);
    EXPECT_EQ(ended, 1);
}

TEST_F(RevealTest, ADroppedLetterFadesInAndSettlesFromHalfATileAbove) {
    const LPLevelData level = ThreeWords();
    load(level);
    board.WordFounded(level.words[0], 3, {});
    f.game().frame();
    LPCube& h = tile({0, 0});
    const float height = h.view().size().y;
    ASSERT_EQ(letters(h).size(), 1u);
    View& letter = *letters(h)[0];
    EXPECT_EQ(letter.getComponent<Text>()->text(), "H");
    EXPECT_EQ(letter.getComponent<Text>()->font(), LPGameSettings::instance->levelFont);
    EXPECT_EQ(letter.getComponent<Text>()->color(), theme.style.tileLetter);
    EXPECT_LT(effectiveOpacity(letter), 0.1f);
    EXPECT_GT(letter.localPosition().y, height * 0.45f);
    EXPECT_LE(letter.localPosition().y, height * 0.5f);
    run(0.25);  // about a quarter second in
    EXPECT_GT(effectiveOpacity(letter), 0.4f);
    EXPECT_LT(effectiveOpacity(letter), 0.6f);
    run(0.3);
    EXPECT_EQ(letter.localPosition(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(effectiveOpacity(letter), 1.0f);
    // The tile's own hint label stays empty: this was no hint.
    EXPECT_EQ(h.cubeText->text(), "");
    EXPECT_TRUE(h.showHint());
}

TEST_F(RevealTest, AWordFoundAgainShakesAlongItsLineAndRevealsNothing) {
    const LPLevelData level =
        MakeLevel({3, 3}, {"CAT", "..O", "I.P"},
                  {{"CAT", Across({0, 0}, 3)}, {"TOP", Down({2, 0}, 3)}, {"I", {{0, 2}}}});
    struct Case {
        int word;
        bool vertical;
    };
    load(level);
    for (int w = 0; w < 3; ++w) board.WordFounded(level.words[static_cast<std::size_t>(w)], 4, {});
    run(1.0);
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
        const LPWordData& word = level.words[static_cast<std::size_t>(c.word)];
        SCOPED_TRACE(Utf8(word.word));
        std::vector<LPCube*> tiles;
        std::vector<Vec3> base;
        std::vector<std::size_t> dropped;
        for (LPCell cell : word.coordinates) {
            tiles.push_back(&tile(cell));
            base.push_back(tiles.back()->view().localPosition());
            dropped.push_back(letters(*tiles.back()).size());
        }
        f.game().audio().clearCalls();
        int ended = 0;
        board.WordFounded(word, 4, [&] { ++ended; });
        EXPECT_EQ(playedClips(), std::vector<std::string>{"wrong_2"});

        // Three rounds of 12, 6 and 0 units, 0.07 s a leg, along the word's line only.
        const float want[] = {12, -12, 6, -6, 0, 0};
        for (int leg = 0; leg < 6; ++leg) {
            run(0.07);
            // The shake still runs until its sixth leg ends, 0.42 s in.
            EXPECT_EQ(f.rt().tweens().hasTweens(tiles[0]->view()), leg < 5) << "leg " << leg;
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                const Vec3 p = tiles[i]->view().localPosition();
                const float moved = c.vertical ? p.y - base[i].y : p.x - base[i].x;
                const float still = c.vertical ? p.x - base[i].x : p.y - base[i].y;
                EXPECT_NEAR(moved, want[leg], 1e-3f) << "leg " << leg;
                EXPECT_EQ(still, 0.0f);
            }
        }
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->view().localPosition(), base[i]);
            EXPECT_EQ(letters(*tiles[i]).size(), dropped[i]);
        }
        run(2.0);
        EXPECT_EQ(ended, 0);
    }
}

TEST_F(RevealTest, AShakeDuringAShakeSwingsAboutTheDisplacedPosition) {
    const LPLevelData level = ThreeWords();
    load(level);
    LPCube& e = tile({1, 0});
    const float x0 = e.view().localPosition().x;
    e.Shake(false);
    run(0.07);  // at +12
    e.Shake(false);
    run(0.42);
    EXPECT_NEAR(e.view().localPosition().x, x0 + 12.0f, 1e-3f);
}

TEST_F(RevealTest, SpellingAFoundWordAfterTheLastOneDoesNotEndTheLevelAgain) {
    const LPLevelData level = ThreeWords();
    load(level);
    int ended = 0;
    auto end = [&] { ++ended; };
    for (const LPWordData& w : level.words) board.WordFounded(w, 3, end);
    run(0.8);
    const std::string praised = praise.text();
    const Vec3 praiseScale = praise.view().localScale();
    f.game().audio().clearCalls();

    board.WordFounded(level.words[0], 3, end);  // before the level has ended
    EXPECT_EQ(playedClips(), std::vector<std::string>{"wrong_2"});
    f.game().frame();
    EXPECT_GT(praise.view().localScale().x, praiseScale.x);  // still growing, not restarted
    EXPECT_EQ(praise.text(), praised);
    run(5.0);
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace lp::testing
