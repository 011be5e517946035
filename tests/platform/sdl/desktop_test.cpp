// The desktop host around a runtime: its drawing stack made again from nothing (as after a
// lost graphics context) draws the same picture.

#include "platform/sdl/desktop.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/sdl/sdl_fixture.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace lp {
namespace {

TEST(Desktop, RebuiltGraphicsDrawTextImagesAndShapesAsBefore) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DesktopConfig config;
    config.window.offscreen = true;
    config.window.width = 270;
    config.window.height = 480;
    config.assetsDir = LP_ASSETS_DIR;
    auto created = Desktop::create(config);
    ASSERT_TRUE(created) << created.error();
    Desktop& desktop = **created;

    HeadlessRuntime headless;
    Runtime& rt = headless.runtime();
    desktop.attach(rt);
    View& canvas = rt.createCanvas("Canvas");
    canvas.addComponent<Image>(Color{0.1f, 0.15f, 0.3f});
    View& tile = canvas.createChild("Tile");
    tile.setSize({600, 400});
    auto& shape = tile.addComponent<Image>(Color{0.95f, 0.8f, 0.3f});
    shape.setShape(ImageShape::RoundedRectangle);
    shape.setCornerRadius(60);
    View& word = tile.createChild("Text");
    word.setSize({600, 400});
    word.addComponent<Text>("WORD", Color{1, 1, 1}).setFontSize(160);
    View& badge = canvas.createChild("Badge");
    badge.setLocalPosition({0, -600, 0});
    badge.setSize({300, 300});
    badge.addComponent<Image>(Color{1, 0, 0}).setSprite("coin");
    headless.frame();

    desktop.draw();
    auto before = desktop.window().readPixels();
    ASSERT_TRUE(before) << before.error();
    const TextMeasurer* measurer = rt.services().textMeasurer;
    ASSERT_TRUE(desktop.rebuildGraphics()) << "offscreen";
    EXPECT_NE(rt.services().textMeasurer, nullptr);
    EXPECT_NE(rt.services().textMeasurer, measurer);  // the old one measured with the old text
    desktop.draw();
    auto after = desktop.window().readPixels();
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->rgba, before->rgba);
    // And the picture had text, an image and a shape in it to lose.
    int lit = 0;
    for (std::size_t i = 0; i + 3 < before->rgba.size(); i += 4) lit += before->rgba[i] > 200;
    EXPECT_GT(lit, 1000);
}

}  // namespace
}  // namespace lp
