// Every primitive on one output, written to a PNG for a person to look at; the
// checks are the ones a glance would make.

#include "platform/sdl/sdl_fixture.h"

namespace lp {
namespace {

TEST(Gallery, EveryPrimitiveOnOneScreen) {
    test::Canvas canvas(1080, 1920);
    // Fatal, since the renderer below is reached through this pointer.
    ASSERT_TRUE(canvas.window);
    FontLibrary fonts;
    ASSERT_TRUE(fonts.addDefaultFaces(test::fontsDir()).ok());
    TextRenderer text(canvas.window->renderer(), fonts);
    Painter& p = *canvas.painter;
    canvas.window->beginFrame({0.08f, 0.09f, 0.16f});

    p.fillCircle({200, 200}, 120, {0.9f, 0.3f, 0.4f});
    p.ring({540, 200}, 120, 90, {0.3f, 0.8f, 0.9f});
    p.ring({880, 200}, 120, 90, {1, 1, 1, 0.15f});
    // Shares centre and radii with the faint ring, which stays visible as a track where the fill
    // ends: 0.7 of a turn is 252 degrees.
    p.radialFill({880, 200}, 120, 90, 0.7f, {0.4f, 0.9f, 0.4f});
    for (int i = 0; i < 4; ++i) {
        // The origin moves to the tile's centre, so the square and its letter turn together. The
        // last tile, i = 3, sits at x = 900, and its 75 degree tilt about x leaves about a quarter
        // of its height.
        p.setTransform(Affine2::trs({180.0f + i * 240, 520}, {i * 25.0f, 0, i * 15.0f}, {1, 1}));
        p.fillRoundedRect({-90, -90, 180, 180}, 24, {0.95f, 0.8f, 0.3f});
        TextStyle letter;
        letter.font = "display";
        letter.size = 120;
        letter.color = {0.2f, 0.15f, 0.1f};
        text.draw(p, std::string(1, "LUMO"[i]), {-90, -90, 180, 180}, letter);
    }
    // Back to the identity, or the line, sparks and text would inherit the last tile's tilt.
    p.setTransform({});
    const LinePoint line[] = {{{150, 800}, {1, 0.4f, 0.2f}},
                              {{450, 950}, {1, 0.8f, 0.2f}},
                              {{700, 780}, {0.3f, 0.9f, 0.5f}},
                              {{930, 1000}, {0.3f, 0.5f, 1}}};
    p.polyline(line, 40);
    std::vector<Particle> sparks;
    for (int i = 0; i < 300; ++i) {
        // Successive sparks lie 0.618 of a turn apart; r runs from 40 to 184.
        const float a = i * 0.618f * 6.283f, r = 40.0f + (i % 37) * 4.0f;
        sparks.push_back({{540 + std::cos(a) * r, 1250 + std::sin(a) * r},
                          6.0f + i % 7,
                          0,
                          {1, 0.9f - (i % 5) * 0.1f, 0.3f, 0.8f}});
    }
    p.drawParticles(sparks);
    TextStyle body;
    body.size = 56;
    body.halign = HAlign::Center;
    text.draw(p, "Hint costs <sprite=0>100\nA word found twice makes its tiles shake, once more.",
              {90, 1500, 900, 380}, body);
    // Saved before the pixel checks, so a failing one still leaves the picture.
    ASSERT_TRUE(canvas.window->saveScreenshot(test::fixtureDir() + "/gallery.png").ok());

    const PixelBuffer px = canvas.pixels();
    EXPECT_TRUE(test::near(px.at(200, 200), {0.9f, 0.3f, 0.4f}));
    EXPECT_TRUE(test::near(px.at(540, 200), {0.08f, 0.09f, 0.16f})) << "ring centre is open";
    EXPECT_GT(px.at(880 + 105, 200).g, 0.8f) << "the sector has passed the right side";
    // 105 is midway between the radii. Only the faint track covers the background here: green is
    // about 0.09 * 0.85 + 0.15 = 0.23.
    EXPECT_LT(px.at(880 - 105, 200).g, 0.5f) << "but not the left one";
}

}  // namespace
}  // namespace lp
