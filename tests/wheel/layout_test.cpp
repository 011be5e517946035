// The wheel as it is laid out: places, sizes, labels, the disc's tint, and building order.
#include <set>

#include <gtest/gtest.h>

#include "wheel/scale_with_rect.h"
#include "wheel_rig.h"

namespace lp {
namespace {

using testing::WheelRig;
using testing::WordsLevel;

// Places are checked by index in letters(), not by label, so which letter lands where is left
// open: index 0 is at the top and each next one a quarter turn clockwise, 250 canvas units from
// the board's centre.
TEST(WheelLayout, FourLettersSitTopRightBottomLeft) {
    WheelRig rig({"ABCD"});
    const Vec2 centre = rig.game().canvasCenter(*rig.wheel.board);
    // Canvas y grows downwards.
    const std::vector<Vec2> want{{0, -250}, {250, 0}, {0, 250}, {-250, 0}};
    ASSERT_EQ(rig.board().letters().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 got = rig.game().canvasCenter(rig.board().letters()[i]->view()) - centre;
        EXPECT_NEAR(got.x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(got.y, want[i].y, 1e-3f) << i;
    }
}

TEST(WheelLayout, ButtonsShrinkPerLetterBeyondFiveDownToAFloor) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRST";
    // The factor drops 0.1 for each letter beyond five and stops at 0.3: 7 letters give 1 - 2 *
    // 0.1 = 0.8, while 13 would give 0.2 and are held at 0.3.
    const std::vector<std::pair<int, float>> cases{{3, 1.0f}, {5, 1.0f},  {6, 0.9f},
                                                   {7, 0.8f}, {13, 0.3f}, {20, 0.3f}};
    for (auto [count, factor] : cases) {
        SCOPED_TRACE(count);
        WheelRig rig({alphabet.substr(0, static_cast<std::size_t>(count))});
        ASSERT_EQ(rig.board().letters().size(), static_cast<std::size_t>(count));
        for (LPLetterCircle* l : rig.board().letters()) {
            EXPECT_NEAR(l->view().size().x, kWheelLetterSize * factor, 1e-3f);
            EXPECT_NEAR(l->view().size().y, kWheelLetterSize * factor, 1e-3f);
            // The circle, the on look and the letter follow the rectangle.
            for (const char* part : {"background", "On", "Text"}) {
                // The button shrinks through its size and the parts through their scale, so a
                // part's world scale is compared with the button's own times the factor.
                EXPECT_NEAR(l->view().findChild(part)->worldScale().x,
                            l->view().worldScale().x * factor, 1e-6f)
                    << part;
            }
        }
    }
}

TEST(WheelLayout, LabelsAreTheLevelLettersAndTheDiscTakesTheBoardColour) {
    WheelRig rig({"ДОМ", "ОН"});  // 16-bit letters, UTF-8 labels
    // О is in both words but gets one button, so four are expected, not five. A plain set would
    // hide a second О.
    std::multiset<std::string> labels;
    for (LPLetterCircle* l : rig.board().letters()) labels.insert(l->letter());
    EXPECT_EQ(labels, (std::multiset<std::string>{"Д", "О", "М", "Н"}));
    EXPECT_EQ(rig.board().levelLetters().size(), 4u);
    EXPECT_EQ(rig.wheel.backdropImage->color(), rig.theme().letterBoardColor);

    // The look: letter text in the wheel-text colour, display font, bold; the on look only
    // while selected.
    LPLetterCircle& d = rig.button("Д");
    const auto* text = d.view().findChild("Text")->getComponent<Text>();
    EXPECT_EQ(text->color(), rig.theme().style.wheelText);
    EXPECT_EQ(text->font(), "display");
    EXPECT_TRUE(text->bold());
    EXPECT_FALSE(d.view().findChild("On")->activeSelf());
    d.setActive(true);
    EXPECT_TRUE(d.view().findChild("On")->activeSelf());
    EXPECT_TRUE(d.active());
}

TEST(WheelLayout, LoadLevelWorksWhileTheSceneIsStillBeingBuilt) {
    // The gameplay scene builds everything in one creation batch; the level may be loaded
    // before any of it has woken.
    WheelRig rig({});
    Runtime& rt = rig.game().runtime();
    rt.beginBatch();
    auto w = BuildLetterWheel(*rig.canvas, {0, 400, 0}, 200.0f, 0.1f, rig.theme().style);
    // This wheel is built directly, not by the rig, so the test sets its fader to take input
    // before the tap below.
    w.fader->setInteractable(true);
    w.fader->setBlocksInput(true);
    w.letterBoard->LoadLevel(WordsLevel({"XY"}), rig.theme());
    rt.endBatch();
    rig.game().frame();

    std::vector<std::string> picked;
    const Connection picking = w.letterBoard->EventAddLetter.subscribe(
        [&](LPLetterCircle* l) { picked.push_back(l->letter()); });
    ASSERT_EQ(w.letterBoard->letters().size(), 2u);
    LPLetterCircle* first = w.letterBoard->letters()[0];
    // The last check compares the picked label with this same label, so an empty one would let it
    // pass without proving anything.
    EXPECT_FALSE(first->letter().empty());
    rig.game().tap(first->view());
    EXPECT_EQ(picked, (std::vector<std::string>{first->letter()}));
    EXPECT_EQ(w.lines->childCount(), 0u);
}

TEST(WheelLayout, ASecondLevelReplacesTheButtons) {
    WheelRig rig({"ABCD"});
    // The press is held across the reload, so there is a selection for LoadLevel to drop.
    rig.down("A");
    rig.board().LoadLevel(WordsLevel({"XYZ"}), rig.theme());
    rig.game().frame();
    EXPECT_EQ(rig.board().letters().size(), 3u);
    EXPECT_TRUE(rig.board().selectedLetters().empty());
    EXPECT_TRUE(rig.segments().empty());
    // Counted in the view tree as well, since letters() could be right while old buttons still
    // hung under the board.
    std::size_t buttons = 0;
    for (const auto& child : rig.wheel.board->children()) {
        buttons += child->getComponent<LPLetterCircle>() != nullptr;
    }
    EXPECT_EQ(buttons, 3u);
    // The release comes after the pressed button's level was replaced; the test only has to get
    // through it.
    rig.up();
}

}  // namespace
}  // namespace lp
