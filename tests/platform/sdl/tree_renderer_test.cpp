// The tree renderer on the software renderer: a real view tree drawn through the painter,
// checked at a few canvas points at two output sizes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define LP_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LP_LEAK_CHECKED 1
#endif
#endif
#ifdef LP_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/camera.h"
#include "platform/drawing.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_fixture.h"
#include "platform/sdl/tree_renderer.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "scenes/game_content.h"
#include "scenes/menu_scene.h"

namespace lp {
namespace {

using test::Canvas;
using test::near;

const Color kBackground{0.10f, 0.15f, 0.30f};
const Color kTile{0.95f, 0.80f, 0.30f};
const Color kRed{1, 0, 0};
const Color kBlue{0, 0, 1};
const Color kGreen{0, 1, 0};

// Places v with its centre at canvas point (cx, cy) (top-left origin, y down).
void place(View& v, float cx, float cy, float w, float h) {
    v.setLocalPosition({cx - kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - cy, 0});
    v.setSize({w, h});
}

View& imageAt(View& parent, const std::string& name, glm::vec4 box, Color c) {
    View& v = parent.createChild(name);
    place(v, box.x, box.y, box.z, box.w);
    v.addComponent<Image>(c);
    return v;
}

struct TreeScene {
    HeadlessRuntime headless;
    Runtime& rt = headless.runtime();
    View& canvas = rt.createCanvas("Canvas");

    TreeScene() {
        imageAt(canvas, "background", {540, 960, 1080, 1920}, kBackground);
        // A rounded tile with a white word on it.
        View& tile = imageAt(canvas, "Tile", {300, 300, 360, 200}, kTile);
        tile.getComponent<Image>()->setShape(ImageShape::RoundedRectangle);
        tile.getComponent<Image>()->setCornerRadius(40);
        View& word = tile.createChild("Text");
        word.setSize({360, 200});
        auto& t = word.addComponent<Text>("WORD", Color{1, 1, 1});
        t.setFont("display");
        t.setFontSize(110);
        // A white SVG tinted red.
        imageAt(canvas, "Badge", {800, 300, 200, 200}, kRed)
            .getComponent<Image>()
            ->setSprite("white");
        // A red square under a half-transparent fader; and a hidden one.
        View& faded = imageAt(canvas, "Faded", {300, 700, 200, 200}, kRed);
        faded.addComponent<GroupFader>(0.5f);
        imageAt(canvas, "Hidden", {800, 700, 200, 200}, kRed).setActive(false);
        // A 60-degree tilt about x halves the height of this tile.
        View& tilted = imageAt(canvas, "Tilted", {300, 1100, 200, 400}, kGreen);
        tilted.setLocalEulerAngles({60, 0, 0});
        // A masked parent: the child reaches past its right edge.
        View& masked = imageAt(canvas, "Mask", {800, 1100, 200, 200}, kBlue);
        masked.addComponent<RectMask>();
        View& spill = masked.createChild("Spill");
        spill.setLocalPosition({150, 0, 0});
        spill.setSize({200, 100});
        spill.addComponent<Image>(kTile);
        // A thick line from red to blue across the bottom, in world units.
        View& line = canvas.createChild("Line");
        auto& poly = line.addComponent<PolylineRenderer>();
        poly.setPositions({canvasToWorld({140, 1500}), canvasToWorld({940, 1500})});
        poly.setWidth(0.6f);  // 60 canvas units
        poly.setColorGradient(ColorGradient({{kRed, 0}, {kBlue, 1}}, {}));
        // A quarter of a disc, from the top, clockwise.
        View& quarter = imageAt(canvas, "Quarter", {540, 1750, 240, 240}, kGreen);
        quarter.getComponent<Image>()->setShape(ImageShape::Circle);
        quarter.getComponent<Image>()->setFillAmount(0.25f);
        headless.frame();
    }
};

class TreeAtSize : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TreeAtSize, ViewsLandWhereTheTreePutsThem) {
    const auto [w, h] = GetParam();
    Canvas surface(w, h);
    ASSERT_TRUE(surface.window);
    FontLibrary fonts;
    ASSERT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
    TextRenderer text(surface.window->renderer(), fonts);
    test::whiteSquareSvg();
    TreeRenderer tree(*surface.painter, *surface.images, text, test::fixtureDir());

    TreeScene scene;
    surface.window->beginFrame({0, 0, 0});
    tree.render(scene.rt);
    ASSERT_TRUE(surface.window
                    ->saveScreenshot(test::fixtureDir() + "/tree_" + std::to_string(w) + "x" +
                                     std::to_string(h) + ".png")
                    .ok());
    const PixelBuffer px = surface.pixels();
    auto at = [&](float x, float y) { return surface.at(px, {x, y}); };

