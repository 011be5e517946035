// The gameplay controller and its transitions on the real scene, with small levels that show
// each rule: the word label and its notes, the input switch, the hint price, the waves.

#include "gameplay/gameplay.h"

#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "crossword/crossword_fixture.h"
#include "gameplay/gameplay_action.h"
#include "gameplay/gameplay_rig.h"

namespace lp {
namespace {

using testing::Across;
using testing::Down;
using testing::GamePlayRig;
using testing::MakeLevel;

// ABC across the top, CAB down the right: the wheel holds A, B and C.
LPLevelData AbcLevel() {
    return MakeLevel({3, 3}, {"ABC", "..A", "..B"},
                     {{"ABC", Across({0, 0}, 3)}, {"CAB", Down({2, 0}, 3)}});
}

// Two tiles in opposite corners of a 7 x 7 grid: diagonals 0 and 12, nothing between.
LPLevelData CornersLevel() {
    return MakeLevel({7, 7},
                     {"......B", ".......", ".......", ".......", ".......", ".......", "A......"},
                     {{"A", {{0, 6}}}, {"B", {{6, 0}}}});
}

std::shared_ptr<GameContent> ContentWith(LPLevelData level) {
    auto content = testing::SampleContent();
    content->chapters[0].levels[0] = std::move(level);
    return content;
}

class GamePlayTest : public ::testing::Test {
  protected:
    explicit GamePlayTest(LPLevelData level = AbcLevel()) : g(ContentWith(std::move(level))) {
        g.open();
    }
    void entered() { g.game().run(1.05); }
    GamePlayRig g;
};

TEST_F(GamePlayTest, TheLabelFollowsTheFingerAndEachLetterPlaysItsPositionsNote) {
    entered();
    HeadlessRuntime& game = g.game();
    const auto buttons = g.buttonsFor("ABC");
    const auto at = g.placesOf(buttons);
    game.audio().clearCalls();

    std::vector<std::string> labels;
    game.press(at[0]);
    game.move(at[0] + Vec2{20, 0});
    labels.push_back(g.label());
    for (Vec2 p : {at[1], at[2], at[1]}) {
        for (int s = 1; s <= 4; ++s) game.move(at[0] + (p - at[0]) * (s / 4.0f));
        labels.push_back(g.label());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"A", "AB", "ABC", "AB"}));
    std::vector<float> pitches;
    for (const auto& p : game.audio().plays())
        if (p.clip == "letter") pitches.push_back(p.params.pitch);
    ASSERT_EQ(pitches.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(pitches[static_cast<std::size_t>(i)], LPSoundManager::PitchForIdx(i))
            << "note " << i;

    // "AB" is no word of the level: let go, the label empties with the low buzz.
    game.release(at[1]);
    EXPECT_EQ(g.label(), "");
    EXPECT_EQ(g.count("wrong_1"), 1);
}

TEST_F(GamePlayTest, LettingGoWithNothingSelectedDoesNothing) {
    entered();
    g.game().audio().clearCalls();
    g.play().ClearLetter(nullptr);
    EXPECT_EQ(g.label(), "");
    EXPECT_TRUE(g.clips().empty());
}

TEST_F(GamePlayTest, EnableChangesTheFadersOnlyWhenItChanges) {
    LPGamePlay& play = g.play();
    auto* screen = g.named("GamePlay").getComponent<GroupFader>();
    auto* wheel = g.board().view().getComponent<GroupFader>();
    play.setEnable(true);
    EXPECT_TRUE(screen->interactable() && screen->blocksInput());
    EXPECT_TRUE(wheel->interactable() && wheel->blocksInput());
    // Someone else switches the wheel off; writing the same value again leaves it so.
    wheel->setInteractable(false);
    play.setEnable(true);
    EXPECT_FALSE(wheel->interactable());
    play.setEnable(false);
    EXPECT_FALSE(screen->interactable() || screen->blocksInput());
    EXPECT_FALSE(wheel->blocksInput());
    // The entrance's own enable, 1 s in, turns both back on.
    entered();
    EXPECT_TRUE(play.enable());
    EXPECT_TRUE(wheel->interactable());
}

TEST_F(GamePlayTest, AHintCostsItsPriceWhenATileOpens) {
    struct Case {
        int coins, price;
        bool bought;
        int after;
        const char* label;
    };
    const Case cases[] = {
        {25, 25, true, 0, "<sprite=0>0"},     // exactly the price
        {24, 25, false, 24, "<sprite=0>24"},  // one coin short
        {100, 10, true, 90, "<sprite=0>90"},
    };
    g.play().hintOffer = nullptr;  // the price alone; the offer of a video is tested on its own
    entered();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        LPGameSettings& s = g.settings();
        s.hintPrice = c.price;
        s.setCoins(c.coins);
        const int open = g.openTiles();
        g.game().audio().clearCalls();
        g.game().tap(g.named("Hint"));
        EXPECT_EQ(s.coins(), c.after);
        EXPECT_EQ(g.saved().coins, c.after);
        EXPECT_EQ(g.named("Coins Label").getComponent<Text>()->text(), c.label);
        EXPECT_EQ(g.openTiles(), open + (c.bought ? 1 : 0));
        EXPECT_EQ(g.count("hint"), c.bought ? 1 : 0);
    }
}

