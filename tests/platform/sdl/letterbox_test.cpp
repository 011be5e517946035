#include "platform/sdl/letterbox.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/sdl/affine.h"

namespace lp {
namespace {

struct PointerCase {
    const char* name;
    Vec2 output;   // drawable pixels
    Vec2 window;   // window units
    Vec2 pointer;  // window units
    Vec2 canvas;   // expected
};

TEST(Letterbox, WindowPointsMapToCanvas) {
    const PointerCase cases[] = {
        // Same aspect as the canvas: no bars, half scale.
        {"exact fit", {540, 960}, {540, 960}, {270, 480}, {540, 960}},
        {"exact fit corner", {540, 960}, {540, 960}, {0, 0}, {0, 0}},
        // Square: canvas 562.5 wide, bars of 218.75 left and right.
        {"square left edge", {1000, 1000}, {1000, 1000}, {218.75f, 0}, {0, 0}},
        {"square right edge", {1000, 1000}, {1000, 1000}, {781.25f, 1000}, {1080, 1920}},
        {"square in left bar", {1000, 1000}, {1000, 1000}, {0, 500}, {-420, 960}},
        // Wide and short: bars above and below are absent, left/right present.
        {"landscape", {1920, 1080}, {1920, 1080}, {960, 540}, {540, 960}},
        // Tall and thin: bars above and below.
        {"tall", {540, 1200}, {540, 1200}, {270, 120}, {540, 0}},
        // 2x screen: events in window units, drawing in twice as many pixels.
        {"high density centre", {1080, 1920}, {540, 960}, {270, 480}, {540, 960}},
        {"high density square", {2000, 2000}, {1000, 1000}, {218.75f, 1000}, {0, 1920}},
    };
    for (const auto& c : cases) {
        const Letterbox box = Letterbox::fit(c.output, c.window);
        const Vec2 got = box.windowToCanvas(c.pointer);
        EXPECT_NEAR(got.x, c.canvas.x, 0.01f) << c.name;
        EXPECT_NEAR(got.y, c.canvas.y, 0.01f) << c.name;
        // Drawing goes the other way, in output pixels.
        const Vec2 back = box.canvasToOutput(got);
        EXPECT_NEAR(back.x, c.pointer.x * c.output.x / c.window.x, 0.01f) << c.name;
    }
}

TEST(Letterbox, CanvasIsCentredAndWhole) {
    const Letterbox box = Letterbox::fit({1000, 1000});
    const Rect v = box.viewport();
    EXPECT_NEAR(v.x, 218.75f, 1e-3f);
    EXPECT_NEAR(v.y, 0, 1e-3f);
    EXPECT_NEAR(v.width, 562.5f, 1e-3f);
    EXPECT_NEAR(v.height, 1000, 1e-3f);
    EXPECT_TRUE(box.insideCanvas(box.windowToCanvas({500, 500})));
    EXPECT_FALSE(box.insideCanvas(box.windowToCanvas({100, 500})));
}

TEST(Letterbox, MinimisedWindowStaysFinite) {
    const Letterbox box = Letterbox::fit({0, 0}, {0, 0});
    const Vec2 p = box.windowToCanvas({0, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GT(box.scale, 0);
}

TEST(Affine, RotationAndForeshortening) {
    // Counter-clockwise on screen with y down: right turns to up.
    const Vec2 up = Affine2::rotation(90).apply({1, 0});
    EXPECT_NEAR(up.x, 0, 1e-5f);
    EXPECT_NEAR(up.y, -1, 1e-5f);
    // A turn of 60 degrees about x halves heights and keeps widths.
    const Affine2 tilted = Affine2::trs({10, 20}, {60, 0, 0}, {2, 2});
    const Vec2 p = tilted.apply({1, 1});
    EXPECT_NEAR(p.x, 12, 1e-4f);
    EXPECT_NEAR(p.y, 21, 1e-4f);
    // Composition applies the right-hand transform first.
    const Affine2 both = Affine2::translation({5, 0}) * Affine2::scaling({3, 3});
    EXPECT_NEAR(both.apply({1, 1}).x, 8, 1e-5f);
}

TEST(Affine, FromMatrixDropsDepth) {
    // A 4x4 rotation about x projects straight down z to the same foreshortening.
    Mat4 m = glm::translate(Mat4(1), Vec3{3, 4, 90});
    m = glm::rotate(m, glm::radians(60.0f), Vec3{1, 0, 0});
    const Affine2 a = Affine2::fromMatrix(m);
    const Vec2 p = a.apply({2, 2});
    EXPECT_NEAR(p.x, 5, 1e-4f);
    EXPECT_NEAR(p.y, 5, 1e-4f);
}

}  // namespace
}  // namespace lp
