#include "wheel/scale_with_rect.h"

#include <algorithm>

namespace lp {

void LPScaleWithRect::apply() {
    const Vec2 size = view().size();
    const float sx = designSize_.x > 0 ? size.x / designSize_.x : 1.0f;
    const float sy = designSize_.y > 0 ? size.y / designSize_.y : 1.0f;
    // Round things stay round: the smaller share wins.
    const float k = std::min(sx, sy);
    for (const auto& child : view().children()) child->setLocalScale(Vec3{k, k, 1.0f});
}

}  // namespace lp
