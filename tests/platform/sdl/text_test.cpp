// Text layout, the render cache and the inline coin icon.

#include "platform/sdl/sdl_fixture.h"

namespace lp {
namespace {

using test::Canvas;

class Text : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.window);
        ASSERT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
    }
    Canvas canvas{540, 960};
    FontLibrary fonts;
    TextRenderer text{canvas.window ? canvas.window->renderer() : nullptr, fonts};
};

TEST_F(Text, UnchangedTextIsRenderedOnce) {
    TextStyle style;
    const Rect box{0, 0, 1080, 200};
    text.draw(*canvas.painter, "Level 12", box, style);
    text.draw(*canvas.painter, "Level 12", box, style);
    EXPECT_EQ(text.renderCount(), 1);
    // Moving the box or fading it reuses the same pixels too.
    canvas.painter->setOpacity(0.3f);
    text.draw(*canvas.painter, "Level 12", {50, 300, 1080, 200}, style);
    EXPECT_EQ(text.renderCount(), 1);
    // Anything that changes the pixels renders anew.
    TextStyle red = style;
    red.color = {1, 0, 0};
    text.draw(*canvas.painter, "Level 12", box, red);
    text.draw(*canvas.painter, "Level 13", box, style);
    TextStyle bigger = style;
    bigger.size = 60;
    text.draw(*canvas.painter, "Level 12", box, bigger);
    EXPECT_EQ(text.renderCount(), 4);
    // Measuring never renders.
    text.measure("Level 12", style);
    EXPECT_EQ(text.renderCount(), 4);
}

TEST_F(Text, ScaleAnimationRendersAFewSizesNotEveryFrame) {
    TextStyle style;
    style.size = 100;
    for (int frame = 1; frame <= 60; ++frame) {
        const float s = frame / 60.0f;
        canvas.painter->setTransform(Affine2::trs({540, 960}, {0, 0, 0}, {s, s}));
        text.draw(*canvas.painter, "Great!", {-500, -100, 1000, 200}, style);
    }
    EXPECT_LT(text.renderCount(), 30);
}

// A face keeps a few sizes open and moves the least used one to a new size: a moved font
// must measure and draw exactly as one opened at that size.
TEST_F(Text, ManySizesShareAFewOpenFontsAndLookTheSame) {
    const std::string line = "AVATAR Wave 12, Tokyo";
    auto frame = [&](TextRenderer& r, float size) {
        canvas.painter->fillRect({0, 0, 1080, 1920}, {0, 0, 0, 1});
        TextStyle style;
        style.font = "display";
        style.size = size;
        r.draw(*canvas.painter, line, {0, 0, 1080, 400}, style);
        canvas.painter->submit();
        return canvas.pixels().rgba;
    };
    const float sizes[] = {40, 23, 71, 55, 31, 88, 47, 64, 19, 36};
    std::vector<Vec2> measured;
    std::vector<std::vector<std::uint8_t>> drawn;
    TextStyle style;
    for (float size : sizes) {
        FontLibrary fresh;  // every size opened anew
        ASSERT_TRUE(fresh.addDefaultFaces(test::fontsDir()).ok());
        TextRenderer r(canvas.window->renderer(), fresh);
        style.size = size;
        measured.push_back(r.measure(line, style));
        drawn.push_back(frame(r, size));
    }
    ASSERT_FALSE(drawn[0] == drawn[1]) << "the text shows";
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            style.size = sizes[i];
            EXPECT_EQ(text.measure(line, style), measured[i]) << sizes[i];
            text.clearCache();
            EXPECT_TRUE(frame(text, sizes[i]) == drawn[i]) << "size " << sizes[i];
        }
    }
    EXPECT_GT(fonts.resizes(), 0);
    EXPECT_LE(fonts.openFonts(), 2 * (FontLibrary::kOpenSizes + 1)) << "two faces used";
}

