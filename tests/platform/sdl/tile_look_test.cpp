// The crossword tile as the player sees it: its letter's height, measured in pixels.

#include <algorithm>

#include "core/level_data.h"
#include "crossword/cube.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_fixture.h"
#include "platform/sdl/tree_renderer.h"
#include "platform/ui.h"
#include "scenes/templates.h"

namespace lp {
namespace {

using test::Canvas;

// Tall capitals stand about 60 % of the tile, at small and large tiles alike.
TEST(TileLook, CapitalsStandAboutSixtyPercentOfTheTile) {
    Canvas surface(540, 960);
    ASSERT_TRUE(surface.window);
    FontLibrary fonts;
    ASSERT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
    TextRenderer text(surface.window->renderer(), fonts);
    TreeRenderer tree(*surface.painter, *surface.images, text, test::fixtureDir());

    LPChapterStyle style;
    style.tile = Color{0.1f, 0.4f, 0.3f};
    style.tileLetter = Color{1, 1, 1};
    style.tileTemplate = "rounded";
    const auto tile = MakeTileTemplate(style);
    for (float side : {80.0f, 200.0f}) {
        SCOPED_TRACE(side);
        HeadlessRuntime headless;
        View& canvas = headless.runtime().createCanvas("Canvas");
        View& v = headless.runtime().instantiate(*tile, &canvas);
        auto& cube = *v.getComponent<LPCube>();
        cube.Loaded({0, 0}, Vec3(0.0f), {side, side}, LPCubeData{u"E", LPCubeFeature::None});
        cube.cubeText->setFont("display");  // the game's level font
        cube.setShowHint(true);
        headless.run(0.5);  // past the pop

        surface.window->beginFrame({0, 0, 0});
        tree.render(headless.runtime());
        const PixelBuffer px = surface.pixels();
        // Rows through the tile's middle third that hold letter-white pixels.
        float top = 1e9f, bottom = -1e9f;
        for (float y = 960 - side * 0.5f; y <= 960 + side * 0.5f; y += 1.0f)
            for (float x = 540 - side / 6; x <= 540 + side / 6; x += 1.0f) {
                const Color c = surface.at(px, {x, y});
                if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        const float share = (bottom - top) / side;
        EXPECT_GT(share, 0.55f);
        EXPECT_LT(share, 0.68f);
    }
}

}  // namespace
}  // namespace lp
