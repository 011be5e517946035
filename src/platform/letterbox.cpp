#include "platform/letterbox.h"

#include <algorithm>

namespace lp {

Letterbox Letterbox::fit(Vec2 outputSize, Vec2 windowSize) {
    Letterbox box;
    // A minimised window reports 0 x 0; keep the mapping finite instead of dividing by zero.
    box.output = {std::max(outputSize.x, 1.0f), std::max(outputSize.y, 1.0f)};
    box.window = {windowSize.x > 0 ? windowSize.x : box.output.x,
                  windowSize.y > 0 ? windowSize.y : box.output.y};
    box.scale = std::min(box.output.x / kCanvasWidth, box.output.y / kCanvasHeight);
    box.offset = (box.output - Vec2{kCanvasWidth, kCanvasHeight} * box.scale) * 0.5f;
    return box;
}

Vec2 Letterbox::windowToCanvas(Vec2 windowPoint) const {
    return outputToCanvas(windowPoint * (output / window));
}

}  // namespace lp
