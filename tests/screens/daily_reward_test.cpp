/*
 * Drives the daily reward popup through the menu: the clock is moved, the menu is loaded again,
 * and the popup's state, the purse and the save are read back. The popup tests share one pattern:
 * a first menu start that sets the last-played time, a clock jump, then a second start, since a
 * fresh record does not qualify. Times given to `runUntil` count from the latest menu load, while
 * `run` adds to the time already passed.
 */
#include "screens/daily_reward.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/drawing.h"
#include "platform/ui.h"
#include "progress/game_settings.h"
#include "screens/menu_fixture.h"
#include "screens/popups.h"

namespace lp {
namespace {

using testing::MenuFixture;

constexpr double kHour = 3600.0;

bool offered(MenuFixture& f) {
    return f.get<LPPopup>("Popups/DailyReward").enable();
}

// The limit is inclusive: 86,340 s away offers nothing, 86,400 s offers the popup. A negative gap
// counts as less than a day.
TEST(DailyReward, ComesOnlyAfterAWholeDayWithoutAStartOfTheMenu) {
    const struct {
        const char* name;
        double away;  // seconds between two starts of the menu
        bool offered;
    } cases[] = {
        {"23 h 59 min", 24 * kHour - 60, false},
        {"24 h", 24 * kHour, true},
        {"three days", 72 * kHour, true},
        {"clock set back an hour", -kHour, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFixture f;
        f.runUntil(1.0);
        EXPECT_FALSE(offered(f));  // a new record counts as played just now

        f.game().clock().advanceSeconds(c.away);
        f.loadMenu();
        f.runUntil(0.45);
        EXPECT_FALSE(offered(f));  // never before half a second
        f.runUntil(0.55);
        EXPECT_EQ(offered(f), c.offered);

        // The day counts from this start of the menu, reward or not.
        f.loadMenu();
        f.runUntil(1.0);
        EXPECT_FALSE(offered(f));
    }
}

// Leaves the menu 1.2 s after a start that follows 25 hours away, so the popup is due and past its
// half-second delay.
class DailyRewardShown : public ::testing::Test {
  protected:
    DailyRewardShown() {
        f.runUntil(1.0);
        f.game().clock().advanceSeconds(25 * kHour);
        f.loadMenu();
        f.runUntil(1.2);
    }
    MenuFixture f;
};

TEST_F(DailyRewardShown, TwoQuickPressesGrantOneRewardThenThePopupClosesItself) {
    ASSERT_TRUE(offered(f));
    const int before = LPGameSettings::instance->coins();
    View& first = f.at("Popups/DailyReward/Board/Choice1");
    View& second = f.at("Popups/DailyReward/Board/Choice2");
    // Read before the press, because the press switches this picture off and the burst is later
    // compared with the colour it had.
    const Color picture = first.findChild("Image")->getComponent<Image>()->color();

    f.game().tap(first);
    f.game().tap(second);

    // The amount is not known in advance, so it is taken from the change of the purse and checked
    // against the smallest and largest configured choice. The same number must then show on the
    // pressed gift, so a second grant would make the two differ.
    const int r = LPGameSettings::instance->coins() - before;
    const auto& choices = f.content().config.dailyRewardChoices;
    EXPECT_GE(r, *std::min_element(choices.begin(), choices.end()));
    EXPECT_LE(r, *std::max_element(choices.begin(), choices.end()));
    EXPECT_EQ(f.saved().coins, before + r);
    // The new last-played time went out with that save.
    EXPECT_EQ(f.saved().lastPlayedDate, LPGameSettings::instance->data.lastPlayedDate);
    EXPECT_EQ(first.findChild("Reward")->getComponent<Text>()->text(), std::to_string(r));
    EXPECT_EQ(second.findChild("Reward")->getComponent<Text>()->text(), "");
    EXPECT_EQ(f.get<Text>("Menu/Coins").text(),
              "<sprite=0>" + std::to_string(before + r) + " Coins");
    for (const char* name : {"Choice1", "Choice2", "Choice3"}) {
        EXPECT_FALSE(f.get<Button>(std::string("Popups/DailyReward/Board/") + name).interactable());
    }

    // The pressed picture gave way to a burst of its colour.
    EXPECT_FALSE(first.findChild("Image")->getComponent<Image>()->enabled());
    EXPECT_TRUE(second.findChild("Image")->getComponent<Image>()->enabled());
    // The burst has no parent, so it does not go when the popup hides. For the same reason its
    // local position is its world position and can be compared with the picture's.
    View* burst = f.rt().find("RewardBurst");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->parent(), nullptr);
    EXPECT_EQ(burst->getComponent<ParticleBurst>()->startColor(), picture);
    const Vec3 at = first.findChild("Image")->worldPosition();
    EXPECT_NEAR(burst->localPosition().x, at.x, 1e-4f);
    EXPECT_NEAR(burst->localPosition().y, at.y, 1e-4f);

    // One second after the press it starts to hide; half a second later it is gone.
    f.game().run(0.9);
    EXPECT_TRUE(offered(f));
    f.game().run(0.7);
    EXPECT_FALSE(offered(f));
    f.game().run(2.0);
    EXPECT_EQ(f.rt().find("RewardBurst"), nullptr);  // the burst removed itself
}

// Closed by hand before the popup's own hide comes: it shrinks once and stays away.
TEST(DailyReward, ClosedSoonAfterAPickStaysClosed) {
    // The popup's own hide comes at 1 s and takes about half a second. A close at 0.2 s has
    // finished by then, one at 0.7 s is halfway through, and one at 0.95 s has barely begun.
    for (double closeAfter : {0.2, 0.7, 0.95}) {
        SCOPED_TRACE(closeAfter);
        MenuFixture f;
        f.runUntil(1.0);
        f.game().clock().advanceSeconds(25 * kHour);
        f.loadMenu();
        f.runUntil(1.2);
        ASSERT_TRUE(offered(f));
        f.game().tap(f.at("Popups/DailyReward/Board/Choice1"));
        f.game().run(closeAfter);
        f.game().tap(f.at("Popups/DailyReward/Board/Close"));
        View& board = f.at("Popups/DailyReward/Board");
        const Image& backdrop = *f.at("Popups/DailyReward").getComponent<Image>();
        // The backdrop only ever fades from here; once hidden the popup stays hidden.
        float last = backdrop.color().a;
        bool hidden = false;
        // 150 frames of 1/60 s are 2.5 s, which passes the popup's own hide in all three cases.
        // Checking frame by frame catches even a brief return.
        for (int i = 0; i < 150; ++i) {
            f.game().frame();
            EXPECT_LE(backdrop.color().a, last + 1e-6f) << "frame " << i;
            last = backdrop.color().a;
            if (hidden) {
                EXPECT_FALSE(offered(f)) << "frame " << i;
            }
            hidden = hidden || !offered(f);
        }
        EXPECT_FALSE(offered(f));
        EXPECT_EQ(board.localScale().x, 0.0f);
        EXPECT_EQ(f.at("Popups/DailyReward").getComponent<Image>()->color().a, 0.0f);
    }
}

// The board fits its rows: below the gifts no wider a band than beside them.
TEST(DailyReward, TheBoardLeavesNoEmptyBandBelowTheGifts) {
    MenuFixture f;
    const View& board = f.at("Popups/DailyReward/Board");
    float lowest = std::numeric_limits<float>::max(), right = 0;
    for (std::size_t i = 0; i < board.childCount(); ++i) {
        const View& v = *board.child(i);
        // With position 0, `rfind` can match only at the start of the name, so this is a prefix
        // test that leaves out children such as "Close".
        if (v.name().rfind("Choice", 0) != 0) continue;
        lowest = std::min(lowest, v.localPosition().y - v.size().y * 0.5f);
        right = std::max(right, v.localPosition().x + v.size().x * 0.5f);
    }
    // `right` stays 0 when no gift was found, so the test stops here instead of comparing bands
    // computed from the start values.
    ASSERT_GT(right, 0.0f);
    // Positions count from the board's centre with y upward, so the bottom edge lies at minus half
    // the height. With a height of 800 and a lowest gift edge at -340, the band is -340 + 400 =
    // 60.
    const float below = lowest + board.size().y * 0.5f;
    const float beside = board.size().x * 0.5f - right;
    EXPECT_GT(below, 0.0f);
    EXPECT_LE(below, beside * 1.5f) << "below " << below << ", beside " << beside;
}

TEST_F(DailyRewardShown, ARewardOnAFullPurseKeepsTheMaximum) {
    ASSERT_TRUE(offered(f));
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    // One below the maximum: a reward of 1 just reaches it, and a larger one would overflow in a
    // plain addition. The purse and the save must both stop at the maximum.
    LPGameSettings::instance->setCoins(kMax - 1);
    f.game().tap(f.at("Popups/DailyReward/Board/Choice1"));
    EXPECT_EQ(LPGameSettings::instance->coins(), kMax);
    EXPECT_EQ(f.saved().coins, kMax);
}

TEST_F(DailyRewardShown, ClosingWithoutChoosingGivesNothing) {
    const int before = LPGameSettings::instance->coins();
    f.game().tap(f.at("Popups/DailyReward/Board/Close"));
    f.game().run(1.0);
    EXPECT_FALSE(offered(f));
    EXPECT_EQ(LPGameSettings::instance->coins(), before);
}

}  // namespace
}  // namespace lp