    EXPECT_TRUE(near(at(40, 40), kBackground));
    EXPECT_TRUE(near(at(140, 220), kTile));                   // inside the tile, off the word
    EXPECT_TRUE(near(at(124, 204), kBackground));             // its rounded corner
    EXPECT_TRUE(near(at(800, 300), kRed));                    // the tinted sprite
    EXPECT_TRUE(near(at(300, 700), {0.55f, 0.075f, 0.15f}));  // red at half over the background
    EXPECT_TRUE(near(at(800, 700), kBackground));             // inactive: not drawn
    EXPECT_TRUE(near(at(300, 1100 - 80), kGreen));            // within the halved height
    EXPECT_TRUE(near(at(300, 1100 - 150), kBackground));
    EXPECT_TRUE(near(at(880, 1100), kTile));        // the child inside the mask
    EXPECT_TRUE(near(at(960, 1100), kBackground));  // and clipped past its edge
    EXPECT_TRUE(near(at(180, 1500), kRed, 0.12f));  // the gradient runs along the line
    EXPECT_TRUE(near(at(900, 1500), kBlue, 0.12f));
    EXPECT_TRUE(near(at(540, 1500 + 45), kBackground));  // 60 units thick
    EXPECT_TRUE(near(at(540 + 60, 1750 - 60), kGreen));  // top-right quarter only
    EXPECT_TRUE(near(at(540 - 60, 1750 - 60), kBackground));
    EXPECT_TRUE(near(at(540 + 60, 1750 + 60), kBackground));

    // The word: white pixels inside the tile, none beside it.
    int white = 0;
    for (float y = 220; y < 380; y += 3)
        for (float x = 130; x < 470; x += 3) {
            const Color c = at(x, y);
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    EXPECT_GT(white, 40);
    EXPECT_GE(tree.drawnViews(), 10);
}

INSTANTIATE_TEST_SUITE_P(Outputs, TreeAtSize,
                         ::testing::Values(std::pair{540, 960}, std::pair{900, 1000}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// One tree drawn on a software surface: build views under `canvas`, then draw() and read.
struct TreeRig {
    explicit TreeRig(int w = 1080, int h = 1920, bool gl = false) : surface(w, h, gl) {}
    PixelBuffer draw() {
        headless.frame();
        surface.window->beginFrame({0, 0, 0});
        tree.render(headless.runtime());
        return surface.pixels();
    }
    Canvas surface;
    FontLibrary fonts;
    TextRenderer text{surface.window->renderer(), fonts};
    TreeRenderer tree{*surface.painter, *surface.images, text, test::fixtureDir()};
    HeadlessRuntime headless;
    View& canvas = headless.runtime().createCanvas("Canvas");
};

TEST(TreeRenderer, RotationAboutZTurnsTheRectangle) {
    TreeRig r;
    View& bar = imageAt(r.canvas, "Bar", {540, 960, 600, 60}, kGreen);
    bar.setLocalEulerAngles({0, 0, 90});  // now upright
    const PixelBuffer px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {540, 960 - 250}), kGreen));
    EXPECT_TRUE(near(r.surface.at(px, {540 + 250, 960}), {0, 0, 0}));
}

TEST(TreeRenderer, PreserveAspectDrawsASquareInAWideCell) {
    TreeRig r;
    auto& tile = *imageAt(r.canvas, "Tile", {540, 960, 600, 200}, kGreen).getComponent<Image>();
    tile.setShape(ImageShape::RoundedRectangle);
    tile.setCornerRadius(20);
    tile.setPreserveAspect(true);
    const PixelBuffer px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {540 + 80, 960}), kGreen));      // inside the 200 square
    EXPECT_TRUE(near(r.surface.at(px, {540 + 200, 960}), {0, 0, 0}));  // in the cell, not the tile
}

TEST(TreeRenderer, AViewAtScaleZeroLeavesNoDot) {
    TreeRig r;
    View& board = imageAt(r.canvas, "Board", {540, 960, 600, 600}, Color{1, 1, 1});
    board.getComponent<Image>()->setShape(ImageShape::RoundedRectangle);
    board.getComponent<Image>()->setCornerRadius(40);
    board.setLocalScale(Vec3(0.0f));  // a hidden popup's panel
    EXPECT_TRUE(near(r.surface.at(r.draw(), {540, 960}), {0, 0, 0}));
}

