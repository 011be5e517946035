#pragma once
// The orthographic camera in front of the canvas. It sits at the origin looking along +z and
// always shows the whole 1080 x 1920 canvas, letterboxed in its clear colour, whatever the
// window's size or pixel density. Screen pixels: origin top-left, y down.

#include "platform/types.h"

namespace lp {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 point(float distance) const { return origin + direction * distance; }
};

// Distance along the ray to the plane through (0, 0, z) with normal (0, 0, 1); 0 when the ray
// runs parallel to the plane.
float rayPlaneDistance(const Ray& ray, float z);
// The point where the ray meets that plane (the ray's origin when parallel).
Vec3 rayPlanePoint(const Ray& ray, float z);

// Canvas units (origin at the canvas' top-left, y down) <-> world xy. Independent of the window.
Vec2 worldToCanvas(Vec3 world);
Vec3 canvasToWorld(Vec2 canvas, float z = kCanvasPlaneZ);

class Camera {
  public:
    Camera() = default;

    void setScreenSize(int widthPx, int heightPx);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    Color clearColor() const { return clear_; }
    void setClearColor(Color c) { clear_ = c; }

    // Pixels per world unit: the largest scale at which the whole canvas fits the window.
    float pixelsPerWorldUnit() const { return scale_; }
    float canvasUnitsPerPixel() const { return kCanvasUnitsPerWorldUnit / scale_; }
    // Where the canvas lands on the screen, in pixels (x, y top-left corner, y down).
    Rect canvasViewport() const;

    Vec2 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec2 screenPx, float z) const;
    // The ray from the camera plane (z = 0) through the screen point.
    Ray screenPointToRay(Vec2 screenPx) const;

    Vec2 screenToCanvas(Vec2 screenPx) const;
    Vec2 canvasToScreen(Vec2 canvas) const;

  private:
    int width_ = static_cast<int>(kCanvasWidth);
    int height_ = static_cast<int>(kCanvasHeight);
    float scale_ = kCanvasUnitsPerWorldUnit;  // 1080 px across 10.8 world units
    Color clear_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace lp