TEST_F(Text, MeasureWrapsAtWordsAndBreaksAtNewlines) {
    TextStyle style;
    style.size = 50;
    const Vec2 one = text.measure("alpha", style);
    EXPECT_GT(one.x, 50);
    EXPECT_GT(one.y, 50 * 0.9f);
    const Vec2 wide = text.measure("alpha beta gamma", style);
    const Vec2 wrapped = text.measure("alpha beta gamma", style, one.x * 1.5f);
    const Vec2 broken = text.measure("alpha\nbeta\ngamma", style);
    EXPECT_NEAR(wide.y, one.y, 0.5f);
    EXPECT_LE(wrapped.x, one.x * 1.5f);
    EXPECT_GT(wrapped.y, one.y * 2.5f) << "three lines";
    EXPECT_NEAR(broken.y, wrapped.y, 0.5f);
    // A single word wider than the box stays whole on its line.
    EXPECT_NEAR(text.measure("alpha", style, 10).x, one.x, 0.5f);
    // No wrapping asked: one line however narrow the width.
    TextStyle oneLine = style;
    oneLine.wrap = false;
    EXPECT_NEAR(text.measure("alpha beta gamma", oneLine, 10).y, one.y, 0.5f);
    EXPECT_EQ(text.measure("", style), Vec2(0, 0));
    // Layout is in canvas units: the same at any output size.
    Canvas big(2160, 3840);
    TextRenderer bigText(big.window->renderer(), fonts);
    EXPECT_EQ(bigText.measure("alpha beta gamma", style, one.x * 1.5f), wrapped);
}

TEST_F(Text, CoinTagDrawsAnIconTheSizeOfTheLine) {
    TextStyle style;
    style.size = 80;
    const Vec2 plain = text.measure("120", style);
    const Vec2 coin = text.measure("<sprite=0>120", style);
    // The icon is a line high, and a small gap keeps the number from touching it.
    EXPECT_GE(coin.x - plain.x, plain.y * 1.08f);
    EXPECT_LE(coin.x - plain.x, plain.y * 1.2f);
    EXPECT_NEAR(coin.y, plain.y, 0.5f);

    canvas.window->beginFrame({0, 0, 0});
    style.halign = HAlign::Left;
    text.draw(*canvas.painter, "<sprite=0>120", {100, 100, 800, 200}, style);
    const PixelBuffer px = canvas.pixels();
    // The fallback coin is gold, centred vertically on the line, at the left of the box.
    const Color c = canvas.at(px, {100 + plain.y * 0.5f, 200});
    EXPECT_GT(c.r, 0.8f);
    EXPECT_GT(c.g, 0.5f);
    EXPECT_LT(c.b, 0.4f);
    // Just right of the icon, before the digits: nothing drawn.
    EXPECT_LT(canvas.at(px, {100 + plain.y * 1.04f, 200}).r, 0.1f);
}

TEST_F(Text, AlignmentPlacesTheBlockInsideTheBox) {
    struct Case {
        HAlign h;
        VAlign v;
        Vec2 inkNear;  // canvas point expected to have ink nearby
    };
    const Case cases[] = {
        {HAlign::Left, VAlign::Top, {120, 130}},
        {HAlign::Center, VAlign::Middle, {540, 960}},
        {HAlign::Right, VAlign::Bottom, {960, 1790}},
    };
    for (const Case& c : cases) {
        canvas.window->beginFrame({0, 0, 0});
        TextStyle style;
        style.size = 100;
        style.halign = c.h;
        style.valign = c.v;
        text.draw(*canvas.painter, "HH", {100, 100, 880, 1720}, style);
        const PixelBuffer px = canvas.pixels();
        int ink = 0;
        for (float dy = -40; dy <= 40; dy += 4)
            for (float dx = -60; dx <= 60; dx += 4)
                ink += canvas.at(px, c.inkNear + Vec2{dx, dy}).r > 0.5f;
        EXPECT_GT(ink, 5) << static_cast<int>(c.h) << "/" << static_cast<int>(c.v);
    }
}

TEST_F(Text, UnknownFaceDrawsNothingAndMeasuresZero) {
    TextStyle style;
    style.font = "no-such-face";
    EXPECT_EQ(text.measure("abc", style), Vec2(0, 0));
    text.draw(*canvas.painter, "abc", {0, 0, 100, 100}, style);
    EXPECT_EQ(text.renderCount(), 0);
}

}  // namespace
}  // namespace lp