// A frame line between a view's plate and its label: the label still lands on the view.
TEST(TreeRenderer, ComponentsAfterALineKeepTheirViewsPlace) {
    TreeRig r(540, 960);
    ASSERT_TRUE(r.fonts.addDefaultFaces(test::fontsDir()).ok());
    View& plate = imageAt(r.canvas, "Plate", {540, 960, 400, 200}, kBlue);
    auto& frame = plate.addComponent<PolylineRenderer>();
    frame.setUseWorldSpace(false);
    frame.setPositions({{-200, -100, 0}, {200, -100, 0}});
    frame.setWidth(10);
    frame.setColorGradient(ColorGradient::solid(kGreen));
    auto& word = plate.addComponent<Text>("MMMM", Color{1, 1, 1});
    word.setFont("display");
    word.setFontSize(120);
    const PixelBuffer px = r.draw();
    int white = 0;
    for (float y = 900; y < 1020; y += 3)
        for (float x = 360; x < 720; x += 3) {
            const Color c = r.surface.at(px, {x, y});
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    EXPECT_GT(white, 40);
    EXPECT_TRUE(near(r.surface.at(px, {540, 960 + 100}), kGreen, 0.12f));  // the line
}

TEST(TreeRenderer, MissingSpriteFallsBackToTheShape) {
    TreeRig r(540, 960);
    EXPECT_FALSE(r.tree.sprite("no-such-image"));
    test::writeFixture("broken.svg", "<svg this is not");
    EXPECT_FALSE(r.tree.sprite("broken"));

    imageAt(r.canvas, "Ghost", {540, 960, 300, 300}, kRed)
        .getComponent<Image>()
        ->setSprite("no-such-image");
    EXPECT_TRUE(near(r.surface.at(r.draw(), {540, 960}), kRed));
}

TEST(TreeRenderer, NothingDrawsIntoTheLetterboxBars) {
    TreeRig r(1600, 900);  // wide: bars left and right of the canvas
    imageAt(r.canvas, "Wide", {540, 960, 4000, 600}, kGreen);
    const PixelBuffer px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {540, 960}), kGreen));
    EXPECT_TRUE(near(r.surface.at(px, {-200, 960}), {0, 0, 0}));  // left bar
    EXPECT_TRUE(near(r.surface.at(px, {1280, 960}), {0, 0, 0}));  // right bar
}

// Backgrounds and dimmers reach the window's edges on any window shape; a band that fills
// only across keeps its height; a child of a filling view keeps the canvas; and a filling
// view shrunk on one axis still spans the window on the other.
TEST(TreeRenderer, WindowFillReachesTheEdgesOfAnyWindow) {
    struct Case {
        int width, height;
        Vec2 outside;  // a canvas point in a bar
    };
    for (const Case& c : {Case{1600, 900, {-200, 960}}, Case{1600, 900, {1280, 960}},
                          Case{390, 844, {540, -100}}, Case{390, 844, {540, 2000}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TreeRig r(c.width, c.height);
        View& dim = imageAt(r.canvas, "Dim", {540, 960, 1080, 1920}, kGreen);
        dim.addComponent<WindowFill>();
        imageAt(dim, "Child", {540, 960, 4000, 4000}, kBlue).setLocalPosition({0, 0, 0});
        const PixelBuffer px = r.draw();
        EXPECT_TRUE(near(r.surface.at(px, c.outside), kGreen));
        EXPECT_TRUE(near(r.surface.at(px, {540, 960}), kBlue));  // the child, inside the canvas
    }
    TreeRig r(1600, 900);
    View& band = imageAt(r.canvas, "Band", {540, 500, 1080, 100}, kRed);
    band.addComponent<WindowFill>(true, false);
    band.setLocalScale({0.2f, 0.5f, 1.0f});
    const PixelBuffer px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {-200, 500}), kRed));
    EXPECT_TRUE(near(r.surface.at(px, {1280, 500}), kRed));
    EXPECT_TRUE(near(r.surface.at(px, {540, 560}), {0, 0, 0}));  // half its height
    EXPECT_TRUE(near(r.surface.at(px, {-200, 700}), {0, 0, 0}));
}

TEST(TreeRenderer, SkipsWhatLiesOutsideTheCanvasOrItsMaskButNotTextReachingIn) {
    TreeRig r(540, 960);
    // A masked list, most of whose rows lie below the mask.
    View& list = imageAt(r.canvas, "List", {540, 400, 800, 400}, kBlue);
    list.addComponent<RectMask>();
    for (int i = 0; i < 40; ++i) {
        View& row = list.createChild("Row");
        row.setLocalPosition({0, 150.0f - 100.0f * static_cast<float>(i), 0});
        row.setSize({700, 80});
        auto& img = row.addComponent<Image>(kTile);
        img.setShape(ImageShape::RoundedRectangle);
        img.setCornerRadius(20);
    }
    // A label whose box sits above the canvas but whose letters hang down into it.
    View& label = r.canvas.createChild("Label");
    place(label, 540, -30, 1000, 10);
    auto& text = label.addComponent<Text>("HANG", Color{1, 1, 1});
    text.setFontSize(200);
    text.setFont("display");
    ASSERT_TRUE(r.fonts.addDefaultFaces(test::fontsDir()).ok());
    const PixelBuffer px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {540, 400 - 150}), kTile));  // the first row shows
    EXPECT_TRUE(near(r.surface.at(px, {540, 700}), {0, 0, 0}));    // nothing spills below
    EXPECT_GE(r.tree.culledComponents(), 30);
    int white = 0;
    for (float x = 200; x < 880; x += 4)
        for (float y = 0; y < 60; y += 4) {
            const Color c = r.surface.at(px, {x, y});
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    EXPECT_GT(white, 10) << "the overhanging letters were culled";
}

