// Coin tiles: the coin flies to the counter, counts on landing, sounds a rising note, and
// stays away from levels that were completed before.
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <limits>

#include "audio/sound_manager.h"
#include "crossword/crossword_fixture.h"

namespace lp::testing {
namespace {

using CoinTest = CrosswordTest;

LPLevelData CoinLevel(LPCell coin = {1, 0}) {
    return MakeLevel({3, 1}, {"ABC"}, {{"ABC", Across({0, 0}, 3)}}, {coin});
}

TEST_F(CoinTest, TheCoinFliesToTheCounterAndCountsWhenItLands) {
    load(CoinLevel());
    LPCube& b = tile({1, 0});
    View* icon = b.view().findChild("Coin");
    ASSERT_NE(icon, nullptr);
    const int start = LPGameSettings::instance->coins();
    const int note = LPCube::coinNotesPlayed();
    const float flight =
        glm::distance(coinsView.worldPosition(), icon->worldPosition()) / 30.0f;  // d / 30
    ASSERT_GT(flight, 0.1f);

    b.Appear();
    // The note sounds as the coin takes off, and the coin is drawn above the dropped letter.
    EXPECT_EQ(pitchesOf("coin"), std::vector<float>{LPSoundManager::PitchForIdx(note)});
    EXPECT_EQ(b.view().child(b.view().childCount() - 1), icon);
    EXPECT_EQ(LPCube::coinNotesPlayed(), note + 1);
    run(flight - 0.02);
    EXPECT_EQ(coinsView.getComponent<Text>()->text(), CoinText(start));
    EXPECT_LT(icon->localScale().x, 0.3f);
    EXPECT_GT(icon->localScale().x, 0.2f);
    run(0.04);
    EXPECT_EQ(coinsView.getComponent<Text>()->text(), CoinText(start + 1));
    EXPECT_EQ(b.view().findChild("Coin"), nullptr);  // collected
    // The new total is in the save file.
    LPGameSettings::instance->Load();
    EXPECT_EQ(LPGameSettings::instance->coins(), start + 1);

    // A coin flies once: opening the tile again brings nothing.
    b.setShowHint(false);
    b.setShowHint(true);
    run(1.0);
    EXPECT_EQ(LPGameSettings::instance->coins(), start + 1);
    EXPECT_EQ(count("coin"), 1);
}

TEST_F(CoinTest, ACoinLandingOnAFullPurseKeepsTheMaximum) {
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    LPGameSettings::instance->setCoins(kMax);
    load(CoinLevel());
    LPCube& b = tile({1, 0});
    b.Appear();
    run(2.0);
    EXPECT_EQ(LPGameSettings::instance->coins(), kMax);
    EXPECT_EQ(coinsView.getComponent<Text>()->text(), CoinText(kMax));
}

TEST_F(CoinTest, CoinsOfOneWordPlayRisingNotesInRevealOrder) {
    const LPLevelData level =
        MakeLevel({3, 1}, {"ABC"}, {{"ABC", Across({0, 0}, 3)}}, {{0, 0}, {1, 0}, {2, 0}});
    load(level);
    const int start = LPGameSettings::instance->coins();
    const int k = LPCube::coinNotesPlayed();
    board.WordFounded(level.words[0], 2, {});
    run(0.05);
    EXPECT_EQ(count("coin"), 1);
    run(0.2);
    const std::vector<float> want{LPSoundManager::PitchForIdx(k),
                                  LPSoundManager::PitchForIdx(k + 1),
                                  LPSoundManager::PitchForIdx(k + 2)};
    EXPECT_EQ(pitchesOf("coin"), want);
    run(2.0);
    EXPECT_EQ(LPGameSettings::instance->coins(), start + 3);
    EXPECT_EQ(coinsView.getComponent<Text>()->text(), CoinText(start + 3));
}

TEST_F(CoinTest, AHintedCoinLandsOnTheTotalAfterThePrice) {
    load(CoinLevel({0, 0}));
    const int start = LPGameSettings::instance->coins();
    const int price = LPGameSettings::instance->hintPrice;
    ASSERT_GE(start, price);
    board.Hint([&](LPCube& c) {
        LPGameSettings::instance->setCoins(LPGameSettings::instance->coins() - price);
        c.setShowHint(true);
    });
    EXPECT_EQ(shown(tile({0, 0})), "A");
    run(2.0);
    EXPECT_EQ(LPGameSettings::instance->coins(), start - price + 1);
    EXPECT_EQ(coinsView.getComponent<Text>()->text(), CoinText(start - price + 1));
}

enum class Setup { completedLevel, soundOff, noCounter };
struct Grounded {
    Setup setup;
    bool shown;     // the coin icon is visible before the reveal
    bool note;      // a coin note plays
    int gained;     // coins added in all
    double within;  // seconds after the reveal
};

class GroundedCoinTest : public CoinTest, public ::testing::WithParamInterface<Grounded> {};

TEST_P(GroundedCoinTest, CoinsThatDoNotFly) {
    const Grounded& c = GetParam();
    switch (c.setup) {
        case Setup::completedLevel:
            LPGameSettings::instance->AddCompletedLevel();
            break;
        case Setup::soundOff:
            LPGameSettings::instance->setSound(false);
            break;
        case Setup::noCounter:
            coinsView.setName("Score");
            break;
    }
    load(CoinLevel());
    LPCube& b = tile({1, 0});
    View* icon = b.view().findChild("Coin");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getComponent<Image>()->enabled(), c.shown);
    const int start = LPGameSettings::instance->coins();
    const int notes = LPCube::coinNotesPlayed();
    b.Appear();
    f.game().frame();
    run(c.within);
    EXPECT_EQ(count("coin"), c.note ? 1 : 0);
    EXPECT_EQ(LPCube::coinNotesPlayed(), notes + (c.note ? 1 : 0));
    EXPECT_EQ(LPGameSettings::instance->coins(), start + c.gained);
    EXPECT_EQ(b.view().findChild("Coin") == nullptr, c.gained == 1);
}

INSTANTIATE_TEST_SUITE_P(, GroundedCoinTest,
                         ::testing::Values(
                             // A replayed level shows no coin and awards none.
                             Grounded{Setup::completedLevel, false, false, 0, 2.0},
                             // The switch silences the note, not the coin.
                             Grounded{Setup::soundOff, true, false, 1, 2.0},
                             // No counter to fly to: the coin counts at once.
                             Grounded{Setup::noCounter, true, true, 1, 0.0}));

}  // namespace
}  // namespace lp::testing
