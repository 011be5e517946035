// Pixel tests of the painter and text on the software renderer, headless.

#include <cmath>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/sdl/sdl_fixture.h"

namespace lp {
namespace {

using test::Canvas;
using test::near;

const Color kClear{0.05f, 0.05f, 0.10f};
const Color kBackground{0.15f, 0.20f, 0.35f};
const Color kTile{0.95f, 0.80f, 0.30f};
const Color kRed{1, 0, 0};

// A small game-like scene: background, a row of tiles, a word, a tinted SVG badge.
struct Scene {
    static constexpr Rect tiles[3] = {
        {140, 300, 240, 240}, {420, 300, 240, 240}, {700, 300, 240, 240}};
    static constexpr Rect label{90, 700, 900, 200};
    static constexpr Rect badge{440, 1100, 200, 200};
};

class SceneAtSize : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SceneAtSize, ShapesTextAndTintLandWhereDrawn) {
    const auto [w, h] = GetParam();
    Canvas canvas(w, h);
    ASSERT_TRUE(canvas.window);
    FontLibrary fonts;
    ASSERT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
    TextRenderer text(canvas.window->renderer(), fonts);
    auto badge = canvas.images->load(test::whiteSquareSvg());
    ASSERT_TRUE(badge.ok()) << badge.error();

    Painter& p = *canvas.painter;
    canvas.window->beginFrame(kClear);
    p.fillRect({0, 0, kCanvasWidth, kCanvasHeight}, kBackground);
    for (const Rect& r : Scene::tiles) p.fillRoundedRect(r, 30, kTile);
    TextStyle style;
    style.font = "display";
    style.size = 150;
    text.draw(p, "WORD", Scene::label, style);
    p.drawSprite(*badge, Scene::badge, kRed);
    const std::string shot =
        test::fixtureDir() + "/scene_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(canvas.window->saveScreenshot(shot).ok());

    const PixelBuffer px = canvas.pixels();
    for (const Rect& r : Scene::tiles) EXPECT_TRUE(near(canvas.at(px, r.center()), kTile));
    // Between tiles, and the rounded corner of a tile, show the background.
    EXPECT_TRUE(near(canvas.at(px, {400, 420}), kBackground));
    EXPECT_TRUE(near(canvas.at(px, {143, 303}), kBackground));
    EXPECT_TRUE(near(canvas.at(px, Scene::badge.center()), kRed));

    // White text in the label box, none outside it.
    int bright = 0, strayBright = 0;
    for (float y = 600; y < 1000; y += 4) {
        for (float x = 40; x < 1040; x += 4) {
            const Color c = canvas.at(px, {x, y});
            const bool white = c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
            if (!white) continue;
            if (Scene::label.contains({x, y}))
                ++bright;
            else
                ++strayBright;
        }
    }
    EXPECT_GT(bright, 50);
    EXPECT_EQ(strayBright, 0);

