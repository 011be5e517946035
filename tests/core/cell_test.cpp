/*
 * Checks the arithmetic and equality of grid cells and the equality of level selections. A cell
 * holds the column first and the row second, and adding, subtracting or stepping gives a new cell.
 */
#include "core/cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lp {
namespace {

TEST(LPCellTest, DirectionsAndStepsAddUp) {
    EXPECT_EQ(LPCell::Down() + LPCell::Up(), LPCell::Zero());
    EXPECT_EQ(LPCell::Left() + LPCell::Right(), LPCell::Zero());
    EXPECT_EQ(LPCell::One() - LPCell::Right(), LPCell::Up());
    const LPCell c(3, -1);
    EXPECT_EQ(c.NextColumn(), LPCell(4, -1));
    EXPECT_EQ(c.NextRow(), LPCell(3, 0));
    EXPECT_EQ(c.PreviousColumn(), LPCell(2, -1));
    EXPECT_EQ(c.PreviousRow(), LPCell(3, -2));
    EXPECT_EQ(c, LPCell(3, -1));  // steps make new cells
    EXPECT_TRUE(c.Equals(LPCell(3, -1)));
    EXPECT_EQ(c.GetHashCode(), LPCell(3, -1).GetHashCode());  // equal cells hash alike
    // The same two numbers swapped must differ, or a cell would match its mirror image.
    EXPECT_NE(c, LPCell(-1, 3));
}

TEST(LPCellTest, VectorProductDropsZAndConvertsToFloat) {
    // 1.5 x 2 is 3 and -2 x 3 is -6, while the 5 in z gives way to 0.
    const Vec3 v3 = Vec3(1.5f, -2.0f, 5.0f) * LPCell(2, 3);
    EXPECT_EQ(v3, Vec3(3.0f, -6.0f, 0.0f));
    EXPECT_EQ(Vec2(0.5f, 4.0f) * LPCell(-2, 3), Vec2(-1.0f, 12.0f));
}

TEST(LPCellTest, PrintsColumnCommaRow) {
    EXPECT_EQ(LPCell(3, -1).ToString(), "3, -1");
}

TEST(LPSelectedLevelTest, EqualityNeedsBothFields) {
    EXPECT_NE(LPSelectedLevel(0, 1), LPSelectedLevel(0, 2));
    // Both pairs add up to 1, so an equality that merged the fields would wrongly match them.
    EXPECT_NE(LPSelectedLevel(1, 0), LPSelectedLevel(0, 1));
    EXPECT_TRUE(LPSelectedLevel(2, 5).Equals(LPSelectedLevel(2, 5)));
    const std::vector<LPSelectedLevel> list{{1, 2}, {0, 0}};
    EXPECT_NE(std::find(list.begin(), list.end(), LPSelectedLevel(0, 0)), list.end());
}

}  // namespace
}  // namespace lp
