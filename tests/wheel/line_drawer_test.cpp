// The selection line's segment bookkeeping, driven directly as the board drives it.
#include <gtest/gtest.h>

#include "wheel_rig.h"

namespace lp {
namespace {

using testing::ExpectNear;
using testing::WheelRig;

TEST(SelectionLine, SegmentsComeAndGoAsTheBoardAsks) {
    WheelRig rig({"AB"});
    LPLineDrawer& d = *rig.wheel.lineDrawer;
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const Vec3 a{1, 2, 0}, b{3, 4, 7}, f{5, 6, 0};

    // Nothing to move or clip yet.
    EXPECT_EQ(d.LastLine(), 0);
    d.LineDrawMoved(f);
    d.LineDrawClipped(b, blue);
    rig.game().frame();
    EXPECT_TRUE(rig.segments().empty());

    d.LineDrawStarted(a, red);
    d.RemoveLast();  // the first segment only goes with the whole line
    ASSERT_EQ(d.lines().size(), 1u);
    d.LineDrawMoved(f);
    d.LineDrawClipped(b, blue);
    EXPECT_EQ(d.LastLine(), 1);
    rig.game().frame();
    auto segs = rig.segments();
    ASSERT_EQ(segs.size(), 2u);
    // Every point lies in the plane z = 90, whatever z it was given.
    ExpectNear(segs[0]->position(0), {1, 2, 90});
    ExpectNear(segs[0]->position(1), {3, 4, 90});
    ExpectNear(segs[1]->position(0), {3, 4, 90});
    ExpectNear(segs[1]->position(1), {3, 4, 90});
    EXPECT_EQ(segs[1]->colorAt(0.0f), blue);

    d.RemoveLast();  // the first segment is live again
    d.LineDrawMoved(f);
    rig.game().frame();
    segs = rig.segments();
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(d.currentLine(), d.lines()[0]);
    ExpectNear(segs[0]->position(1), {5, 6, 90});

    d.LineDrawEnded(Vec3{0.0f});
    d.LineDrawMoved(f);
    d.LineDrawClipped(b, blue);
    rig.game().frame();
    EXPECT_TRUE(rig.segments().empty());
    EXPECT_EQ(d.LastLine(), 0);
    EXPECT_EQ(d.currentLine(), nullptr);
}

TEST(SelectionLine, SegmentLookAndPointGuards) {
    WheelRig rig({"AB"});
    LPLineDrawer& d = *rig.wheel.lineDrawer;
    d.LineDrawStarted({1, 1, 0}, Color{0.2f, 0.4f, 0.6f, 0.5f});  // half transparent
    LPLine& line = *d.currentLine();
    const PolylineRenderer& r = *line.renderer();
    EXPECT_EQ(r.colorAt(0.0f), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_EQ(r.colorAt(1.0f), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_FLOAT_EQ(r.width(), 0.24f);  // 24 canvas units
    EXPECT_TRUE(r.roundJoins());
    EXPECT_TRUE(r.useWorldSpace());

    for (int idx : {2, 5, -1}) line.SetAtIndex(idx, {9, 9, 9});
    ASSERT_EQ(r.positionCount(), 2u);
    ExpectNear(r.position(0), {1, 1, 90});
    ExpectNear(r.position(1), {1, 1, 90});

    line.DrawLine({4, 5, 6});
    ASSERT_EQ(r.positionCount(), 1u);
    ExpectNear(r.position(0), {4, 5, 90});
    line.UpdateVectors({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});  // taken as given, z included
    ASSERT_EQ(r.positionCount(), 3u);
    ExpectNear(r.position(2), {7, 8, 9});
    line.ResetLine();
    EXPECT_EQ(r.positionCount(), 0u);
}

}  // namespace
}  // namespace lp
