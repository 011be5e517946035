/*
 * Converts points between world space (y up, origin at the centre), canvas units and window pixels
 * (y down, origin at a corner). setScreenSize derives the one pixels-per-world-unit scale that the
 * Camera conversions share, so it has to run again whenever the window size changes. Screen and
 * canvas points convert into each other by way of world space.
 */
#include "platform/camera.h"

#include <algorithm>
#include <cmath>

namespace lp {

float rayPlaneDistance(const Ray& ray, float z) {
    const float denom = ray.direction.z;
    // A ray parallel to the plane yields 0, the same result as a ray starting on it; a plane
    // behind the origin gives a negative distance.
    if (std::abs(denom) < 1e-6f) return 0.0f;
    return (z - ray.origin.z) / denom;
}

Vec3 rayPlanePoint(const Ray& ray, float z) {
    return ray.point(rayPlaneDistance(ray, z));
}

Vec2 worldToCanvas(Vec3 world) {
    return {world.x * kCanvasUnitsPerWorldUnit + kCanvasWidth * 0.5f,
            kCanvasHeight * 0.5f - world.y * kCanvasUnitsPerWorldUnit};
}

Vec3 canvasToWorld(Vec2 canvas, float z) {
    return {(canvas.x - kCanvasWidth * 0.5f) / kCanvasUnitsPerWorldUnit,
            (kCanvasHeight * 0.5f - canvas.y) / kCanvasUnitsPerWorldUnit, z};
}

void Camera::setScreenSize(int widthPx, int heightPx) {
    // A minimised or not yet sized window keeps working maths instead of dividing by zero.
    width_ = std::max(1, widthPx);
    height_ = std::max(1, heightPx);
    const float worldW = kCanvasWidth / kCanvasUnitsPerWorldUnit;
    const float worldH = kCanvasHeight / kCanvasUnitsPerWorldUnit;
    // The smaller ratio fits the whole canvas on both axes, leaving spare pixels on at most one.
    scale_ = std::min(static_cast<float>(width_) / worldW, static_cast<float>(height_) / worldH);
}

Rect Camera::canvasViewport() const {
    const float w = kCanvasWidth / kCanvasUnitsPerWorldUnit * scale_;
    const float h = kCanvasHeight / kCanvasUnitsPerWorldUnit * scale_;
    // Splits the spare pixels evenly, so x or y is negative only through rounding.
    return {(static_cast<float>(width_) - w) * 0.5f, (static_cast<float>(height_) - h) * 0.5f, w,
            h};
}

// World z is ignored: depth changes neither position nor size.
Vec2 Camera::worldToScreen(Vec3 world) const {
    return {static_cast<float>(width_) * 0.5f + world.x * scale_,
            static_cast<float>(height_) * 0.5f - world.y * scale_};
}

Vec3 Camera::screenToWorld(Vec2 screenPx, float z) const {
    return {(screenPx.x - static_cast<float>(width_) * 0.5f) / scale_,
            (static_cast<float>(height_) * 0.5f - screenPx.y) / scale_, z};
}

Ray Camera::screenPointToRay(Vec2 screenPx) const {
    // Starting at z = 0 with a unit +z direction makes rayPlaneDistance return the plane's own z.
    return {screenToWorld(screenPx, 0.0f), {0.0f, 0.0f, 1.0f}};
}

Vec2 Camera::screenToCanvas(Vec2 screenPx) const {
    return worldToCanvas(screenToWorld(screenPx, kCanvasPlaneZ));
}

Vec2 Camera::canvasToScreen(Vec2 canvas) const {
    return worldToScreen(canvasToWorld(canvas));
}

}  // namespace lp