TEST_F(GamePlayTest, AHintWithEveryTileOpenTakesNothing) {
    entered();
    g.settings().setCoins(500);
    for (int i = 0; i < g.tiles(); ++i) g.play().OnHint();
    EXPECT_EQ(g.openTiles(), g.tiles());
    const int left = g.settings().coins();
    EXPECT_EQ(left, 500 - g.tiles() * g.settings().hintPrice);
    g.play().OnHint();
    EXPECT_EQ(g.settings().coins(), left);
}

TEST_F(GamePlayTest, ADisabledControllerHearsNothingFromTheWheel) {
    entered();
    g.play().setEnabled(false);
    g.spell("ABC");
    EXPECT_EQ(g.label(), "");
    EXPECT_EQ(g.openTiles(), 0);
    g.play().setEnabled(true);
    g.spell("ABC");
    EXPECT_LT(g.openTiles(), 3);  // they open 0.1 s apart
    g.game().run(0.4);
    EXPECT_EQ(g.openTiles(), 3);
}

class WaveTest : public GamePlayTest {
  protected:
    WaveTest() : GamePlayTest(CornersLevel()) {}
    View& tile(LPCell cell) { return g.crossword().CubeForCell(cell)->view(); }
    float alpha(LPCell cell) { return tile(cell).getComponent<Image>()->color().a; }
};

TEST_F(WaveTest, TheEntranceRunsDiagonalByDiagonalPastTheCallback) {
    const LPCell first{0, 0}, far{6, 6};
    EXPECT_EQ(tile(far).localScale().x, 0.0f);
    g.runTo(0.3);
    EXPECT_GT(tile(first).localScale().x, 0.5f);
    EXPECT_EQ(g.named("Shuffle").localScale().x, 1.0f);  // the buttons pop in 0.3 s
    g.runTo(0.99);
    EXPECT_FALSE(g.play().enable());
    g.runTo(1.0);
    EXPECT_TRUE(g.play().enable()) << "the callback runs at 1.0 s";
    EXPECT_NEAR(g.board().view().localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(g.board().view().localEulerAngles().z, 0.0f, 1e-3f);
    g.runTo(1.19);  // diagonal 12 has not begun
    EXPECT_EQ(tile(far).localScale().x, 0.0f);
    EXPECT_EQ(alpha(far), 0.0f);
    g.runTo(1.25);
    EXPECT_GT(tile(far).localScale().x, 0.0f);
    EXPECT_GT(alpha(far), 0.0f);
    g.runTo(1.7);
    EXPECT_NEAR(tile(far).localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(alpha(far), 1.0f, 1e-4f);
}

TEST_F(WaveTest, TheExitDuringTheEntranceRestartsFromFullyVisible) {
    HeadlessRuntime& game = g.game();
    game.run(0.2);
    View& shuffle = g.named("Shuffle");
    const float half = shuffle.localScale().x;
    ASSERT_GT(half, 0.0f);
    ASSERT_LT(half, 1.0f);
    bool called = false;
    g.named("GamePlay").getComponent<LPGamePlayAction>()->Completed([&] { called = true; });
    EXPECT_EQ(tile({6, 6}).localScale().x, 1.0f);
    EXPECT_EQ(alpha({6, 6}), 1.0f);
    EXPECT_EQ(g.board().view().localScale().x, 1.0f);
    game.run(0.95);
    EXPECT_FALSE(called);
    game.run(0.1);
    EXPECT_TRUE(called);
    // Diagonal 12 leaves at 0.6 s and is gone 0.4 s later; the wheel has shrunk away.
    EXPECT_NEAR(tile({6, 6}).localScale().x, 0.0f, 1e-4f);
    EXPECT_NEAR(alpha({0, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(g.board().view().localScale().x, 0.0f, 1e-4f);
    // The button's entrance tween still runs beside the exit's; the later one has the last word.
    EXPECT_NEAR(shuffle.localScale().x, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace lp