TEST(TreeRenderer, AKeptShapeFollowsItsViewAndColour) {
    TreeRig r(540, 960);
    View& tile = imageAt(r.canvas, "Tile", {300, 300, 200, 200}, kGreen);
    auto& img = *tile.getComponent<Image>();
    img.setShape(ImageShape::RoundedRectangle);
    img.setCornerRadius(30);
    EXPECT_TRUE(near(r.surface.at(r.draw(), {300, 300}), kGreen));
    tile.setLocalPosition(tile.localPosition() + Vec3{400, -600, 0});  // to canvas (700, 900)
    PixelBuffer px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {700, 900}), kGreen));
    EXPECT_TRUE(near(r.surface.at(px, {300, 300}), {0, 0, 0}));
    img.setColor(kRed);
    px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {700, 900}), kRed));
    tile.setSize({400, 100});
    px = r.draw();
    EXPECT_TRUE(near(r.surface.at(px, {700 + 180, 900}), kRed));
    EXPECT_TRUE(near(r.surface.at(px, {700, 900 - 80}), {0, 0, 0}));
}

// A card with buttons, numbers and a frame, marked as a cached layer, inside a masked list.
struct LayerRig : TreeRig {
    View* card;
    View* first;
    Text* number;
    explicit LayerRig(bool gl = false) : TreeRig(540, 960, gl) {
        EXPECT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
        imageAt(canvas, "background", {540, 960, 1080, 1920}, kBackground);
        View& viewport = imageAt(canvas, "Viewport", {540, 1000, 1040, 1400}, {0, 0, 0, 0});
        viewport.addComponent<RectMask>();
        card = &viewport.createChild("Card");
        card->setSize({1000, 600});
        auto& back = card->addComponent<Image>(Color{0.16f, 0.24f, 0.33f});
        back.setShape(ImageShape::RoundedRectangle);
        back.setCornerRadius(40);
        card->addComponent<CachedLayer>();
        for (int i = 0; i < 5; ++i) {
            View& b = card->createChild("Button");
            b.setLocalPosition({-384.0f + 192.0f * static_cast<float>(i), 60, 0});
            b.setSize({170, 170});
            auto& img = b.addComponent<Image>(kTile);
            img.setShape(ImageShape::RoundedRectangle);
            img.setCornerRadius(36);
            View& t = b.createChild("Text");
            t.setSize({170, 170});
            auto& text = t.addComponent<Text>(std::to_string(i + 1), Color{0.1f, 0.1f, 0.1f});
            text.setFont("display");
            text.setFontSize(72);
            if (i > 0) continue;
            first = &b;
            number = &text;
            View& frame = b.createChild("Frame");
            frame.setSize({170, 170});
            auto& line = frame.addComponent<PolylineRenderer>();
            line.setUseWorldSpace(false);
            line.setPositions(
                {{-91, -91, 0}, {91, -91, 0}, {91, 91, 0}, {-91, 91, 0}, {-91, -91, 0}});
            line.setWidth(10);
            line.setColorGradient(ColorGradient::solid({1, 1, 1}));
        }
    }
    // The frame drawn by a renderer that has never seen the layer: a texture made afresh.
    PixelBuffer fresh() {
        TreeRenderer other{*surface.painter, *surface.images, text, test::fixtureDir()};
        for (int i = 0; i < 2; ++i) {  // seen once, then drawn into its texture
            surface.window->beginFrame({0, 0, 0});
            other.render(headless.runtime());
        }
        EXPECT_EQ(other.layersRedrawn(), 1);
        return surface.pixels();
    }
};

// Largest difference of any channel, in 1/255 steps.
int largestDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int most = a.rgba.size() == b.rgba.size() ? 0 : 255;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}));
    return most;
}

// The share of pixels whose colour differs by more than `by` in a channel.
double shareDifferent(const PixelBuffer& a, const PixelBuffer& b, int by) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}) > by) {
                ++differ;
                break;
            }
    return static_cast<double>(differ) / static_cast<double>(a.rgba.size() / 4);
}

