#pragma once
// Closed outlines for polyline frames drawn in a view's local space.

#include <cmath>
#include <vector>

#include "platform/types.h"

namespace lp {

// The outline of a rectangle of half-size `half` with corners of radius `radius`, closed
// (the last point repeats the first), counter-clockwise from the right edge.
inline std::vector<Vec3> RoundedOutline(Vec2 half, float radius) {
    constexpr int kSteps = 8;  // per quarter circle
    constexpr float kQuarter = 1.5707963f;
    const Vec2 inner = half - Vec2(radius);
    const Vec2 centres[4] = {
        {inner.x, inner.y}, {-inner.x, inner.y}, {-inner.x, -inner.y}, {inner.x, -inner.y}};
    std::vector<Vec3> points;
    points.reserve(4 * (kSteps + 1) + 1);
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kSteps; ++i) {
            const float a = kQuarter * (static_cast<float>(corner) +
                                        static_cast<float>(i) / static_cast<float>(kSteps));
            points.push_back({centres[corner].x + radius * std::cos(a),
                              centres[corner].y + radius * std::sin(a), 0.0f});
        }
    }
    points.push_back(points.front());
    return points;
}

}  // namespace lp
