// Coins that mean something: the store pays what its button says, once, and only for a video
// watched to its end; out of coins, a hint can be had for a video instead.

#include <gtest/gtest.h>

#include "gameplay/gameplay_rig.h"
#include "progress/progress_record.h"
#include "screens/popups.h"

namespace lp {
namespace {

using testing::GamePlayRig;

std::string textOf(View& v, const char* path) {
    View* child = v.findPath(path);
    EXPECT_NE(child, nullptr) << path;
    return child ? child->getComponent<Text>()->text() : std::string();
}

TEST(Coins, FreeCoinsPayTheButtonsAmountOnceAndOnlyForAWatchedVideo) {
    for (const int reward : {20, 35}) {
        SCOPED_TRACE(reward);
        auto content = testing::SampleContent();
        content->config.ads.freeCoinsReward = reward;
        GamePlayRig g(content);
        g.open();
        HeadlessRuntime& game = g.game();
        game.run(1.1);
        const int start = g.saved().coins;

        // The coin counter opens the store.
        game.tap(g.named("Coins Label"));
        game.run(0.6);
        View& store = g.named("Store");
        ASSERT_TRUE(store.getComponent<LPPopup>()->enable());
        EXPECT_EQ(textOf(store, "Board/FreeCoins/Text"), "Free coins +" + std::to_string(reward));
        EXPECT_EQ(textOf(store, "Board/Notice"), "");

        // Closed at once: nothing paid, and the store says why.
        game.tap(*store.findPath("Board/FreeCoins"));
        ASSERT_TRUE(game.ads().showing());
        EXPECT_EQ(g.saved().coins, start) << "nothing at the press";
        ASSERT_TRUE(game.ads().closeAd());
        game.run(0.5);
        EXPECT_EQ(g.saved().coins, start);
        EXPECT_EQ(textOf(store, "Board/Notice"), LPPopupStore::kWatchToTheEnd);

        // Watched to the end: exactly the amount, in the save and on both counters.
        game.tap(*store.findPath("Board/FreeCoins"));
        ASSERT_TRUE(game.ads().showing());
        EXPECT_EQ(textOf(store, "Board/Notice"), "");
        ASSERT_TRUE(game.ads().earnReward({"coins", static_cast<double>(reward)}));
        game.frame();
        ASSERT_TRUE(game.ads().closeAd());
        game.run(0.5);
        EXPECT_EQ(g.saved().coins, start + reward);
        EXPECT_EQ(textOf(store, "Board/Coins"), "<sprite=0>" + std::to_string(start + reward));
        EXPECT_EQ(g.named("Coins Label").getComponent<Text>()->text(),
                  "<sprite=0>" + std::to_string(start + reward));
        EXPECT_EQ(textOf(store, "Board/Notice"), "");
    }
}

TEST(Coins, OutOfCoinsAHintCanBeHadForAVideo) {
    GamePlayRig g;
    g.open();
    HeadlessRuntime& game = g.game();
    game.run(1.1);
    g.settings().setCoins(g.settings().hintPrice - 1);
    const int coins = g.settings().coins();
    View& offer = g.named("HintOffer");

    game.tap(g.named("Hint"));
    game.run(0.6);
    ASSERT_TRUE(offer.getComponent<LPPopup>()->enable());
    EXPECT_EQ(textOf(offer, "Board/Offer"), "Watch a video for a free hint");
    EXPECT_EQ(g.openTiles(), 0);

    // Closed early: no hint.
    game.tap(*offer.findPath("Board/Watch"));
    ASSERT_TRUE(game.ads().showing());
    ASSERT_TRUE(game.ads().closeAd());
    game.run(0.6);
    EXPECT_EQ(g.openTiles(), 0);
    EXPECT_FALSE(offer.getComponent<LPPopup>()->enable());

    // Watched: one tile opens, nothing is charged, and no reward coins come on top.
    game.tap(g.named("Hint"));
    game.run(0.6);
    game.tap(*offer.findPath("Board/Watch"));
    ASSERT_TRUE(game.ads().earnReward({"coins", 20}));
    game.frame();
    ASSERT_TRUE(game.ads().closeAd());
    game.run(0.6);
    EXPECT_EQ(g.openTiles(), 1);
    EXPECT_EQ(g.count("hint"), 1);
    EXPECT_EQ(g.saved().coins, coins);
    // And it is kept as a hint of the level.
    const FileRead file = game.files().read(LPGameSettings::kProgressFileName);
    ASSERT_TRUE(file);
    const ProgressReadResult saved = DecodeProgressRecord(file.bytes);
    ASSERT_TRUE(saved.record);
    ASSERT_NE(saved.record->level({0, 0}), nullptr);
    EXPECT_EQ(saved.record->level({0, 0})->hintCells.size(), 1u);
}

}  // namespace
}  // namespace lp