// A cached layer composites from its texture as it would be drawn: while it moves (a scrolled
// list, by fractions of a pixel too) the texture is reused and looks as a new one would; any
// change inside it draws it again; a layer shrunk by its own scale shows its full-size texture.
TEST(TreeRenderer, ACachedLayerLooksAsDrawnAndRedrawsOnlyWhenItChanges) {
    LayerRig r;
    r.draw();  // a layer new to the renderer is drawn directly first, to see it keep its size
    EXPECT_EQ(r.tree.layersRedrawn(), 0);
    const PixelBuffer cached = r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    // Its texture holds the card (500 x 300 pixels and a soft rim), not the margin the layer
    // leaves for text reaching out of its views.
    const auto& items = r.tree.drawList().items;
    const auto layer = std::find_if(items.begin(), items.end(), [](const DrawItem& i) {
        return i.kind == DrawKind::BeginLayer;
    });
    ASSERT_NE(layer, items.end());
    EXPECT_GT(layer->pixelsWide * layer->pixelsHigh, 502 * 302);
    EXPECT_GE(r.tree.layerBytes(), 500u * 300u * 4u);
    EXPECT_LE(r.tree.layerBytes(), 502u * 302u * 4u);
    r.tree.setLayerCaching(false);
    const PixelBuffer direct = r.draw();
    r.tree.setLayerCaching(true);
    // Soft rims, whose alpha is divided out of the texture once, may round by a step or two.
    EXPECT_LE(largestDifference(cached, direct), 2);

    const struct {
        const char* change;
        std::function<void(LayerRig&)> apply;
        bool redraws;
    } cases[] = {
        {"nothing", [](LayerRig&) {}, false},
        {"moved by a scroll",
         [](LayerRig& l) {
             l.card->setLocalPosition({0, 237.5f, 0});
         },
         false},
        {"moved by a fraction of a pixel",
         [](LayerRig& l) {
             l.card->setLocalPosition({0, 238.3f, 0});
         },
         false},
        {"a text inside", [](LayerRig& l) { l.number->setText("9"); }, true},
        {"a colour inside", [](LayerRig& l) { l.first->getComponent<Image>()->setColor(kGreen); },
         true},
        {"a child moved (a tween)",
         [](LayerRig& l) {
             l.first->setLocalPosition({-384, 70, 0});
         },
         true},
        {"a child added",
         [](LayerRig& l) {
             View& v = l.card->createChild("New");
             v.setSize({50, 50});
             v.addComponent<Image>(kRed);
         },
         true},
        {"a child hidden", [](LayerRig& l) { l.first->setActive(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply(r);
        const PixelBuffer now = r.draw();
        EXPECT_EQ(r.tree.layersRedrawn(), c.redraws ? 1 : 0);
        EXPECT_EQ(r.tree.layersReused(), c.redraws ? 0 : 1);
        EXPECT_EQ(largestDifference(now, r.fresh()), 0);
    }

    // Growing with the list's wave: drawn once at full size into the texture it had, composited
    // smaller about the card's pivot all the way up, looking as drawn at that size; drawn
    // exactly again once there.
    const std::size_t textures = r.tree.layerTextures();
    for (float scale : {0.3f, 0.5f, 0.9f}) {
        SCOPED_TRACE(scale);
        r.card->setLocalScale(Vec3(scale));
        const PixelBuffer shrunk = r.draw();
        EXPECT_EQ(r.tree.layersRedrawn(), scale == 0.3f ? 1 : 0);
        EXPECT_EQ(r.tree.layersReused(), scale == 0.3f ? 0 : 1);
        EXPECT_EQ(r.tree.layerTextures(), textures);
        r.tree.setLayerCaching(false);
        const PixelBuffer drawn = r.draw();
        r.tree.setLayerCaching(true);
        EXPECT_LE(shareDifferent(shrunk, drawn, 48), 0.01);
    }
    r.card->setLocalScale(Vec3(1.0f));
    const PixelBuffer rested = r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    EXPECT_EQ(r.tree.layerTextures(), textures);
    EXPECT_EQ(largestDifference(rested, r.fresh()), 0);

    // Every texture can be dropped (a lost graphics context) and is made again.
    r.tree.dropTextures();
    EXPECT_EQ(r.tree.layerTextures(), 0u);
    r.draw();
    const PixelBuffer again = r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    EXPECT_EQ(largestDifference(again, r.fresh()), 0);
}

TEST(TreeRenderer, LayersAreReadBackOnlyWhereASoftwareRasteriserDraws) {
    const struct {
        const char* renderer;
        const char* gl;
        LayerPath path;
    } cases[] = {
        {"software", "", LayerPath::ReadBack},
        {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", LayerPath::ReadBack},
        {"opengl", "softpipe", LayerPath::ReadBack},
        {"opengl", "Software Rasterizer", LayerPath::ReadBack},
        {"opengl", "", LayerPath::ReadBack},  // not known: the path that is right everywhere
        {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", LayerPath::Premultiplied},
        {"opengles2", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)",
         LayerPath::Premultiplied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.renderer) + " / " + c.gl);
        EXPECT_EQ(layerPathFor(c.renderer, c.gl), c.path);
    }
    // The software renderer in the tests reads back.
    Canvas surface(64, 64);
    ASSERT_TRUE(surface.window);
    EXPECT_EQ(layerPathOf(surface.window->renderer()), LayerPath::ReadBack);
}

// Pixels of a and b that differ by more than `steps` in a channel.
int pixelsApart(const PixelBuffer& a, const PixelBuffer& b, int steps) {
    if (a.rgba.size() != b.rgba.size()) return a.width * a.height;
    int apart = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}) > steps) {
                ++apart;
                break;
            }
    return apart;
}

