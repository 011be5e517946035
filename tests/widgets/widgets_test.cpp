/*
 * Each test puts a widget beside the component it drives on a fresh child view, changes state
 * through the widget, its neighbour or the settings singleton, and reads the result back from that
 * neighbour, the settings or the log of played sounds.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "support/game_fixture.h"

namespace lp {
namespace {

class WidgetsTest : public ::testing::Test {
  protected:
    // Must stay above the canvas: members are initialised in declaration order, and the canvas is
    // created in this fixture's runtime.
    testing::GameFixture f;
    View& canvas = f.rt().createCanvas("Canvas");
};

TEST_F(WidgetsTest, CoinLabelFollowsEveryWriterAndWritesBack) {
    View& v = canvas.createChild("Coins Label");
    auto& text = v.addComponent<Text>();
    auto& label = v.addComponent<LPCoinLabel>();
    // No frame runs in this test, so the text has to be right as soon as the label is added and
    // straight after each write.
    EXPECT_EQ(text.text(), CoinText(f.content().config.startCoins));
    LPGameSettings::instance->setCoins(42);  // e.g. a hint paid elsewhere
    EXPECT_EQ(text.text(), "<sprite=0>42");
    EXPECT_EQ(label.coins(), 42);
    label.setCoins(43);
    EXPECT_EQ(LPGameSettings::instance->coins(), 43);
    EXPECT_EQ(text.text(), "<sprite=0>43");
}

TEST_F(WidgetsTest, DynamicColorKeepsTheImageOpacity) {
    View& v = canvas.createChild("bg");
    auto& img = v.addComponent<Image>();
    img.setColor({1, 1, 1, 0.5f});
    f.rt().beginBatch();  // the colour is scene data, set before awake
    auto& tint = v.addComponent<LPDynamicColor>();
    tint.gameObjectColor = LPDynamicColor::LPGOColor::LetterBoard;
    f.rt().endBatch();
    // Red, green and blue come from the level theme, while the alpha stays at the 0.5 given to the
    // image above.
    const Color want = LPGameManager::instance->LevelTheme().letterBoardColor;
    EXPECT_EQ(img.color(), want.withAlpha(0.5f));
}

TEST_F(WidgetsTest, TapSoundsOnlyAfterTheFirstFrame) {
    View& v = canvas.createChild("switch");
    v.addComponent<Image>();
    auto& toggle = v.addComponent<Toggle>();
    v.addComponent<LPToggleTap>();
    // Flipping the current value makes each call a real change, whatever state the toggle starts
    // in.
    toggle.setIsOn(!toggle.isOn());  // set while the scene is built: no tap
    f.game().frame();
    toggle.setIsOn(!toggle.isOn());
    toggle.setIsOn(!toggle.isOn());
    int taps = 0;
    // Three flips were made, but only the two after the frame count; other clips add 0.
    for (const auto& p : f.game().audio().plays()) taps += p.clip == "tap";
    EXPECT_EQ(taps, 2);
}

}  // namespace
}  // namespace lp
