#pragma once
// A 2-D affine transform (2 x 2 linear part and a translation) for the painter. Views are
// drawn flat under an orthographic camera, so a rotation about x shows as a vertical
// foreshortening (y scaled by cos) and about y as a horizontal one.

#include <cmath>

#include "platform/types.h"

namespace lp {

struct Affine2 {
    // Columns: where the local x and y axes go, then the translation.
    Vec2 x{1, 0};
    Vec2 y{0, 1};
    Vec2 t{0, 0};

    static Affine2 identity() { return {}; }
    static Affine2 translation(Vec2 offset) { return {{1, 0}, {0, 1}, offset}; }
    static Affine2 scaling(Vec2 factors) { return {{factors.x, 0}, {0, factors.y}, {0, 0}}; }
    // Degrees; positive turns counter-clockwise on screen (canvas y points down).
    static Affine2 rotation(float degrees) {
        const float r = glm::radians(degrees);
        const float c = std::cos(r), s = std::sin(r);
        return {{c, -s}, {s, c}, {0, 0}};
    }
    // The usual view transform: scale, then rotate about z, then foreshorten by the x and y
    // rotations, then move to position. Angles in degrees.
    static Affine2 trs(Vec2 position, Vec3 eulerDegrees, Vec2 scale) {
        const Affine2 fore = scaling(
            {std::cos(glm::radians(eulerDegrees.y)), std::cos(glm::radians(eulerDegrees.x))});
        return translation(position) * fore * rotation(eulerDegrees.z) * scaling(scale);
    }
    // The x/y part of a 4 x 4 matrix: an orthographic view straight down z.
    static Affine2 fromMatrix(const Mat4& m) {
        return {{m[0][0], m[0][1]}, {m[1][0], m[1][1]}, {m[3][0], m[3][1]}};
    }

    Vec2 apply(Vec2 p) const { return x * p.x + y * p.y + t; }
    Vec2 applyVector(Vec2 v) const { return x * v.x + y * v.y; }
    Affine2 operator*(const Affine2& o) const {
        return {applyVector(o.x), applyVector(o.y), apply(o.t)};
    }
    float determinant() const { return x.x * y.y - y.x * x.y; }
    // Mean linear scale: what a length turns into, for line widths and text sizes.
    float meanScale() const { return std::sqrt(std::fabs(determinant())); }
    float maxScale() const { return std::fmax(glm::length(x), glm::length(y)); }
};

}  // namespace lp
