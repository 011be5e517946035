#pragma once
// Static helpers shared by the game's components.

#include <utility>
#include <vector>

#include "platform/device.h"

namespace lp {

struct LPUtilities {
    // Fisher-Yates with a generator of its own (seeded from `random`); a pass that moved
    // nothing is run again, so two or more distinct elements never stay in their order.
    template <class T>
    static void Shuffle(std::vector<T>& list, Random& random) {
        const std::size_t n = list.size();
        if (n < 2) return;
        for (;;) {
            SeededRandom rng = SeededRandom::derivedFrom(random);
            bool moved = false;
            for (std::size_t i = n - 1; i >= 1; --i) {
                const auto k = static_cast<std::size_t>(rng.range(0, static_cast<int>(i) + 1));
                using std::swap;
                swap(list[k], list[i]);
                if (k != i) moved = true;
            }
            if (moved) return;
        }
    }
};

}  // namespace lp
