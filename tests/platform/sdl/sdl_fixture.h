#pragma once
// Shared set-up for the backend tests: headless SDL, an offscreen software target, and
// small fixture files written to a temporary folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/image.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/text.h"
#include "support/scratch_dir.h"

namespace lp::test {

// One folder per test process, removed when it ends: CTest runs the cases side by side, and a
// fixture rewritten by one while another reads it would fail the reader at random.
inline std::string fixtureDir() {
    static const testing::ScratchDir dir("lp_sdl_tests");
    return dir.path().string();
}

inline std::string writeFixture(const std::string& name, const std::string& contents) {
    const std::string path = fixtureDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

// A plain white square, so a tint shows as exactly the tint colour.
inline std::string whiteSquareSvg() {
    return writeFixture("white.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' "
                        "viewBox='0 0 64 64'><rect width='64' height='64' fill='#ffffff'/></svg>");
}

inline std::string fontsDir() {
    return std::string(LP_ASSETS_DIR) + "/fonts";
}

// An offscreen target of the given pixel size with a painter already letterboxed onto it:
// the software renderer's, or with `gl` an invisible window's OpenGL renderer (Mesa's, where
// the machine has EGL; else whatever renderer SDL falls back to).
struct Canvas {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<ImageLibrary> images;
    std::unique_ptr<Painter> painter;

    explicit Canvas(int width, int height, bool gl = false) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowConfig config;
        config.offscreen = !gl;
        config.vsync = false;
        config.width = width;
        config.height = height;
        auto created = SdlWindow::create(config);
        if (!created) {
            ADD_FAILURE() << created.error();
            return;
        }
        window = std::move(*created);
        images = std::make_unique<ImageLibrary>(window->renderer());
        painter = std::make_unique<Painter>(window->renderer(), images.get());
        painter->setLetterbox(window->letterbox());
    }
    ~Canvas() {
        painter.reset();
        images.reset();
        window.reset();
    }

    PixelBuffer pixels() const {
        auto read = window->readPixels();
        EXPECT_TRUE(read.ok()) << read.error();
        return read ? *read : PixelBuffer{};
    }
    // The output pixel at canvas point p.
    Color at(const PixelBuffer& buf, Vec2 canvas) const {
        const Vec2 px = window->letterbox().canvasToOutput(canvas);
        return buf.at(static_cast<int>(px.x), static_cast<int>(px.y));
    }
};

inline ::testing::AssertionResult near(Color got, Color want, float tolerance = 0.04f) {
    const bool ok = std::abs(got.r - want.r) <= tolerance &&
                    std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.toHex() << ", want " << want.toHex();
}

}  // namespace lp::test
