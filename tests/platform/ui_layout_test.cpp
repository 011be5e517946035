#include "platform/ui_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "platform/services.h"
#include "platform/ui_fixture.h"

namespace lp {
namespace {

class LayoutTest : public ::testing::Test, public lp::testing::UiFixture {};

// Top edge of a view's rectangle in its parent's units (layouts ignore scale).
float topOf(const View& v) {
    return v.localPosition().y + (1.0f - v.pivot().y) * v.size().y;
}
float leftOf(const View& v) {
    return v.localPosition().x - v.pivot().x * v.size().x;
}

TEST_F(LayoutTest, LevelSelectStyleBlocksLayOutOnceTheFittersAreBackOn) {
    // content > chapter > {Title, Levels > buttons}, laid out like the level select.
    View& content = box("Content", {540, 960}, {1000, 100}, false);
    content.setPivot({0.5f, 1.0f});
    auto& contentStack = content.addComponent<VerticalLayout>();
    contentStack.setSpacing(40);
    auto& contentFit = content.addComponent<SizeFitter>();

    auto addChapter = [&](int levels) {
        contentFit.setEnabled(false);
        View& chapter = content.createChild("Chapter");
        chapter.setSize({1000, 0});
        auto& stack = chapter.addComponent<VerticalLayout>();
        stack.setPadding({0, 0, 10, 20});
        stack.setSpacing(30);
        auto& fit = chapter.addComponent<SizeFitter>();
        View& title = chapter.createChild("Title");
        title.addComponent<Text>("Chapter").setFontSize(60);
        title.addComponent<SizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize);
        View& grid = chapter.createChild("Levels");
        grid.setSize({1000, 0});
        auto& cells = grid.addComponent<GridLayout>();
        cells.setCellSize({200, 150});
        cells.setSpacing({20, 25});
        cells.setColumns(4);
        cells.setResizeToFit(true);
        fit.setEnabled(false);
        for (int i = 0; i < levels; ++i) grid.createChild("L" + std::to_string(i));
        fit.setEnabled(true);
        return &chapter;
    };
    View* first = addChapter(6);
    View* empty = addChapter(0);
    // Switched off: still the size it fitted to while empty.
    EXPECT_FLOAT_EQ(content.size().y, 0.0f);
    contentFit.setEnabled(true);

    const float titleH = 1.2f * 60;
    View& levels = *first->findChild("Levels");
    EXPECT_FLOAT_EQ(levels.size().y, 2 * 150 + 25);
    EXPECT_FLOAT_EQ(first->size().y, 10 + titleH + 30 + 325 + 20);
    EXPECT_FLOAT_EQ(empty->size().y, 10 + titleH + 30 + 0 + 20);  // a title and no buttons
    EXPECT_FLOAT_EQ(content.size().y, first->size().y + 40 + empty->size().y);