// Drawn straight into its texture and composited premultiplied (the path on a GPU), a layer
// looks as its items drawn directly and as the read-back path draws it, moved by a scroll too;
// a change inside it is drawn again. Run on Mesa's GL with that path forced, where the machine
// has EGL. A corner pixel or two of a line may differ: GL breaks a tie of an edge through a
// pixel's centre by where the target lies, and a layer's texture is another target.
// Mesa's GL driver keeps some allocations to the end, in a module it unloads (so no leak
// suppression can name it): the leak check looks away while a test holds a GL context.
struct DriverAllocationsUnchecked {
#ifdef LP_LEAK_CHECKED
    DriverAllocationsUnchecked() {
        __lsan_disable();
    }
    ~DriverAllocationsUnchecked() {
        __lsan_enable();
    }
#endif
};

TEST(TreeRenderer, APremultipliedLayerLooksAsItsItemsDrawnDirectly) {
    [[maybe_unused]] const DriverAllocationsUnchecked driver;
    LayerRig r(true);
    ASSERT_TRUE(r.surface.window);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(r.surface.window->renderer(), &info), 0);
    if (!std::string_view(info.name).starts_with("opengl"))
        GTEST_SKIP() << "no OpenGL renderer offscreen here (" << info.name << ")";
    r.tree.setLayerPath(LayerPath::Premultiplied);
    r.draw();
    const PixelBuffer cached = r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    EXPECT_EQ(r.tree.layerPath(), LayerPath::Premultiplied);
    r.tree.setLayerCaching(false);
    const PixelBuffer direct = r.draw();
    r.tree.setLayerCaching(true);
    EXPECT_LE(pixelsApart(cached, direct, 2), 4);

    // The same renderer reading the layer back (a fresh one: Mesa's is a software one).
    EXPECT_LE(pixelsApart(cached, r.fresh(), 2), 4);

    r.card->setLocalPosition({0, 237.5f, 0});  // scrolled: the same texture, moved
    const PixelBuffer moved = r.draw();
    EXPECT_EQ(r.tree.layersReused(), 1);
    EXPECT_LE(pixelsApart(moved, r.fresh(), 2), 4);
    r.number->setText("9");
    const PixelBuffer changed = r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    EXPECT_LE(pixelsApart(changed, r.fresh(), 2), 4);

    // Switching the path drops what the other one kept.
    r.tree.setLayerPath(LayerPath::ReadBack);
    EXPECT_EQ(r.tree.layerTextures(), 0u);
}

// A renderer that cannot blend premultiplied pixels (SDL's software one) told to: it reads
// the layer back instead, and the layer still looks as drawn.
TEST(TreeRenderer, APremultipliedPathWhereItCannotBlendFallsBackToReadingBack) {
    LayerRig r;
    r.tree.setLayerPath(LayerPath::Premultiplied);
    r.draw();
    const PixelBuffer cached = r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    EXPECT_EQ(r.tree.layerPath(), LayerPath::ReadBack);
    r.tree.setLayerCaching(false);
    EXPECT_LE(largestDifference(cached, r.draw()), 2);
}

// A still layer: a rounded bar with a name, its middle at y 107.5 px, over a background.
View& stillBar(TreeRig& r) {
    imageAt(r.canvas, "background", {540, 960, 1080, 1920}, kBackground);
    View& bar = imageAt(r.canvas, "Bar", {540, 215, 1000, 110}, kTile);
    bar.getComponent<Image>()->setShape(ImageShape::RoundedRectangle);
    bar.getComponent<Image>()->setCornerRadius(55);
    View& name = bar.createChild("Name");
    name.setSize({640, 100});
    name.addComponent<Text>("Morning", Color{1, 1, 1}).setFontSize(48);
    bar.addComponent<CachedLayer>(true);
    return bar;
}

// A still layer (a bar over a list) keeps its fraction of a pixel: it looks as the same views
// drawn without a layer, where a moving one would sit up to half a pixel off; moved by a
// fraction it is drawn again.
TEST(TreeRenderer, AStillLayerKeepsItsFractionOfAPixel) {
    TreeRig r(540, 960);
    EXPECT_TRUE(r.fonts.addDefaultFaces(test::fontsDir()).ok());
    View& bar = stillBar(r);
    r.draw();
    const PixelBuffer cached = r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    auto& layer = *bar.getComponent<CachedLayer>();
    layer.setEnabled(false);
    const PixelBuffer plain = r.draw();
    layer.setEnabled(true);
    EXPECT_LE(largestDifference(cached, plain), 2);  // only soft rims, divided by alpha once

    bar.setLocalPosition(bar.localPosition() + Vec3{0, 0.6f, 0});
    r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 1);
    r.draw();
    EXPECT_EQ(r.tree.layersReused(), 1);
}

