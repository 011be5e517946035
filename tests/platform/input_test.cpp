#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/ui_fixture.h"

namespace lp {
namespace {

using lp::testing::DragProbe;
using lp::testing::PointerProbe;
using lp::testing::TapProbe;
using Log = std::vector<std::string>;

class InputTest : public ::testing::Test, public lp::testing::UiFixture {};

TEST_F(InputTest, TapOnAViewPressesReleasesAndClicks) {
    box("A", {200, 200}, {100, 100}).addComponent<PointerProbe>(log, "A");
    down({200, 200});
    up({205, 195});
    EXPECT_EQ(take(), (Log{"A.enter", "A.down", "A.up", "A.click"}));
    EXPECT_FALSE(rt.input().pointerHeld());
    EXPECT_EQ(rt.input().primaryPosition(), Vec2(205, 195));
}

TEST_F(InputTest, PressCapturesWhileEnterFollowsThePointerAcrossTheThreshold) {
    box("A", {150, 200}, {100, 100}).addComponent<PointerProbe>(log, "A");
    box("B", {250, 200}, {100, 100}).addComponent<PointerProbe>(log, "B");
    down({195, 200});
    EXPECT_EQ(take(), (Log{"A.enter", "A.down"}));
    move({203, 200});  // onto B, still under the 10 px threshold: no drag yet
    EXPECT_EQ(take(), (Log{"A.exit", "B.enter"}));
    move({240, 200});  // past the threshold: the drag belongs to A
    EXPECT_EQ(take(), (Log{"A.begin", "A.drag"}));
    move({150, 200});  // back over A
    EXPECT_EQ(take(), (Log{"B.exit", "A.enter", "A.drag"}));
    move({250, 200});
    up({250, 200});  // released over B: A hears it, nobody clicks
    EXPECT_EQ(take(), (Log{"A.exit", "B.enter", "A.drag", "A.up", "A.end"}));
}

TEST_F(InputTest, AFirstMoveThatJumpsOntoANeighbourBeginsTheDragBeforeEnteringIt) {
    box("A", {150, 200}, {100, 100}).addComponent<PointerProbe>(log, "A");
    box("B", {250, 200}, {100, 100}).addComponent<PointerProbe>(log, "B");
    down({150, 200});
    take();
    move({250, 200});  // one move, far past the threshold, lands on B
    EXPECT_EQ(take(), (Log{"A.begin", "A.exit", "B.enter", "A.drag"}));
}

TEST_F(InputTest, ReleaseClicksOnlyOverTheHandlerThatWasPressed) {
    box("A", {150, 200}, {100, 100}).addComponent<TapProbe>(log, "A");
    box("B", {250, 200}, {100, 100}).addComponent<TapProbe>(log, "B");
    struct Case {
        const char* name;
        Vec2 away;     // where the pointer wanders (no drag handler: never a drag)
        Vec2 release;  // where it lifts
        Log expected;
    };
    const Case cases[] = {
        {"stays", {160, 210}, {150, 200}, {"A.down", "A.up", "A.click"}},
        {"over B", {250, 200}, {250, 200}, {"A.down", "A.up"}},
        {"over nothing", {600, 900}, {600, 900}, {"A.down", "A.up"}},
        {"comes back", {600, 900}, {140, 190}, {"A.down", "A.up", "A.click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        down({150, 200});
        move(c.away);
        up(c.release);
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(InputTest, DragWithoutAHandlerGoesToTheAncestorAndCancelsTheClick) {
    View& scroller = box("Scroll", {540, 960}, {600, 800});
    scroller.addComponent<DragProbe>(log, "S");
    box(scroller, "Item", {540, 960}, {200, 100}).addComponent<TapProbe>(log, "I");
    down({540, 960});
    move({540, 955});  // under the threshold: still a tap
    EXPECT_EQ(take(), (Log{"I.down"}));
    move({540, 900});
    EXPECT_EQ(take(), (Log{"I.up", "S.begin", "S.drag"}));
    up({540, 960});  // back over the item, but the press is over
    EXPECT_EQ(take(), (Log{"S.end"}));
}

TEST_F(InputTest, EnterAndExitReachEveryAncestorCrossed) {
    View& panel = box("Panel", {540, 500}, {600, 300});
    panel.addComponent<PointerProbe>(log, "P");
    box(panel, "Left", {400, 500}, {100, 100}).addComponent<PointerProbe>(log, "L");
    box(panel, "Right", {700, 500}, {100, 100}).addComponent<PointerProbe>(log, "R");
    move({400, 500});  // hover from nowhere onto Left
    EXPECT_EQ(take(), (Log{"L.enter", "P.enter"}));
    move({700, 500});  // sibling to sibling: the panel stays entered
    EXPECT_EQ(take(), (Log{"L.exit", "R.enter"}));
    move({540, 1500});
    EXPECT_EQ(take(), (Log{"R.exit", "P.exit"}));
    EXPECT_EQ(rt.input().primaryPosition(), Vec2(540, 1500));
}

TEST_F(InputTest, AFaderThatBlocksButIsNotInteractableStopsThePressThere) {
    auto& behind = box("Behind", {540, 960}, {400, 400}).addComponent<Button>();
    int behindClicks = 0;
    const Connection behindClicked = behind.onClick.subscribe([&] { ++behindClicks; });
    View& popup = box("Popup", {540, 960}, {300, 300}, false);
    auto& fader = popup.addComponent<GroupFader>(1.0f, false, true);
    auto& front = box(popup, "Ok", {540, 960}, {200, 200}).addComponent<Button>();
    int frontClicks = 0;
    const Connection frontClicked = front.onClick.subscribe([&] { ++frontClicks; });

    down({540, 960});
    up({540, 960});
    EXPECT_EQ(frontClicks, 0);   // the press reached it, but it may not click
    EXPECT_EQ(behindClicks, 0);  // and did not fall through

    fader.setBlocksInput(false);  // now the popup is invisible to hits
    down({540, 960});
    up({540, 960});
    EXPECT_EQ(frontClicks, 0);
    EXPECT_EQ(behindClicks, 1);

    fader.setBlocksInput(true);
    fader.setInteractable(true);
    down({540, 960});
    up({540, 960});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(behindClicks, 1);
}

TEST_F(InputTest, ASecondFingerIsIgnoredUntilThePrimaryLifts) {
    box("A", {200, 200}, {100, 100}).addComponent<PointerProbe>(log, "A");
    box("B", {800, 200}, {100, 100}).addComponent<PointerProbe>(log, "B");
    down({200, 200}, 1);
    down({800, 200}, 2);
    move({820, 220}, 2);
    up({800, 200}, 2);
    EXPECT_EQ(take(), (Log{"A.enter", "A.down"}));
    EXPECT_EQ(rt.input().primaryPosition(), Vec2(200, 200));
    up({200, 200}, 1);
    EXPECT_EQ(take(), (Log{"A.up", "A.click"}));
    down({800, 200}, 2);  // with none held, any finger may become the primary one
    EXPECT_EQ(take(), (Log{"A.exit", "B.enter", "B.down"}));
}

TEST_F(InputTest, DestroyingThePressedViewMidGestureEndsItsEvents) {
    View& a = box("A", {200, 200}, {100, 100});
    a.addComponent<PointerProbe>(log, "A");
    down({200, 200});
    move({200, 240});
    EXPECT_EQ(take(), (Log{"A.enter", "A.down", "A.begin", "A.drag"}));
    a.destroy();
    rt.step(1.0f / 60);
    move({200, 300});
    up({200, 300});
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(rt.input().pointerHeld());
}

TEST_F(InputTest, HiddenOrDisabledHandlersHearNothing) {
    View& a = box("A", {200, 200}, {100, 100});
    auto& probe = a.addComponent<PointerProbe>(log, "A");
    probe.setEnabled(false);
    down({200, 200});
    up({200, 200});
    EXPECT_TRUE(take().empty());
    move({900, 1800});  // off A, so that no exit is pending
    probe.setEnabled(true);
    take();
    a.getComponent<Image>()->setEnabled(false);  // no graphic: not a target
    down({200, 200});
    up({200, 200});
    EXPECT_TRUE(take().empty());
    a.getComponent<Image>()->setEnabled(true);
    a.setActive(false);
    down({200, 200});
    up({200, 200});
    EXPECT_TRUE(take().empty());
}

TEST_F(InputTest, HitTestFollowsDrawOrderAndTransforms) {
    // Two overlapping roots: the higher sort order is on top even though it came first.
    View& top = rt.createCanvas("Top");
    top.setSortOrder(5);
    box(top, "TopBox", {300, 300}, {100, 100}).addComponent<TapProbe>(log, "top");
    box("Under", {300, 300}, {100, 100}).addComponent<TapProbe>(log, "under");
    // Within a parent the later child wins.
    box("First", {700, 300}, {100, 100}).addComponent<TapProbe>(log, "first");
    box("Second", {700, 300}, {100, 100}).addComponent<TapProbe>(log, "second");
    // Scaled and rotated.
    View& big = box("Big", {540, 1200}, {100, 100});
    big.addComponent<TapProbe>(log, "big");
    big.setLocalScale({3, 1, 1});
    View& turned = box("Turned", {540, 1600}, {200, 20});
    turned.addComponent<TapProbe>(log, "turned");
    turned.setLocalEulerAngles({0, 0, 90});
    View& flat = box("Flat", {900, 1600}, {100, 100});
    flat.addComponent<TapProbe>(log, "flat");
    flat.setLocalScale({0, 0, 0});

    auto tap = [&](Vec2 p) {
        down(p);
        up(p);
        auto got = take();
        return got.empty() ? std::string() : got.front();
    };
    EXPECT_EQ(tap({300, 300}), "top.down");
    EXPECT_EQ(tap({700, 300}), "second.down");
    EXPECT_EQ(tap({660, 1200}), "big.down");  // inside only once scaled
    EXPECT_EQ(tap({540, 1680}), "turned.down");
    EXPECT_EQ(tap({620, 1600}), "");  // along its unrotated length
    EXPECT_EQ(tap({900, 1600}), "");
}

TEST_F(InputTest, RoundImagesAreHitOnlyInsideTheirCircle) {
    // A disc of radius 100 at (300, 300); a ring of radius 50 inside a 100 x 160 rectangle at
    // (700, 300) (drawn as the largest circle the rectangle holds); a plain square around
    // (300, 800) for comparison.
    View& disc = box("Disc", {300, 300}, {200, 200});
    disc.getComponent<Image>()->setShape(ImageShape::Circle);
    disc.addComponent<TapProbe>(log, "disc");
    View& ring = box("Ring", {700, 300}, {100, 160});
    ring.getComponent<Image>()->setShape(ImageShape::Ring);
    ring.addComponent<TapProbe>(log, "ring");
    View& square = box("Square", {300, 800}, {200, 200});
    square.addComponent<TapProbe>(log, "square");
    View& turned = box("Scaled", {700, 800}, {100, 100});
    turned.getComponent<Image>()->setShape(ImageShape::Circle);
    turned.setLocalScale({2, 2, 1});
    turned.addComponent<TapProbe>(log, "scaled");

    const struct {
        Vec2 at;
        const char* hit;
    } cases[] = {
        {{300, 300}, "disc.down"},
        {{395, 300}, "disc.down"},
        {{300, 205}, "disc.down"},
        {{368, 368}, "disc.down"},  // just inside the circle on the diagonal
        {{375, 375}, ""},           // just outside the circle, well inside the square
        {{395, 395}, ""},           // the corner
        {{700, 300}, "ring.down"},
        {{700, 345}, "ring.down"},
        {{700, 360}, ""},
        {{745, 300}, "ring.down"},
        {{395, 895}, "square.down"},
        {{700 + 69, 800 + 69}, "scaled.down"},
        {{700 + 74, 800 + 74}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.y);
        down(c.at);
        up(c.at);
        auto got = take();
        EXPECT_EQ(got.empty() ? std::string() : got.front(), c.hit);
    }
}

TEST_F(InputTest, ScreenPositionsFollowTheWindowSize) {
    rt.camera().setScreenSize(540, 960);  // half size: one pixel is two canvas units
    box("A", {200, 200}, {100, 100}).addComponent<TapProbe>(log, "A");
    down({100, 100});
    up({100, 100});
    EXPECT_EQ(take(), (Log{"A.down", "A.up", "A.click"}));
    rt.camera().setScreenSize(2000, 900);  // wide: letterboxed left and right
    const Vec2 p = rt.camera().canvasToScreen({200, 200});
    down(p);
    up(p);
    EXPECT_EQ(take(), (Log{"A.down", "A.up", "A.click"}));
}

}  // namespace
}  // namespace lp