    // Blocks stack from the content's top; the grid's block of 4 columns is centred.
    EXPECT_FLOAT_EQ(topOf(*first), 0.0f);
    EXPECT_FLOAT_EQ(topOf(*empty), -(first->size().y + 40));
    const float blockW = 4 * 200 + 3 * 20;
    View& l0 = *levels.child(0);
    View& l5 = *levels.child(5);
    EXPECT_FLOAT_EQ(l0.size().x, 200.0f);
    EXPECT_FLOAT_EQ(leftOf(l0), -blockW / 2);
    const float gridTop = levels.localRect().y + levels.size().y;  // in its own units
    EXPECT_FLOAT_EQ(topOf(l0), gridTop);
    EXPECT_FLOAT_EQ(leftOf(l5), -blockW / 2 + 220);
    EXPECT_FLOAT_EQ(topOf(l5), gridTop - 175);
    const float chapterTop = first->localRect().y + first->size().y;
    EXPECT_FLOAT_EQ(topOf(*first->findChild("Title")), chapterTop - 10);
    EXPECT_FLOAT_EQ(topOf(levels), chapterTop - 10 - titleH - 30);
}

TEST_F(LayoutTest, InactiveChildrenTakeNoPlace) {
    View& list = box("List", {540, 960}, {400, 10}, false);
    auto& stack = list.addComponent<VerticalLayout>();
    stack.setResizeToFit(true);
    stack.setSpacing(10);
    for (const char* n : {"a", "b", "c"}) list.createChild(n).setSize({100, 50});
    list.findChild("b")->setActive(false);
    rebuildLayout(list);
    EXPECT_FLOAT_EQ(list.size().y, 110.0f);
    EXPECT_FLOAT_EQ(topOf(*list.findChild("c")), topOf(*list.findChild("a")) - 60);
}

TEST_F(LayoutTest, GridFillsTheWidthWhenNoColumnCountIsGiven) {
    View& grid = box("Grid", {540, 960}, {500, 10}, false);
    auto& g = grid.addComponent<GridLayout>();
    g.setCellSize({100, 100});
    g.setSpacing({50, 0});
    EXPECT_EQ(g.columnCount(), 3);  // 3 take 400 units; 4 would need 550
    g.setColumns(2);
    EXPECT_EQ(g.columnCount(), 2);
}

struct FixedMeasurer : TextMeasurer {
    Vec2 measure(const Text&, float maxWidth) const override {
        lastMaxWidth = maxWidth;
        return {123, 45};
    }
    mutable float lastMaxWidth = -1;
};

TEST_F(LayoutTest, TextFittersMeasureThroughTheirRuntimesMeasurer) {
    View& label = box("Label", {540, 960}, {300, 10}, false);
    auto& text = label.addComponent<Text>("<sprite=0>12");
    text.setFontSize(100);
    const EstimatingTextMeasurer estimate;
    // None given: the estimate.
    EXPECT_NE(dynamic_cast<const EstimatingTextMeasurer*>(&textMeasurerOf(rt)), nullptr);
    const Vec2 est = estimate.measure(text, 0);
    EXPECT_FLOAT_EQ(est.x, 100 * (1.12f + 2 * 0.55f));  // the icon and its gap, digits narrower
    EXPECT_FLOAT_EQ(est.y, 120.0f);
    text.setText("ab\ncd\u00e9");  // a line break and a two-byte letter
    EXPECT_FLOAT_EQ(estimate.measure(text, 0).x, 100 * 3 * 0.55f);
    EXPECT_FLOAT_EQ(estimate.measure(text, 0).y, 240.0f);
    EXPECT_FLOAT_EQ(estimate.measure(text, 120).y, 360.0f);  // two letters a line

    // A second runtime in the same process keeps its own measurer: none, so it estimates.
    Services otherServices;
    Runtime other(otherServices);
    View& otherLabel = other.createCanvas("Canvas").createChild("Label");
    otherLabel.setSize({300, 10});
    Text& otherText = otherLabel.addComponent<Text>("ab\ncd\u00e9");
    otherText.setFontSize(100);
    otherText.setWrap(true);

    FixedMeasurer fixed;
    services.textMeasurer = &fixed;
    text.setWrap(true);
    label.addComponent<SizeFitter>();  // height only: wraps at the current width
    EXPECT_EQ(label.size(), Vec2(300, 45));
    EXPECT_FLOAT_EQ(fixed.lastMaxWidth, 300.0f);

    otherLabel.addComponent<SizeFitter>();
    EXPECT_EQ(otherLabel.size(), Vec2(300, estimate.measure(otherText, 300).y));
    EXPECT_NE(&textMeasurerOf(other), &fixed);
}

// ---- scroll view

class ScrollTest : public LayoutTest {
  protected:
    ScrollTest() {
        View& viewport = box("Viewport", {540, 960}, {800, 800});  // canvas y 560..1360
        scroll = &viewport.addComponent<ScrollView>();
        content = &viewport.createChild("Content");
        content->setPivot({0.5f, 1.0f});
        content->setSize({800, 2000});
        content->setLocalPosition({0, 400, 0});
        item = &box(*content, "Item", {540, 660}, {400, 100});
        button = &item->addComponent<Button>();
        clicked = button->onClick.subscribe([this] { ++clicks; });
        rt.step(1.0f / 60);
    }
    void drag(float fromY, float toY, int steps) {
        down({540, fromY});
        for (int i = 1; i <= steps; ++i) move({540, fromY + (toY - fromY) * i / steps});
        up({540, toY});
    }
    ScrollView* scroll;
    View* content;
    View* item;
    Button* button;
    Connection clicked;
    int clicks = 0;
};

TEST_F(ScrollTest, DraggingMovesTheContentWithTheFingerWithinBounds) {
    EXPECT_FLOAT_EQ(scroll->maxScrollOffset(), 1200.0f);
    scroll->setInertia(false);
    drag(1200, 900, 6);  // finger up 300 px: content up 300
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 300.0f);
    drag(700, 1300, 6);  // down past the top: stops there
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);
    drag(1300, 600, 2);
    drag(1300, 600, 2);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 1200.0f);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 1.0f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollTest, ADragStartedOnAButtonScrollsAndATapClicks) {
    scroll->setInertia(false);
    drag(660, 600, 3);  // starts on the item
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 60.0f);
    down({540, 600});  // the item followed the content
    up({540, 600});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, AThrowCoastsSlowsDownAndStopsUpdating) {
    drag(1300, 700, 10);  // 60 px a frame
    const float released = scroll->scrollOffset();
    EXPECT_GT(scroll->velocity(), 1000.0f);
    float last = released, lastStep = 1e9f;
    for (int i = 0; i < 30; ++i) {
        rt.step(1.0f / 60);
        const float stepBy = scroll->scrollOffset() - last;
        EXPECT_GE(stepBy, 0.0f);
        EXPECT_LE(stepBy, lastStep + 1e-3f);  // never speeds up
        last = scroll->scrollOffset();
        lastStep = stepBy;
    }
    EXPECT_GT(last, released);
    for (int i = 0; i < 600 && scroll->velocity() != 0; ++i) rt.step(1.0f / 60);
    EXPECT_EQ(scroll->velocity(), 0.0f);
    EXPECT_LE(scroll->scrollOffset(), scroll->maxScrollOffset());
    rt.step(1.0f / 60);
    rt.clearRedraw();
    rt.step(1.0f / 60);
    EXPECT_FALSE(rt.needsRedraw());  // a resting list costs no frames
}