// A still bar sliding in by a tween, a fraction of a pixel further each frame: its texture
// moves with it to the nearest whole pixel instead of being drawn again each frame; on the
// frame it comes to rest it is drawn once more, at its exact place, as a fresh one would be.
TEST(TreeRenderer, AStillLayerSlidingInIsDrawnAgainOnlyWhereItStops) {
    TreeRig r(540, 960);
    EXPECT_TRUE(r.fonts.addDefaultFaces(test::fontsDir()).ok());
    View& bar = stillBar(r);
    r.draw();
    r.draw();
    ASSERT_EQ(r.tree.layersRedrawn(), 1);
    // 37.3 canvas units down in 40 frames: under half an output pixel a frame.
    const Vec3 to = bar.localPosition() - Vec3{0, 37.3f, 0};
    r.headless.runtime().tweens().moveLocal(bar, to, 40.0f / 60.0f);
    int redrawn = 0, frames = 0;
    while (frames < 100) {
        r.draw();
        redrawn += r.tree.layersRedrawn();
        ++frames;
        if (!r.headless.runtime().moving()) break;
        // Mid-way it is where the tween puts it, to the nearest whole pixel.
        EXPECT_EQ(r.tree.layersReused(), 1);
        const PixelBuffer px = r.surface.pixels();
        const float top = 160 + (to.y + 37.3f - bar.localPosition().y);  // canvas units
        EXPECT_TRUE(near(r.surface.at(px, {120, top - 4}), kBackground)) << top;
        EXPECT_TRUE(near(r.surface.at(px, {120, top + 4}), kTile)) << top;
    }
    EXPECT_GT(frames, 30);
    EXPECT_EQ(redrawn, 1);  // where it came to rest
    const PixelBuffer rest = r.surface.pixels();
    TreeRenderer fresh{*r.surface.painter, *r.surface.images, r.text, test::fixtureDir()};
    for (int i = 0; i < 2; ++i) {
        r.surface.window->beginFrame({0, 0, 0});
        fresh.render(r.headless.runtime());
    }
    EXPECT_EQ(fresh.layersRedrawn(), 1);
    EXPECT_EQ(largestDifference(rest, r.surface.pixels()), 0);
    r.draw();
    EXPECT_EQ(r.tree.layersRedrawn(), 0);
}

// A long list of cached cards scrolled through: the textures of those on the screen stay,
// of the rest only a window's worth (the latest), so memory does not grow with the list; one
// scrolled back at once composites from its kept texture.
TEST(TreeRenderer, CachedLayersOffTheScreenKeepAtMostAWindowOfPixels) {
    TreeRig r(540, 960);
    std::vector<View*> cards;
    for (int i = 0; i < 12; ++i) {
        View& card = imageAt(r.canvas, "Card", {540, 300 + 700 * i, 1000, 600}, kTile);
        card.addComponent<CachedLayer>();
        cards.push_back(&card);
    }
    auto scroll = [&](float by) {
        for (View* c : cards) c->setLocalPosition(c->localPosition() + Vec3{0, by, 0});
        r.draw();  // seen at its new place, then drawn into its texture
        r.draw();
    };
    scroll(0);
    const std::size_t window = 540u * 960u * 4u;
    for (int step = 0; step < 11; ++step) {
        scroll(700);
        EXPECT_LE(r.tree.layerBytes(), 2 * window);
    }
    EXPECT_LT(r.tree.layerTextures(), cards.size());
    scroll(-700);
    EXPECT_EQ(r.tree.layersRedrawn(), 0);
    EXPECT_GE(r.tree.layersReused(), 2);
}

// The game's own menu after its intro, with a tree renderer of its own on a phone-sized
// window; `render` draws a frame of it with any renderer.
struct MenuRig {
    MenuRig() {
        fontsOpened = fonts.addDefaultFaces(test::fontsDir()).ok();
        content = LoadGameContent(LP_ASSETS_DIR, error);
        if (!content) return;
        RegisterMenuScene(headless.runtime(), content);
        headless.runtime().loadScene("Menu");
        headless.run(2.0);
    }
    bool ready() const { return surface.window && fontsOpened && content; }
    void render(TreeRenderer& renderer) {
        surface.window->beginFrame({0, 0, 0});
        renderer.render(headless.runtime());
    }
    // A renderer new to the frame, given the two frames that put its layers in textures.
    std::unique_ptr<TreeRenderer> fresh() {
        auto renderer =
            std::make_unique<TreeRenderer>(*surface.painter, *surface.images, text, images);
        for (int i = 0; i < 2; ++i) render(*renderer);
        return renderer;
    }
    Canvas surface{540, 960};
    FontLibrary fonts;
    bool fontsOpened = false;
    TextRenderer text{surface.window->renderer(), fonts};
    const std::string images = std::string(LP_ASSETS_DIR) + "/images";
    TreeRenderer tree{*surface.painter, *surface.images, text, images};
    std::string error;
    std::shared_ptr<const GameContent> content;
    HeadlessRuntime headless;
};

