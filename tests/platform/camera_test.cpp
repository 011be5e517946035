/*
 * Checks the arithmetic that links window pixels, canvas units and world positions, along with the
 * ray and plane helpers used for picking. Most checks convert a point one way and back, or reach
 * it by two routes, and compare within a small tolerance. The same camera test runs over several
 * window shapes, since fitting the canvas differs between wide and tall ones.
 */
#include "platform/camera.h"

#include <gtest/gtest.h>
#include <string>

namespace lp {
namespace {

void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(RayPlane, MeetsThePlaneOrFallsBackToTheOrigin) {
    // The distance is counted in lengths of the direction vector, which need not be 1.
    struct Case {
        Ray ray;
        float z;
        float distance;
        Vec3 point;
    };
    // In the second case the plane is 10 units away and the direction is 2 long, so the distance
    // is -10 / -2 = 5. A ray parallel to the plane gives 0, and a plane behind the origin gives a
    // negative distance.
    const Case cases[] = {
        {{{1, 2, 0}, {0, 0, 1}}, 90.0f, 90.0f, {1, 2, 90}},
        {{{0, 0, 100}, {0, 0, -2}}, 90.0f, 5.0f, {0, 0, 90}},  // from behind, scaled dir
        {{{0, 0, 0}, {1, 0, 1}}, 10.0f, 10.0f, {10, 0, 10}},   // slanted ray
        {{{3, 4, 5}, {1, 0, 0}}, 90.0f, 0.0f, {3, 4, 5}},      // parallel: the origin
        {{{0, 0, 95}, {0, 0, 1}}, 90.0f, -5.0f, {0, 0, 90}},   // plane behind the origin
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(rayPlaneDistance(c.ray, c.z), c.distance);
        const Vec3 p = rayPlanePoint(c.ray, c.z);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f);
        EXPECT_NEAR(p.y, c.point.y, 1e-4f);
        EXPECT_NEAR(p.z, c.point.z, 1e-4f);
    }
}

class CameraSizes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(CameraSizes, ShowsTheWholeCanvasAndRoundTrips) {
    const auto [w, h] = GetParam();
    Camera cam;
    cam.setScreenSize(w, h);
    EXPECT_EQ(cam.screenWidth(), w);
    EXPECT_EQ(cam.screenHeight(), h);

    // The canvas fits inside the window and touches it on at least one axis, centred.
    const Rect vp = cam.canvasViewport();
    EXPECT_LE(vp.width, static_cast<float>(w) + 1e-3f);
    EXPECT_LE(vp.height, static_cast<float>(h) + 1e-3f);
    EXPECT_TRUE(std::abs(vp.width - static_cast<float>(w)) < 1e-2f ||
                std::abs(vp.height - static_cast<float>(h)) < 1e-2f);
    EXPECT_NEAR(vp.width / vp.height, kCanvasWidth / kCanvasHeight, 1e-4f);
    // In a 1000 by 1000 window the canvas is 562.5 wide and starts at x = 218.75, so twice the
    // margin plus the width gives 1000 again.
    EXPECT_NEAR(vp.x * 2 + vp.width, static_cast<float>(w), 1e-2f);

    // Canvas corners land on the viewport's corners; the world origin on the window centre.
    expectNear(cam.canvasToScreen({0, 0}), {vp.x, vp.y});
    expectNear(cam.canvasToScreen({kCanvasWidth, kCanvasHeight}),
               {vp.x + vp.width, vp.y + vp.height});
    expectNear(cam.worldToScreen({0, 0, kCanvasPlaneZ}), {w * 0.5f, h * 0.5f});
    EXPECT_NEAR(cam.canvasUnitsPerPixel() * vp.width, kCanvasWidth, 1e-2f);

    // Some of these pixels lie in the margins beside the canvas. They must convert as well, to
    // canvas coordinates outside its range, because clamping would break the way back.
    for (Vec2 px : {Vec2{0, 0}, Vec2{w * 0.25f, h * 0.75f}, Vec2{w - 1.0f, 3.0f}}) {
        const Vec3 world = cam.screenToWorld(px, kCanvasPlaneZ);
        EXPECT_FLOAT_EQ(world.z, kCanvasPlaneZ);
        expectNear(cam.worldToScreen(world), px);
        expectNear(cam.canvasToScreen(cam.screenToCanvas(px)), px);
        // The ray through a pixel meets the canvas plane at the same world point.
        const Vec3 onPlane = rayPlanePoint(cam.screenPointToRay(px), kCanvasPlaneZ);
        EXPECT_NEAR(onPlane.x, world.x, 1e-4f);
        EXPECT_NEAR(onPlane.y, world.y, 1e-4f);
        EXPECT_NEAR(onPlane.z, kCanvasPlaneZ, 1e-4f);
    }
    // Screen y grows downwards, world y upwards.
    EXPECT_GT(cam.screenToWorld({0, 0}, 0).y, cam.screenToWorld({0, 10}, 0).y);
}

// Two windows share the canvas shape, two are wider and one is taller. The sizes are joined with
// an x, as in 540x960, because test names allow letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, CameraSizes,
                         ::testing::Values(std::pair{540, 960}, std::pair{1080, 1920},
                                           std::pair{1000, 1000}, std::pair{2000, 900},
                                           std::pair{320, 1200}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

TEST(Camera, DefaultsToTheReferenceCanvasAndSurvivesAZeroWindow) {
    Camera cam;
    expectNear(cam.canvasToScreen({540, 960}), {540, 960});
    EXPECT_FLOAT_EQ(cam.canvasUnitsPerPixel(), 1.0f);
    cam.setScreenSize(0, 0);
    // A zero size invites a division by zero. The result just has to be finite; its value is left
    // open.
    const Vec2 c = cam.screenToCanvas({0, 0});
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
}

TEST(Camera, CanvasUnitsMatchTheWorldScale) {
    expectNear(worldToCanvas({0, 0, 90}), {540, 960});
    // One world unit is 100 canvas units and y is flipped: 540 - 5.4 * 100 = 0 and 960 - 9.6 * 100
    // = 0.
    expectNear(worldToCanvas({-5.4f, 9.6f, 90}), {0, 0});
    const Vec3 w = canvasToWorld({1080, 1920});
    EXPECT_NEAR(w.x, 5.4f, 1e-5f);
    EXPECT_NEAR(w.y, -9.6f, 1e-5f);
    EXPECT_FLOAT_EQ(w.z, kCanvasPlaneZ);
}

}  // namespace
}  // namespace lp