// The same finger movement, thrown at different frame rates and with the pointer's events out
// of step with the frames, rests at the same place: the glide is a function of time alone.
TEST_F(ScrollTest, AThrowGlidesTheSameDistanceAtAnyFrameRate) {
    content->setSize({800, 6000});
    const struct {
        const char* name;
        std::vector<float> frames;  // frame lengths, repeated
        int eventsEvery;            // a pointer move every n-th frame
    } slicings[] = {
        {"60 fps", {1.0f / 60}, 1},
        {"30 fps", {1.0f / 30}, 1},
        {"120 fps", {1.0f / 120}, 1},
        {"uneven frames", {1.0f / 40, 1.0f / 120}, 1},
        {"120 fps, moves at 60 Hz", {1.0f / 120}, 2},
    };
    constexpr double kSpeed = 1500, kFor = 0.2;  // px a second, finger up, then let go
    std::vector<float> rests;
    for (const auto& s : slicings) {
        SCOPED_TRACE(s.name);
        scroll->setScrollOffset(0);
        rt.step(1.0f / 60);
        std::size_t i = 0;
        const auto step = [&] { rt.step(s.frames[i++ % s.frames.size()]); };
        const double t0 = rt.time();
        rt.input().pointerDown(0, {540, 1300});
        step();
        for (int n = 1;; ++n) {
            const double t = std::min(kFor, rt.time() - t0);
            const bool last = t >= kFor - 1e-6;
            if (n % s.eventsEvery == 0 || last)
                rt.input().pointerMove(0, {540, static_cast<float>(1300 - kSpeed * t)});
            step();
            if (last) break;
        }
        rt.input().pointerUp(0, {540, static_cast<float>(1300 - kSpeed * kFor)});
        step();
        // The finger's speed, less the release frame's own coasting.
        EXPECT_NEAR(scroll->velocity(), kSpeed, 0.1 * kSpeed);
        for (int k = 0; k < 5000 && scroll->velocity() != 0; ++k) step();
        rests.push_back(scroll->scrollOffset());
    }
    // 300 px under the finger, then about speed / -ln(rate) of glide.
    EXPECT_NEAR(rests[0], 300 + kSpeed / -std::log(scroll->decelerationRate()), 10.0f);
    for (std::size_t k = 1; k < rests.size(); ++k) {
        SCOPED_TRACE(slicings[k].name);
        EXPECT_NEAR(rests[k], rests[0], 2.0f);
    }
}

TEST_F(ScrollTest, APressStopsACoastingList) {
    drag(1300, 1000, 5);
    rt.step(1.0f / 60);
    ASSERT_NE(scroll->velocity(), 0.0f);
    down({540, 1000});
    const float held = scroll->scrollOffset();
    rt.step(1.0f / 60);
    EXPECT_EQ(scroll->velocity(), 0.0f);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), held);
    up({540, 1000});
}

TEST_F(ScrollTest, ContentOutsideTheViewportIsNotHit) {
    scroll->setScrollOffset(200);  // the item now sits above the viewport's top (y 560)
    down({540, 460});
    up({540, 460});
    EXPECT_EQ(clicks, 0);
    scroll->setScrollOffset(0);
    down({540, 660});
    up({540, 660});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace lp
