/*
 * Checks colour gradients, polylines and particle bursts through their public results, with no
 * graphics output. Gradients are plain values and are evaluated from a table of cases. Lines and
 * bursts are components on views of a Runtime that each test gets fresh, and their state is read
 * back directly. Bursts are driven by hand: a view is instantiated from a template, rt.step
 * supplies the time, and the particles or the view's handle are examined afterwards.
 */
#include "platform/drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime.h"
#include "platform/services.h"

namespace lp {
namespace {

// Compares channel by channel with a small tolerance, since interpolated values need not be exact.
// EXPECT rather than ASSERT lets one call report every wrong channel, each labelled with the case.
void expectColor(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(ColorGradientTest, EvaluatesColourAndAlphaSeparately) {
    const Color red{1, 0, 0}, blue{0, 0, 1}, halfGreen{0, 1, 0, 0.5f};
    struct Case {
        const char* what;
        ColorGradient g;
        float t;
        Color want;
    };
    // Worked example: at t = 0.25 between red at 0 and blue at 1, the colour is 0.75 red plus 0.25
    // blue. With three keys, t = 0.75 lies halfway between the keys at 0.5 and 1, hence equal blue
    // and green.
    const std::vector<Case> cases = {
        {"no keys: white, opaque", ColorGradient(), 0.3f, {1, 1, 1, 1}},
        // One colour key at the end and one alpha key at the start cover the whole line,
        // and the colour's own alpha is ignored.
        {"single keys, start",
         ColorGradient({{halfGreen, 1.0f}}, {{1.0f, 0.0f}}),
         0.0f,
         {0, 1, 0, 1}},
        {"single keys, end",
         ColorGradient({{halfGreen, 1.0f}}, {{1.0f, 0.0f}}),
         1.0f,
         {0, 1, 0, 1}},
        {"midway",
         ColorGradient({{red, 0}, {blue, 1}}, {{1, 0}, {0, 1}}),
         0.5f,
         {0.5f, 0, 0.5f, 0.5f}},
        {"quarter",
         ColorGradient({{red, 0}, {blue, 1}}, {{1, 0}, {0, 1}}),
         0.25f,
         {0.75f, 0, 0.25f, 0.75f}},
        // Alpha keys sit elsewhere than colour keys: each is interpolated on its own.
        {"keys apart",
         ColorGradient({{red, 0}, {blue, 1}}, {{1, 0.5f}, {0, 1}}),
         0.25f,
         {0.75f, 0, 0.25f, 1}},
        {"before first key holds it",
         ColorGradient({{red, 0.4f}, {blue, 0.6f}}, {}),
         0.1f,
         {1, 0, 0, 1}},
        {"after last key holds it",
         ColorGradient({{red, 0.4f}, {blue, 0.6f}}, {}),
         0.9f,
         {0, 0, 1, 1}},
        {"keys out of order",
         ColorGradient({{blue, 1}, {red, 0}}, {}),
         0.25f,
         {0.75f, 0, 0.25f, 1}},
        {"three keys, second span",
         ColorGradient({{red, 0}, {blue, 0.5f}, {Color{0, 1, 0}, 1}}, {}),
         0.75f,
         {0, 0.5f, 0.5f, 1}},
        {"t below 0 clamps", ColorGradient({{red, 0}, {blue, 1}}, {}), -3.0f, {1, 0, 0, 1}},
        {"t above 1 clamps", ColorGradient({{red, 0}, {blue, 1}}, {}), 7.0f, {0, 0, 1, 1}},
        {"solid keeps alpha", ColorGradient::solid(halfGreen), 0.6f, halfGreen},
    };
    for (const Case& c : cases) expectColor(c.g.evaluate(c.t), c.want, c.what);
}

// The runtime is built from the services, so services must stay declared first: members are
// constructed in declaration order and destroyed in reverse.
class DrawingTest : public ::testing::Test {
  protected:
    Services services;
    Runtime rt{services};
};

TEST_F(DrawingTest, PolylinePointsAndParameters) {
    auto& line = rt.createRoot("line").addComponent<PolylineRenderer>();
    line.setPositionCount(2);
    line.setPosition(1, {3, 4, 90});
    // With two points the last valid index is 1, so this write must neither grow the line nor
    // change a point.
    line.setPosition(2, {9, 9, 9});  // out of range: ignored
    EXPECT_EQ(line.positionCount(), 2u);
    EXPECT_EQ(line.position(0), Vec3(0, 0, 0));
    EXPECT_EQ(line.position(1), Vec3(3, 4, 90));

    // The segments are 3 and 1 long, 4 in total, so the middle point's parameter is 3 / 4 = 0.75:
    // distance along the line, not index.
    line.setPositions({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}});
    EXPECT_FLOAT_EQ(line.length(), 4.0f);
    const auto t = line.pointParameters();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_FLOAT_EQ(t[0], 0.0f);
    EXPECT_FLOAT_EQ(t[1], 0.75f);
    EXPECT_FLOAT_EQ(t[2], 1.0f);

    // A fresh segment has two equal points: no length, parameters by index, not NaN.
    line.setPositions({{1, 1, 90}, {1, 1, 90}});
    EXPECT_EQ(line.pointParameters(), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_TRUE(line.visible());
    line.setPositionCount(1);
    EXPECT_FALSE(line.visible());
}

TEST_F(DrawingTest, PolylineSpaces) {
    View& v = rt.createRoot("line");
    v.setLocalPosition({10, 0, 0});
    v.setLocalScale(Vec3(2.0f));
    auto& line = v.addComponent<PolylineRenderer>();
    line.setPositions({{1, 1, 0}});
    EXPECT_EQ(line.worldPositions()[0], Vec3(1, 1, 0)) << "world space ignores the view";
    line.setUseWorldSpace(false);
    // Scale applies before translation: x = 1 * 2 + 10 = 12 and y = 1 * 2 + 0 = 2.
    EXPECT_EQ(line.worldPositions()[0], Vec3(12, 2, 0));
}

// --- Particle burst ----------------------------------------------------------------------

Template burstTemplate(ParticleDefinition def, std::function<float()> uniform = {}) {
    // The lambda captures by value, so the template stays usable after this function's parameters
    // are gone.
    return {"burst",
            [def, uniform](View& root) { root.addComponent<ParticleBurst>(def, uniform); }};
}

TEST_F(DrawingTest, BurstFadesAndRemovesItsViewWhenEveryParticleHasDied) {
    ParticleDefinition def;
    def.count = 10;
    def.lifetime = {0.5f, 1.0f};
    View& v = rt.instantiate(burstTemplate(def), nullptr);
    v.setLocalPosition({2, 3, 90});
    auto* burst = v.getComponent<ParticleBurst>();
    burst->setStartColor({1, 0.5f, 0, 0.8f});
    // The view is destroyed during the loop below, so its end is observed through the handle; v
    // and burst must not be used after that.
    const ViewHandle h = v.handle();

    // A zero-length step emits the particles without ageing them, so the start position and colour
    // can be checked exactly.
    rt.step(0.0f);
    ASSERT_EQ(burst->particles().size(), 10u);
    for (const auto& p : burst->particles()) {
        EXPECT_EQ(p.position, Vec3(2, 3, 90)) << "every particle starts at the view";
        expectColor(p.color, {1, 0.5f, 0, 0.8f}, "start colour, opacity included");
    }

    rt.step(0.25f);
    ASSERT_EQ(burst->particles().size(), 10u);
    for (const auto& p : burst->particles()) {
        EXPECT_LT(p.color.a, 0.8f);
        // The shortest life is 0.5, so at most 0.25 / 0.5 = half of the fade has passed and alpha
        // is at least 0.4.
        EXPECT_GE(p.color.a, 0.8f * 0.5f - 1e-5f) << "a quarter second into at most half its life";
    }

    float elapsed = 0.25f;
    // The five-second cap ends the loop if the view never goes away, so the test fails instead of
    // hanging.
    while (rt.resolve(h) && elapsed < 5.0f) {
        rt.step(0.1f);
        elapsed += 0.1f;
    }
    EXPECT_EQ(rt.resolve(h), nullptr);
    EXPECT_GE(elapsed, 0.5f) << "not before the shortest life";
    // Elapsed time runs 0.25, 0.35 and so on; the first value past the longest life of 1.0 is
    // 1.05, just under this limit.
    EXPECT_LT(elapsed, 1.1f) << "gone once the longest life is over";
}

TEST_F(DrawingTest, EmptyBurstRemovesItselfOnItsFirstFrame) {
    ParticleDefinition def;
    def.count = 0;
    const ViewHandle h = rt.instantiate(burstTemplate(def), nullptr).handle();
    rt.step(0.016f);
    EXPECT_EQ(rt.resolve(h), nullptr);
}

TEST_F(DrawingTest, BurstPathDoesNotDependOnFrameSlicing) {
    ParticleDefinition def;
    def.count = 1;
    def.lifetime = {2, 2};
    def.speed = {4, 4};
    def.direction = 0;
    def.spread = 0;
    def.gravity = {0, -10, 0};
    def.size = {0.2f, 0.2f};
    def.endSizeScale = 0.5f;
    // Each row adds up to one second. Adding up velocity frame by frame would make the fall depend
    // on the slicing: updating speed first gives -10 in one step but -7.5 in two halves.
    const std::vector<std::vector<float>> slicings = {{1.0f}, {0.5f, 0.5f}, {0.1f, 0.7f, 0.2f}};
    for (const auto& slices : slicings) {
        View& v = rt.instantiate(burstTemplate(def, [] { return 0.5f; }), nullptr);
        auto* burst = v.getComponent<ParticleBurst>();
        for (float s : slices) rt.step(s);
        ASSERT_EQ(burst->particles().size(), 1u);
        const auto& p = burst->particles()[0];
        // x = 4 t, y = -5 t^2 at t = 1; halfway through its life, the size is 3/4.
        EXPECT_NEAR(p.position.x, 4.0f, 1e-4f);
        EXPECT_NEAR(p.position.y, -5.0f, 1e-4f);
        // The size goes from 0.2 towards 0.2 * 0.5 = 0.1, so halfway it is 0.15.
        EXPECT_NEAR(p.size, 0.15f, 1e-5f);
        v.destroy();
        rt.step(0);
    }
}

TEST_F(DrawingTest, BurstsWithoutAGeneratorRepeatAndUseTheGivenOne) {
    ParticleDefinition def;
    def.count = 5;
    auto positionsAfter = [&](std::function<float()> uniform) {
        View& v = rt.instantiate(burstTemplate(def, std::move(uniform)), nullptr);
        rt.step(0.1f);
        // Positions are copied out before the view is destroyed, so the results of two bursts can
        // be compared.
        std::vector<Vec3> out;
        for (const auto& p : v.getComponent<ParticleBurst>()->particles())
            out.push_back(p.position);
        v.destroy();
        rt.step(0);
        return out;
    };
    EXPECT_EQ(positionsAfter({}), positionsAfter({})) << "fixed seed when none is injected";
    // A constant source gives all five particles identical draws, so they must coincide; a value
    // drawn from elsewhere could set them apart.
    const auto fixed = positionsAfter([] { return 0.0f; });
    for (const Vec3& p : fixed) EXPECT_EQ(p, fixed.front()) << "every draw came from the source";
}

}  // namespace
}  // namespace lp
