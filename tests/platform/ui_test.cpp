/*
 * Plays pointer input into a headless runtime and checks how buttons, toggles and faders respond,
 * how views are walked for drawing, and when the Image and Text setters count a change. Each test
 * places its own boxes on the fixture's canvas. Input goes through down, move and up, which each
 * run a frame, so state can be read straight after a call. What is drawn is read by walking
 * visitDrawOrder, as nothing is rendered here.
 */
#include "platform/ui.h"

#include <gtest/gtest.h>

#include "platform/ui_fixture.h"

namespace lp {
namespace {

class UiTest : public ::testing::Test, public lp::testing::UiFixture {
  protected:
    // Press and release at one point take two frames, since down and up each step the runtime.
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
};

TEST_F(UiTest, ButtonClicksOnlyWhenItAndEveryFaderAboveAllowIt) {
    View& panel = box("Panel", {540, 960}, {600, 600}, false);
    auto& outer = panel.addComponent<GroupFader>();
    View& inner = box(panel, "Inner", {540, 960}, {400, 400}, false);
    auto& innerFader = inner.addComponent<GroupFader>();
    // The button lies under Inner, which lies under Panel, so both faders are its ancestors. All
    // three share one centre, and only the button has an Image.
    auto& button = box(inner, "Play", {540, 960}, {200, 100}).addComponent<Button>();
    int clicks = 0;
    const Connection clicked = button.onClick.subscribe([&] { ++clicks; });

    struct Case {
        bool button, outer, inner;
        int clicks;
    };
    // Each case after the first turns off a single switch, so a failure points at the one that was
    // ignored.
    const Case cases[] = {{true, true, true, 1},
                          {false, true, true, 0},
                          {true, false, true, 0},
                          {true, true, false, 0}};
    for (const Case& c : cases) {
        button.setInteractable(c.button);
        outer.setInteractable(c.outer);
        innerFader.setInteractable(c.inner);
        clicks = 0;
        tap({540, 960});
        EXPECT_EQ(clicks, c.clicks) << c.button << c.outer << c.inner;
        // The answer includes the faders: in the third case the button's own flag is true, yet it
        // must report false.
        EXPECT_EQ(button.isInteractable(), c.clicks == 1);
    }
    // A disabled fader has no say.
    innerFader.setInteractable(true);
    // The last case left the button's own flag on, so this fader's refusal is the only one left.
    // Disabling the component must lift it although the flag stays false.
    outer.setInteractable(false);
    outer.setEnabled(false);
    clicks = 0;
    tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ButtonShowsItsPressWhileHeldOverIt) {
    auto& button = box("B", {540, 960}, {200, 100}).addComponent<Button>();
    down({540, 960});
    EXPECT_TRUE(button.pressed());
    // The button covers y 910 to 1010, so 1300 is well outside. The pointer stays down, which is
    // why coming back shows the press again without a new one.
    move({540, 1300});
    EXPECT_FALSE(button.pressed());
    move({540, 960});
    EXPECT_TRUE(button.pressed());
    up({540, 960});
    EXPECT_FALSE(button.pressed());
}

TEST_F(UiTest, HeldControlsAreDrawnShrunkUntilReleasedWhileHitsKeepTheirSize) {
    View& play = box("Play", {300, 960}, {200, 100});
    play.addComponent<Button>();
    // A child with no control of its own, used to check that the button's shrink carries down to
    // what it contains.
    box(play, "Icon", {340, 960}, {40, 40}, false);
    View& music = box("Music", {700, 960}, {200, 100});
    music.addComponent<Toggle>();
    // A toggle the drag drives (a wheel letter) shows selection, not a press.
    View& letter = box("Letter", {540, 1400}, {150, 150});
    letter.addComponent<Toggle>().setToggleOnClick(false);

    auto drawnScale = [&](const char* name) {
        // Stays 0 if the walk never meets the name, so a missing view cannot pass for one drawn at
        // full size.
        float scale = 0;
        visitDrawOrder(rt, [&](const DrawVisit& d) {
            if (d.view->name() != name) return;
            // Taking the world matrix out of the drawn one leaves just the press effect, whose
            // diagonal holds the x and y scale.
            const Mat4 shrink = glm::inverse(d.world) * d.drawn;
            scale = shrink[0][0];
            EXPECT_NEAR(shrink[1][1], scale, 1e-5f);
            // Darkened exactly while shrunk.
            EXPECT_FLOAT_EQ(d.shade, scale == 1.0f ? 1.0f : kPressedShade);
        });
        return scale;
    };
    struct Case {
        Vec2 at;
        const char* held;
    };
    for (const Case& c :
         {Case{{300, 960}, "Play"}, Case{{700, 960}, "Music"}, Case{{540, 1400}, nullptr}}) {
        down(c.at);
        for (const char* name : {"Play", "Music", "Letter"}) {
            // The null test must come first, because building a std::string from a null pointer is
            // undefined.
            const bool held = c.held && std::string(name) == c.held;
            EXPECT_FLOAT_EQ(drawnScale(name), held ? kPressedScale : 1.0f) << name;
        }
        if (c.held && std::string(c.held) == "Play") {
            EXPECT_FLOAT_EQ(drawnScale("Icon"), kPressedScale);
            // Dragged off the button: drawn at full size again, and back on: pressed again.
            move({300, 1300});
            EXPECT_FLOAT_EQ(drawnScale("Play"), 1.0f);
            move({300, 960});
            EXPECT_FLOAT_EQ(drawnScale("Play"), kPressedScale);
        }
        up(c.at);
        for (const char* name : {"Play", "Music", "Letter", "Icon"})
            EXPECT_FLOAT_EQ(drawnScale(name), 1.0f) << name;
    }
    // Hits are not shrunk: a press just inside the edge holds the button and stays on it.
    down({396, 960});
    // The button's right edge is at 300 + 100 = 400, so 395 is inside at full size. A hit area
    // scaled below 0.95 would end short of it and drop the press.
    move({395, 961});
    EXPECT_TRUE(play.getComponent<Button>()->pressed());
    up({395, 961});
}

TEST_F(UiTest, ToggleNotifiesChangesAndKeepsItsLooksInStep) {
    View& v = box("Sound", {540, 960}, {200, 100});
    View& onLook = v.createChild("On");
    View& offLook = v.createChild("Off");
    auto& toggle = v.addComponent<Toggle>(true);
    // The toggle is already on when its looks are attached, so attaching them must apply the
    // current state without waiting for a change.
    toggle.setOnLook(&onLook);
    toggle.setOffLook(&offLook);
    EXPECT_TRUE(onLook.activeSelf());
    EXPECT_FALSE(offLook.activeSelf());

    std::vector<bool> heard;
    const Connection heardChange =
        toggle.onValueChanged.subscribe([&](bool on) { heard.push_back(on); });
    toggle.setIsOn(true);  // same value: nothing
    // Skips the listeners but not the looks, which must still swap.
    toggle.setIsOnWithoutNotify(false);
    EXPECT_FALSE(onLook.activeSelf());
    EXPECT_TRUE(offLook.activeSelf());
    EXPECT_TRUE(heard.empty());

    tap({540, 960});
    EXPECT_TRUE(toggle.isOn());
    toggle.setIsOn(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(offLook.activeSelf());

    // The first tap is refused by the interactable flag, the second by the click setting.
    toggle.setInteractable(false);
    tap({540, 960});
    toggle.setInteractable(true);
    toggle.setToggleOnClick(false);  // driven only by code, like the wheel's letters
    tap({540, 960});
    EXPECT_FALSE(toggle.isOn());
    // Two wrongly accepted taps would cancel out and leave the toggle off, so the count of
    // notifications is checked too.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(UiTest, FaderStateCombinesDownTheTree) {
    View& a = box("A", {540, 960}, {100, 100}, false);
    auto& fa = a.addComponent<GroupFader>(0.5f);
    View& b = box(a, "B", {540, 960}, {100, 100}, false);
    b.addComponent<GroupFader>(0.5f, true, false);
    View& c = box(b, "C", {540, 960}, {100, 100});
    // Alphas multiply down the tree: 0.5 * 0.5 = 0.25, with C adding no fader of its own.
    EXPECT_FLOAT_EQ(effectiveOpacity(c), 0.25f);
    EXPECT_TRUE(effectiveInteractable(c));
    EXPECT_FALSE(effectiveBlocksInput(c));
    // State passes from parent to child only, so B's setting leaves A untouched.
    EXPECT_TRUE(effectiveBlocksInput(a));
    fa.setInteractable(false);
    fa.setAlpha(2.0f);  // clamped
    EXPECT_FLOAT_EQ(fa.alpha(), 1.0f);
    EXPECT_FALSE(effectiveInteractable(c));
    EXPECT_FLOAT_EQ(effectiveOpacity(c), 0.5f);
}

TEST_F(UiTest, DrawOrderVisitsActiveViewsParentsFirstWithTheirState) {
    View& late = rt.createCanvas("Late");
    // Late is created before the boxes below, yet it and its child must come after everything on
    // Canvas.
    late.setSortOrder(1);
    late.createChild("LateChild");
    View& a = box("A", {100, 100}, {10, 10}, false);
    a.addComponent<GroupFader>(0.5f, false, true);
    // A scaled parent makes A1's world matrix depend on the walk combining matrices correctly.
    a.setLocalScale({2, 2, 1});
    box(a, "A1", {100, 100}, {10, 10}, false);
    box("Hidden", {0, 0}, {10, 10}, false).setActive(false);
    // No frame is stepped before the walk, so a view whose destruction is still pending must be
    // skipped.
    box("Gone", {0, 0}, {10, 10}, false).destroy();  // on its way out
    box("B", {0, 0}, {10, 10}, false);

    std::vector<std::string> names;
    std::vector<DrawVisit> visits;
    visitDrawOrder(rt, [&](const DrawVisit& d) {
        names.push_back(d.view->name());
        visits.push_back(d);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Canvas", "A", "A1", "B", "Late", "LateChild"}));
    // Index 2 is A1, which takes its opacity and its refusal of input from A. Index 3 is B, a
    // sibling of A, which takes neither.
    EXPECT_EQ(visits[2].depth, 2);
    EXPECT_FLOAT_EQ(visits[2].opacity, 0.5f);
    EXPECT_FALSE(visits[2].interactable);
    EXPECT_TRUE(visits[3].interactable);
    // The walk's matrices are the views' own world matrices.
    for (const DrawVisit& d : visits) {
        const Mat4 expected = d.view->worldMatrix();
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(d.world[i][j], expected[i][j], 1e-5f);
        }
    }
}

TEST_F(UiTest, ImageAndTextSettersClampAndCountChanges) {
    View& v = box("V", {0, 0}, {10, 10});
    auto& img = *v.getComponent<Image>();
    const auto r0 = img.revision();
    img.setFillAmount(1.5f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);
    EXPECT_EQ(img.revision(), r0);  // still 1: unchanged
    img.setFillAmount(-1.0f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
    // NaN counts as 0, the value already held, so it adds no revision. Of the three calls only the
    // step from 1 to 0 counts.
    img.setFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
    EXPECT_EQ(img.revision(), r0 + 1);

    auto& text = v.createChild("T").addComponent<Text>("<sprite=0>25");
    EXPECT_FALSE(text.raycastTarget());
    const auto t0 = text.revision();
    text.setText("<sprite=0>25");
    text.setText("<sprite=0>26");
    EXPECT_EQ(text.revision(), t0 + 1);
}

}  // namespace
}  // namespace lp
