// The shuffle: buttons trade places along arcs and land exactly where the others were.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "wheel_rig.h"

namespace lp {
namespace {

using testing::ExpectNear;
using testing::WheelRig;

HeadlessOptions seeded(std::uint32_t seed) {
    HeadlessOptions o;
    o.seed = seed;
    return o;
}

std::vector<Vec3> places(LPLetterBoard& board) {
    std::vector<Vec3> out;
    for (LPLetterCircle* l : board.letters()) out.push_back(l->view().worldPosition());
    return out;
}

TEST(WheelShuffle, TwoLettersAlwaysTradePlacesOnOppositeArcs) {
    for (std::uint32_t seed : {1u, 2u, 3u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        WheelRig rig({"AB"}, seeded(seed));
        const auto before = places(rig.board());  // index 0 on top, 1 below
        const Vec3 middle = (before[0] + before[1]) * 0.5f;

        rig.board().Shuffle(0.5f);
        EXPECT_TRUE(rig.board().shuffling());
        rig.game().run(0.25);
        // Half way: the one going down bulges 2 world units further down, the other up.
        const auto half = places(rig.board());
        ExpectNear(half[0], middle + Vec3{0, -2, 0});
        ExpectNear(half[1], middle + Vec3{0, 2, 0});

        rig.board().Shuffle(0.5f);  // ignored: the running shuffle goes on unchanged
        rig.game().run(0.25);
        const auto after = places(rig.board());
        ExpectNear(after[0], before[1], 1e-5f);
        ExpectNear(after[1], before[0], 1e-5f);
        EXPECT_FALSE(rig.board().shuffling());
        rig.game().run(1.0);
        ExpectNear(places(rig.board())[0], before[1], 1e-5f);

        // The buttons are where they look: a tap on the top place picks the letter now there.
        rig.game().tap(rig.board().letters()[1]->view());
        EXPECT_EQ(rig.log.front(), "+" + rig.board().letters()[1]->letter());
        ExpectNear(rig.board().letters()[1]->view().worldPosition(), before[0], 1e-5f);
    }
}

TEST(WheelShuffle, AMoveAlongAFlatLineBulgesDownGoingLeftAndUpGoingRight) {
    // Wheels with mirrored places: a button trading with its mirror image moves at one
    // height, where only float noise tells the two ends' heights apart.
    int flat = 0;
    for (const char* word : {"ABCD", "ABCDEF", "ABCDEFGH"}) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(::testing::Message() << word << " seed " << seed);
            WheelRig rig({word}, seeded(seed));
            // Later shuffles start from places written back through the world transform.
            for (int round = 0; round < 4; ++round) {
                const auto before = places(rig.board());
                rig.board().Shuffle(0.5f);
                rig.game().run(0.25);
                const auto half = places(rig.board());
                rig.game().run(0.3);
                const auto after = places(rig.board());
                for (std::size_t i = 0; i < before.size(); ++i) {
                    if (std::abs(after[i].y - before[i].y) > 1e-3f) continue;
                    if (std::abs(after[i].x - before[i].x) < 0.1f) continue;
                    ++flat;
                    const float bulge = after[i].x < before[i].x ? -2.0f : 2.0f;
                    EXPECT_NEAR(half[i].y, before[i].y + bulge, 1e-3f)
                        << "round " << round << " button " << i;
                }
            }
        }
    }
    EXPECT_GT(flat, 10);
}

TEST(WheelShuffle, ManyLettersExchangeTheirPlaces) {
    for (std::uint32_t seed : {1u, 5u, 9u, 1234u}) {
        SCOPED_TRACE(seed);
        WheelRig rig({"ABCDE"}, seeded(seed));
        const auto before = places(rig.board());
        rig.board().Shuffle(0.5f);
        rig.game().run(0.5);
        const auto after = places(rig.board());
        std::vector<bool> taken(before.size(), false);
        int moved = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            auto hit = std::find_if(before.begin(), before.end(),
                                    [&](Vec3 p) { return glm::length(p - after[i]) < 1e-4f; });
            ASSERT_NE(hit, before.end()) << "button " << i << " landed off the wheel's places";
            const auto k = static_cast<std::size_t>(hit - before.begin());
            EXPECT_FALSE(taken[k]) << "two buttons on one place";
            taken[k] = true;
            moved += k != i;
        }
        EXPECT_GE(moved, 2);
        EXPECT_FALSE(rig.board().shuffling());

        // A later shuffle starts from the new places.
        rig.board().Shuffle(0.5f);
        rig.game().run(0.5);
        for (Vec3 p : places(rig.board())) {
            EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                                    [&](Vec3 q) { return glm::length(p - q) < 1e-4f; }));
        }
    }
}

TEST(WheelShuffle, OneLetterDoesNotMove) {
    WheelRig rig({"A"});
    const auto before = places(rig.board());
    rig.board().Shuffle(0.5f);
    EXPECT_FALSE(rig.board().shuffling());
    rig.game().run(0.5);
    ExpectNear(places(rig.board())[0], before[0], 0.0f);
}

}  // namespace
}  // namespace lp
