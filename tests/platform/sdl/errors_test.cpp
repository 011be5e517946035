// Missing and broken assets and a missing display are messages naming the cause, not crashes.

#include <cstdlib>

#include "platform/sdl/sdl_fixture.h"

namespace lp {
namespace {

using test::Canvas;

bool mentions(const std::string& message, const std::string& what) {
    return message.find(what) != std::string::npos;
}

TEST(AssetErrors, FontsNameTheFile) {
    Canvas canvas(64, 64);  // SDL_ttf is started by the window
    FontLibrary fonts;
    const std::string missing = test::fixtureDir() + "/missing.ttf";
    const std::string broken = test::writeFixture("broken.ttf", "this is not a font");
    const std::string empty = test::writeFixture("empty.ttf", "");
    for (const std::string& path : {missing, broken, empty}) {
        const Status s = fonts.addFace("text", path);
        EXPECT_FALSE(s.ok()) << path;
        EXPECT_TRUE(mentions(s.error(), path)) << s.error();
    }
    EXPECT_FALSE(fonts.hasFace("text"));
    const Status dir = fonts.addDefaultFaces(test::fixtureDir());
    EXPECT_TRUE(mentions(dir.error(), "Quicksand-Bold.ttf")) << dir.error();
}

TEST(AssetErrors, ImagesNameTheFile) {
    Canvas canvas(64, 64);
    const std::string cases[] = {
        test::fixtureDir() + "/missing.svg",
        test::writeFixture("broken.svg", "not an svg at all"),
        test::writeFixture("broken.png", "\x89PNG but not really"),
        test::fixtureDir() + "/missing.png",
    };
    for (const std::string& path : cases) {
        auto loaded = canvas.images->load(path);
        EXPECT_FALSE(loaded.ok()) << path;
        EXPECT_TRUE(mentions(loaded.error(), path)) << loaded.error();
        auto surface = loadImageSurface(path, 32, 32);
        EXPECT_FALSE(surface.ok()) << path;
    }
    // Drawing with a sprite that never loaded is a no-op.
    canvas.painter->drawSprite(SpriteId{}, {0, 0, 10, 10});
    canvas.painter->drawSprite(SpriteId{42}, {0, 0, 10, 10});
}

TEST(AssetErrors, MissingCoinImageFallsBackToADrawnCoin) {
    Canvas canvas(540, 960);
    FontLibrary fonts;
    ASSERT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
    TextRenderer text(canvas.window->renderer(), fonts, test::fixtureDir() + "/no-coin.svg");
    canvas.window->beginFrame({0, 0, 0});
    TextStyle style;
    style.size = 80;
    style.halign = HAlign::Left;
    text.draw(*canvas.painter, "<sprite=0>", {100, 100, 400, 200}, style);
    EXPECT_EQ(text.renderCount(), 1);
    EXPECT_GT(canvas.at(canvas.pixels(), {140, 200}).r, 0.8f);
}

TEST(WindowErrors, NoDisplayIsAnErrorUnlessOffscreen) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    WindowConfig config;
    auto windowed = SdlWindow::create(config);
    EXPECT_FALSE(windowed.ok());
    EXPECT_TRUE(mentions(windowed.error(), "no display")) << windowed.error();
    // Offscreen rendering needs no display at all.
    config.offscreen = true;
    auto offscreen = SdlWindow::create(config);
    ASSERT_TRUE(offscreen.ok()) << offscreen.error();
    EXPECT_EQ((*offscreen)->outputSize(), Vec2(540, 960));
    offscreen->reset();
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace lp
