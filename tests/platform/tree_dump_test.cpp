#include "platform/tree_dump.h"

#include <gtest/gtest.h>

#include "platform/ui_fixture.h"

namespace lp {
namespace {

class TreeDumpTest : public ::testing::Test, public lp::testing::UiFixture {
  protected:
    // A small menu: a coin label, a play button with a label, a sound toggle, and a popup
    // that starts hidden and not taking input.
    TreeDumpTest() {
        View& coins = box("Coins", {540, 100}, {300, 80}, false);
        coins.addComponent<Text>("<sprite=0>10", Color::hex(0xFFCC00FF));

        View& play = box("Play", {540, 960}, {400, 200});
        play.getComponent<Image>()->setColor(Color::hex(0x3366FFFF));
        box(play, "Text", {540, 960}, {300, 100}, false).addComponent<Text>("PLAY");
        auto& button = play.addComponent<Button>();
        play.keep(button.onClick.subscribe(
            [&coins] { coins.getComponent<Text>()->setText("<sprite=0>11"); }));

        View& sound = box("Sound", {200, 1700}, {120, 120});
        sound.addComponent<Toggle>(true);

        View& popup = box("Popup", {540, 960}, {800, 800}, false);
        popup.addComponent<GroupFader>(0.0f, false, false);
        box(popup, "Close", {540, 800}, {100, 100}).addComponent<Button>();
    }

    const nlohmann::json& view(const nlohmann::json& dump, const std::string& path) {
        for (const auto& v : dump["views"]) {
            if (v["path"] == path) return v;
        }
        static const nlohmann::json none;
        ADD_FAILURE() << "no view " << path;
        return none;
    }
};

TEST_F(TreeDumpTest, ReportsWhatIsOnScreenAfterRealInput) {
    rt.step(1.0f / 60);
    auto dump = dumpTree(rt, rt.time());
    ASSERT_EQ(dump["views"].size(), 7u);
    // Drawing order, parents first.
    EXPECT_EQ(dump["views"][0]["path"], "Canvas");
    EXPECT_EQ(dump["views"][2]["path"], "Canvas/Play");
    EXPECT_EQ(dump["views"][3]["path"], "Canvas/Play/Text");

    const auto& play = view(dump, "Canvas/Play");
    EXPECT_DOUBLE_EQ(play["x"], 340.0);
    EXPECT_DOUBLE_EQ(play["y"], 860.0);
    EXPECT_DOUBLE_EQ(play["width"], 400.0);
    EXPECT_DOUBLE_EQ(play["height"], 200.0);
    EXPECT_EQ(play["color"], "#3366FFFF");
    EXPECT_TRUE(play["text"].is_null());
    EXPECT_TRUE(play["on"].is_null());
    EXPECT_EQ(play["interactable"], true);
    // The label is reached through the button above it.
    EXPECT_EQ(view(dump, "Canvas/Play/Text")["text"], "PLAY");
    EXPECT_EQ(view(dump, "Canvas/Play/Text")["interactable"], true);
    // A plain canvas or label with no handler is not.
    EXPECT_EQ(view(dump, "Canvas")["interactable"], false);
    EXPECT_EQ(view(dump, "Canvas/Coins")["interactable"], false);
    EXPECT_EQ(view(dump, "Canvas/Coins")["color"], "#FFCC00FF");
    EXPECT_EQ(view(dump, "Canvas/Sound")["on"], true);
    // The hidden popup is transparent and lets presses through to what lies below.
    EXPECT_DOUBLE_EQ(view(dump, "Canvas/Popup/Close")["opacity"], 0.0);
    EXPECT_EQ(view(dump, "Canvas/Popup/Close")["interactable"], false);

    // Tap the toggle and the button with synthetic pointer input.
    down({200, 1700});
    up({200, 1700});
    down({540, 960});
    up({540, 960});
    dump = dumpTree(rt, rt.time());
    EXPECT_EQ(view(dump, "Canvas/Sound")["on"], false);
    EXPECT_EQ(view(dump, "Canvas/Coins")["text"], "<sprite=0>11");
    EXPECT_NEAR(dump["time"].get<double>(), 5.0 / 60, 1e-6);

    // Showing the popup covers the button: presses now stop at the popup.
    auto& fader = *rt.find("Popup")->getComponent<GroupFader>();
    fader.setAlpha(1.0f);
    fader.setBlocksInput(true);
    rt.find("Popup")->addComponent<Image>(Color(0, 0, 0, 0.5f));
    dump = dumpTree(rt, rt.time());
    EXPECT_EQ(view(dump, "Canvas/Play")["interactable"], false);
    EXPECT_EQ(view(dump, "Canvas/Popup/Close")["interactable"], false);  // fader says no
    fader.setInteractable(true);
    dump = dumpTree(rt, rt.time());
    EXPECT_EQ(view(dump, "Canvas/Popup/Close")["interactable"], true);
    EXPECT_EQ(view(dump, "Canvas/Popup")["color"], "#00000080");
}

TEST_F(TreeDumpTest, BoundsFollowScaleAndRotationAndSkipHiddenViews) {
    View& play = *rt.find("Play");
    play.setLocalScale({0.5f, 0.5f, 1});
    play.setLocalEulerAngles({0, 0, 90});
    rt.find("Sound")->setActive(false);
    auto dump = dumpTree(rt, 0.0);
    const auto& p = view(dump, "Canvas/Play");
    EXPECT_NEAR(p["x"].get<double>(), 490.0, 0.01);
    EXPECT_NEAR(p["y"].get<double>(), 860.0, 0.01);
    EXPECT_NEAR(p["width"].get<double>(), 100.0, 0.01);
    EXPECT_NEAR(p["height"].get<double>(), 200.0, 0.01);
    for (const auto& v : dump["views"]) EXPECT_NE(v["path"], "Canvas/Sound");
}

}  // namespace
}  // namespace lp