    // The bars of a letterboxed output keep the clear colour.
    const Rect v = canvas.window->letterbox().viewport();
    if (v.x >= 2) {
        EXPECT_TRUE(near(px.at(static_cast<int>(v.x / 2), h / 2), kClear));
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, SceneAtSize,
                         ::testing::Values(std::pair{540, 960}, std::pair{1000, 1000}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

TEST(Painter, CircleEdgeIsFeatheredAndOutsideIsUntouched) {
    Canvas canvas(1080, 1920);  // one pixel per canvas unit
    canvas.window->beginFrame({0, 0, 0});
    canvas.painter->fillCircle({540, 960}, 100.3f, {1, 1, 1});
    const PixelBuffer px = canvas.pixels();
    EXPECT_TRUE(near(px.at(540, 960), {1, 1, 1}));
    EXPECT_TRUE(near(px.at(540 + 98, 960), {1, 1, 1}));
    EXPECT_TRUE(near(px.at(540 + 102, 960), {0, 0, 0}));
    // Along a diagonal the rim crosses pixels part-way: some grey must show.
    int partial = 0;
    for (int d = 60; d < 80; ++d) {
        const float v = px.at(540 + d, 960 + d).r;
        if (v > 0.1f && v < 0.9f) ++partial;
    }
    EXPECT_GE(partial, 1);
}

TEST(Painter, FilledShapesHaveNoSeams) {
    // The software rasteriser leaves hairline gaps between sliver triangles; every pixel
    // well inside a shape must carry its colour.
    Canvas canvas(1080, 1920);
    canvas.window->beginFrame({0, 0, 0});
    canvas.painter->fillRoundedRect({100, 100, 180, 180}, 24, {1, 1, 1});
    canvas.painter->fillCircle({700, 600}, 300, {1, 1, 1});
    const PixelBuffer px = canvas.pixels();
    int holes = 0;
    for (int y = 103; y < 277; ++y)
        for (int x = 127; x < 253; ++x) holes += px.at(x, y).r < 0.95f;
    for (int y = 400; y < 800; ++y)
        for (int x = 500; x < 900; ++x) holes += px.at(x, y).r < 0.95f;
    EXPECT_EQ(holes, 0);
}

TEST(Painter, RadialFillStartsAtTopAndRunsClockwise) {
    struct Case {
        float fraction;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    const Case cases[] = {
        {0.0f, false, false, false, false}, {0.25f, true, false, false, false},
        {0.5f, true, true, false, false},   {0.8f, true, true, true, false},
        {1.0f, true, true, true, true},
    };
    for (const Case& c : cases) {
        Canvas canvas(1080, 1920);
        canvas.window->beginFrame({0, 0, 0});
        canvas.painter->radialFill({540, 960}, 200, 100, c.fraction, {0, 1, 0});
        const PixelBuffer px = canvas.pixels();
        auto lit = [&](float dx, float dy) { return px.at(540 + dx, 960 + dy).g > 0.5f; };
        EXPECT_EQ(lit(100, -100), c.topRight) << c.fraction;
        EXPECT_EQ(lit(100, 100), c.bottomRight) << c.fraction;
        EXPECT_EQ(lit(-100, 100), c.bottomLeft) << c.fraction;
        EXPECT_EQ(lit(-100, -100), c.topLeft) << c.fraction;
        EXPECT_FALSE(lit(0, 0)) << "the hole of the ring stays empty";
    }
}

TEST(Painter, TransformRotatesScalesAndForeshortens) {
    Canvas canvas(1080, 1920);
    Painter& p = *canvas.painter;
    canvas.window->beginFrame({0, 0, 0});
    // A 400 x 40 bar around the origin, turned 90 degrees: now tall and thin.
    p.setTransform(Affine2::trs({300, 600}, {0, 0, 90}, {1, 1}));
    p.fillRect({-200, -20, 400, 40}, {1, 0, 0});
    // A 200 x 200 square turned 60 degrees about x: half as tall.
    p.setTransform(Affine2::trs({800, 600}, {60, 0, 0}, {1, 1}));
    p.fillRect({-100, -100, 200, 200}, {0, 0, 1});
    // Opacity halves a white square over black.
    p.setTransform(Affine2::translation({540, 1400}));
    p.setOpacity(0.5f);
    p.fillRect({-50, -50, 100, 100}, {1, 1, 1});
    const PixelBuffer px = canvas.pixels();
    EXPECT_GT(px.at(300, 600 - 180).r, 0.9f);
    EXPECT_LT(px.at(300 + 100, 600).r, 0.1f);
    EXPECT_GT(px.at(800, 600 + 45).b, 0.9f);
    EXPECT_LT(px.at(800, 600 + 55).b, 0.1f);
    EXPECT_GT(px.at(800 + 95, 600).b, 0.9f);
    EXPECT_NEAR(px.at(540, 1400).r, 0.5f, 0.02f);
}

TEST(Painter, PolylineHasRoundCapsAndBlendsItsColours) {
    Canvas canvas(1080, 1920);
    canvas.window->beginFrame({0, 0, 0});
    const LinePoint line[] = {
        {{200, 500}, {1, 0, 0}}, {{800, 500}, {0, 0, 1}}, {{800, 1100}, {0, 0, 1}}};
    canvas.painter->polyline(line, 60);
    const PixelBuffer px = canvas.pixels();
    const Color start = px.at(210, 500), middle = px.at(500, 500), corner = px.at(820, 480);
    EXPECT_GT(start.r, 0.9f);
    EXPECT_GT(middle.r, 0.3f);
    EXPECT_GT(middle.b, 0.3f);
    EXPECT_GT(corner.b, 0.9f) << "the join is round and filled";
    EXPECT_GT(px.at(200 - 25, 500).r, 0.9f) << "the cap reaches past the first point";
    EXPECT_LT(px.at(200 - 40, 500).r, 0.1f);
    EXPECT_LT(px.at(500, 540).r + px.at(500, 540).b, 0.1f) << "the line is 60 wide, not more";
}

TEST(Painter, ParticlesDrawInOneBatch) {
    Canvas canvas(540, 960);
    canvas.window->beginFrame({0, 0, 0});
    std::vector<Particle> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back({{50.0f + (i % 50) * 20.0f, 100.0f + (i / 50) * 20.0f}, 12, 0, {1, 1, 0}});
    canvas.painter->drawParticles(many);
    const PixelBuffer px = canvas.pixels();
    const Color c = canvas.at(px, {50 + 20 * 10, 100 + 20 * 10});
    EXPECT_GT(c.r, 0.8f);
    EXPECT_LT(canvas.at(px, {60, 110}).r, 0.1f) << "particles are small discs, with gaps";
}

TEST(Sprites, SvgIsRasterisedPerSizeBucket) {
    Canvas canvas(1080, 1920);
    auto sprite = canvas.images->load(test::whiteSquareSvg());
    ASSERT_TRUE(sprite.ok());
    EXPECT_EQ(canvas.images->load(test::whiteSquareSvg())->index, sprite->index);
    EXPECT_EQ(canvas.images->naturalSize(*sprite), Vec2(64, 64));
    const int before = canvas.images->rasterCount();
    canvas.painter->drawSprite(*sprite, {0, 0, 100, 100});
    canvas.painter->drawSprite(*sprite, {0, 0, 100, 100});
    canvas.painter->drawSprite(*sprite, {0, 0, 102, 101});  // same bucket
    EXPECT_EQ(canvas.images->rasterCount(), before + 1);
    canvas.painter->drawSprite(*sprite, {0, 0, 300, 300});
    EXPECT_EQ(canvas.images->rasterCount(), before + 2);
    // Buckets never round down: a sprite is never drawn from a smaller raster.
    for (float size : {8.0f, 9.5f, 33.0f, 250.0f, 1999.0f}) EXPECT_GE(sizeBucket(size), size);
}

// A pop-in from nothing to its size rasterises the sprite at its size at rest and at a few
// power-of-two fractions of it, not at every size step it passes; at rest it is as before.
// The natural size is read from the root's numbers where it can be, without rasterising:
// it must be the size the rasteriser itself gives the document, however the root states it.
TEST(Sprites, NaturalSizeIsTheDocumentSizeForEveryWayOfStatingIt) {
    Canvas canvas(64, 64);
    const std::string body = "><rect width='10' height='10' fill='#fff'/></svg>";
    const char* roots[] = {
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32' viewBox='0 0 64 32'",
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 32' width=\"48\" height=\"24\"",
        "<svg xmlns='http://www.w3.org/2000/svg' width='40px' height='30px'",
        "<svg xmlns='http://www.w3.org/2000/svg' width='10.5' height='7.25'",
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'",
        "<svg xmlns='http://www.w3.org/2000/svg' width='2cm' height='1cm'",
        "<svg xmlns='http://www.w3.org/2000/svg' width='100%' height='50%' viewBox='0 0 30 60'",
    };
    int n = 0;
    for (const char* root : roots) {
        SCOPED_TRACE(root);
        const std::string path =
            test::writeFixture("natural-" + std::to_string(n++) + ".svg", root + body);
        auto raster = loadImageSurface(path, 0, 0);
        ASSERT_TRUE(raster.ok()) << raster.error();
        const Vec2 expected{static_cast<float>((*raster)->w), static_cast<float>((*raster)->h)};
        SDL_FreeSurface(*raster);
        auto sprite = canvas.images->load(path);
        ASSERT_TRUE(sprite.ok()) << sprite.error();
        EXPECT_EQ(canvas.images->naturalSize(*sprite), expected);
    }
}

TEST(Sprites, APopInRasterisesAFewSizes) {
    Canvas canvas(1080, 1920);
    auto sprite = canvas.images->load(test::whiteSquareSvg());
    ASSERT_TRUE(sprite.ok());
    const int before = canvas.images->rasterCount();
    for (int frame = 1; frame <= 60; ++frame) {
        const float s = frame / 60.0f;
        canvas.painter->setTransform(Affine2::trs({540, 960}, {0, 0, 0}, {s, s}));
        canvas.painter->drawSprite(*sprite, {-250, -250, 500, 500});
    }
    // 1/64 .. 1/2 of the size at rest, and the size at rest itself.
    EXPECT_LE(canvas.images->rasterCount(), before + 7);
    const int popped = canvas.images->rasterCount();
    canvas.painter->setTransform(Affine2::identity());
    canvas.painter->drawSprite(*sprite, {290, 710, 500, 500});
    EXPECT_EQ(canvas.images->rasterCount(), popped)
        << "the raster at rest is the one drawn at rest";
}

// A raster knows the part of it that is not clear: a band across the middle of an otherwise
// clear sprite (as the menu's wave), all of an opaque square.
TEST(Sprites, ARasterKnowsThePartThatShows) {
    Canvas canvas(1080, 1920);
    auto band = canvas.images->load(test::writeFixture(
        "band.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
        "<rect x='8' y='32' width='48' height='16' fill='#ffffff' fill-opacity='0.4'/></svg>"));
    auto square = canvas.images->load(test::whiteSquareSvg());
    ASSERT_TRUE(band.ok() && square.ok());
    const Rect part = canvas.images->shownPart(canvas.images->texture(*band, 256, 256));
    EXPECT_NEAR(part.x, 8.0f / 64, 0.01f);
    EXPECT_NEAR(part.y, 32.0f / 64, 0.01f);
    EXPECT_NEAR(part.width, 48.0f / 64, 0.01f);
    EXPECT_NEAR(part.height, 16.0f / 64, 0.01f);
    const Rect all = canvas.images->shownPart(canvas.images->texture(*square, 256, 256));
    EXPECT_EQ(all.width * all.height, 1.0f);
}

TEST(Screenshot, PngMatchesTheOutput) {
    Canvas canvas(100, 200);
    canvas.window->beginFrame({0, 1, 0});
    const std::string path = test::fixtureDir() + "/green.png";
    ASSERT_TRUE(canvas.window->saveScreenshot(path).ok());
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 100);
    EXPECT_EQ(back->h, 200);
    SDL_FreeSurface(back);
    const Status bad = canvas.window->saveScreenshot("/nonexistent-dir/shot.png");
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("/nonexistent-dir/shot.png"), std::string::npos) << bad.error();
}

}  // namespace
}  // namespace lp
