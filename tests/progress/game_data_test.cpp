/*
 * Checks that adding levels to a list keeps their order, stops the change counter from overflowing
 * and grows the capacity.
 */
#include "progress/game_data.h"

#include <gtest/gtest.h>

#include <limits>

namespace lp {
namespace {

TEST(LevelList, ModificationCounterSaturatesAtTheInt32Maximum) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    LPSelectedLevelList list{{{0, 0}}, 4, kMax - 1};
    list.Add({0, 1});
    EXPECT_EQ(list.version, kMax);
    list.Add({0, 2});
    list.Add({0, 3});
    EXPECT_EQ(list.version, kMax);
    EXPECT_EQ(list.items, (std::vector<LPSelectedLevel>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(list.capacity, 4);
    // All four places are taken, so a fifth item doubles the capacity.
    list.Add({0, 4});
    EXPECT_EQ(list.capacity, 8);
}

}  // namespace
}  // namespace lp
