// Missing and broken assets and a missing display are messages naming the cause, not crashes.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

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
    // Neither may wait for a writer or read a folder.
    const std::string fifo = test::fixtureDir() + "/fifo.ttf";
    const std::string folder = test::fixtureDir() + "/folder.ttf";
    ::unlink(fifo.c_str());
    // The unlink above clears a pipe left by an earlier run; mkfifo fails if the path exists.
    // Opening a pipe for reading normally blocks until a writer comes, so a loader that did so
    // would hang this test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(folder);
    for (const std::string& path : {missing, broken, empty, fifo, folder}) {
        const Status s = fonts.addFace("text", path);
        EXPECT_FALSE(s.ok()) << path;
        EXPECT_TRUE(mentions(s.error(), path)) << s.error();
    }
    // All five attempts used the same name, so this shows that a failed load leaves no
    // half-registered face behind.
    EXPECT_FALSE(fonts.hasFace("text"));
    const Status dir = fonts.addDefaultFaces(test::fixtureDir());
    EXPECT_TRUE(mentions(dir.error(), "Quicksand-Bold.ttf")) << dir.error();
}

TEST(AssetErrors, ImagesNameTheFile) {
    Canvas canvas(64, 64);
    // The last two entries are only paths here; they become a pipe and a folder below through the
    // indices 5 and 6, so new cases must not shift them.
    const std::string cases[] = {
        test::fixtureDir() + "/missing.svg",
        test::writeFixture("broken.svg", "not an svg at all"),
        test::writeFixture("cut.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect width="),
        test::writeFixture("broken.png", "\x89PNG but not really"),
        test::fixtureDir() + "/missing.png",
        test::fixtureDir() + "/fifo.svg",
        test::fixtureDir() + "/folder.svg",
    };
    ::unlink(cases[5].c_str());
    ASSERT_EQ(::mkfifo(cases[5].c_str(), 0600), 0);
    std::filesystem::create_directories(cases[6]);
    for (const std::string& path : cases) {
        auto loaded = canvas.images->load(path);
        EXPECT_FALSE(loaded.ok()) << path;
        EXPECT_TRUE(mentions(loaded.error(), path)) << loaded.error();
        // The second loader goes through the same files, but only its failure is checked, not its
        // message.
        auto surface = loadImageSurface(path, 32, 32);
        EXPECT_FALSE(surface.ok()) << path;
    }
    // Drawing with a sprite that never loaded is a no-op.
    canvas.painter->drawSprite(SpriteId{}, {0, 0, 10, 10});
    // No load on this canvas succeeded, so 42 is an id that was not handed out.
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
    // The text starts at x 100 with size 80, so x 140 is half a glyph size in, and y 200 is the
    // middle of the box. The frame was cleared to black, so strong red there can only come from
    // the drawn coin.
    EXPECT_GT(canvas.at(canvas.pixels(), {140, 200}).r, 0.8f);
}

// Sets or clears environment variables for one scope.
class ScopedEnv {
  public:
    void set(const char* name, const char* value) {
        // The old value is copied into a string before the change, because the pointer may not
        // survive it. An unset variable is kept as nullopt, apart from one set to an empty string.
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // Undone newest first, which matters when a variable was set twice. SDL_VIDEODRIVER below
        // is saved with its outer value and then as unset; going backwards ends on the outer
        // value, going forwards would leave it unset.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(WindowErrors, NoDisplayIsAnErrorUnlessOffscreen) {
    ScopedEnv env;
    // No display server at all: SDL would fall back to an invisible driver.
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("SDL_VIDEODRIVER", nullptr);
    WindowConfig config;
    auto none = SdlWindow::create(config);
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(mentions(none.error(), "no display")) << none.error();
    // A driver that cannot start.
    env.set("SDL_VIDEODRIVER", "no-such-display");
    // A named driver that fails to start has to give the same "no display" message as having no
    // display server.
    auto windowed = SdlWindow::create(config);
    EXPECT_FALSE(windowed.ok());
    EXPECT_TRUE(mentions(windowed.error(), "no display")) << windowed.error();
    // Offscreen rendering needs no display at all.
    config.offscreen = true;
    // The unusable driver name is still in the environment here, so offscreen creation must
    // succeed in spite of it.
    auto offscreen = SdlWindow::create(config);
    ASSERT_TRUE(offscreen.ok()) << offscreen.error();
    EXPECT_EQ((*offscreen)->outputSize(), Vec2(540, 960));
}

}  // namespace
}  // namespace lp