// The real level select, its list dragged down past a chapter and back as a player flings it,
// twice. The first time the chapters coming into sight (on card views the list reuses) and the
// chapter bar's new names are drawn into textures; the second time all of them composite from
// what was kept: nothing is drawn again while the list only scrolls, and the kept pixels stay
// within the screen's and one window's more.
TEST(TreeRenderer, ALevelListFlungBackAndForthRedrawsNothingItShowedBefore) {
    MenuRig r;
    ASSERT_TRUE(r.ready()) << r.error;
    HeadlessRuntime& headless = r.headless;
    headless.tap(*headless.runtime().find("Play"));
    headless.run(3.5);

    const std::size_t window = 540u * 960u * 4u;
    int redrawn = 0, reused = 0;
    auto draw = [&] {
        r.render(r.tree);
        redrawn += r.tree.layersRedrawn();
        reused += r.tree.layersReused();
    };
    auto fling = [&](float from, float to) {
        headless.press({540, from});
        draw();
        for (int i = 1; i <= 18; ++i) {
            headless.move({540, from + (to - from) * static_cast<float>(i) / 18});
            draw();
        }
        headless.release({540, to});
        draw();
        for (int i = 0; i < 20; ++i) {  // coasting
            headless.frame();
            draw();
        }
    };
    draw();
    draw();  // every card in sight in its texture
    const Text& barName =
        *headless.runtime().find("ChapterBar")->findChild("Name")->getComponent<Text>();
    const std::string before = barName.text();
    fling(1600, 700);
    fling(700, 1600);
    // The list went past a chapter: the bar named another one on the way.
    EXPECT_NE(redrawn, 0);
    redrawn = reused = 0;
    fling(1600, 700);
    fling(700, 1600);
    EXPECT_EQ(redrawn, 0);
    EXPECT_GT(reused, 0);
    EXPECT_EQ(barName.text(), before);
    // What a renderer new to the frame holds for it is what is on the screen.
    EXPECT_LE(r.tree.layerBytes(), r.fresh()->layerBytes() + window);
}

// The real level select coming in after "Play": its bar, buttons and cards slide in by
// fractions of a pixel a frame. Each layer is drawn into a texture where it first shows and
// at most once more where it stops, not on every frame of the slide; at rest the frame is
// what a renderer new to it draws.
TEST(TreeRenderer, TheLevelSelectSlidingInDrawsEachLayerAtMostTwice) {
    MenuRig r;
    ASSERT_TRUE(r.ready()) << r.error;
    HeadlessRuntime& headless = r.headless;
    TreeRenderer& tree = r.tree;
    auto draw = [&] { r.render(tree); };
    draw();
    headless.tap(*headless.runtime().find("Play"));
    int redrawn = 0, frames = 0, busiest = 0;
    std::set<const void*> layers;
    for (; frames < 240; ++frames) {  // 4 s at 60 frames a second
        headless.frame();
        draw();
        redrawn += tree.layersRedrawn();
        busiest = std::max(busiest, tree.layersRedrawn());
        for (const DrawItem& item : tree.drawList().items)
            if (item.kind == DrawKind::BeginLayer) layers.insert(item.source);
    }
    ASSERT_FALSE(layers.empty());
    EXPECT_LE(redrawn, 2 * static_cast<int>(layers.size()))
        << layers.size() << " layers in " << frames << " frames";
    const PixelBuffer rest = r.surface.pixels();
    r.fresh();
    EXPECT_EQ(largestDifference(rest, r.surface.pixels()), 0);
    std::printf("entrance: %d layer redraws of %zu layers in %d frames, at most %d a frame\n",
                redrawn, layers.size(), frames, busiest);
}

TEST(FontTextMeasurer, MeasuresWithTheRealFontsAndWraps) {
    Canvas surface(540, 960);
    FontLibrary fonts;
    ASSERT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
    TextRenderer text(surface.window->renderer(), fonts);
    FontTextMeasurer measurer(text);
    HeadlessRuntime headless;
    View& v = headless.runtime().createCanvas("Canvas").createChild("Label");
    auto& label = v.addComponent<Text>("iiii");
    label.setFontSize(100);
    const Vec2 narrow = measurer.measure(label, 0);
    label.setText("WWWW");
    const Vec2 wide = measurer.measure(label, 0);
    EXPECT_GT(wide.x, narrow.x * 2);  // a real font, not a per-letter estimate
    label.setText("WWWW WWWW");
    const Vec2 oneLine = measurer.measure(label, 0);
    const Vec2 wrapped = measurer.measure(label, wide.x * 1.2f);
    EXPECT_LE(wrapped.x, wide.x * 1.2f);
    EXPECT_NEAR(wrapped.y, oneLine.y * 2, oneLine.y * 0.6f);
    label.setText("<sprite=0>12");
    EXPECT_GT(measurer.measure(label, 0).x, 0);
}

}  // namespace
}  // namespace lp
