#pragma once
// Small value types shared by the engine layer.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace lp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Mat4 = glm::mat4;

// RGBA colour, components 0..1 (what scene data and themes store).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;

    // "#RRGGBB" or "#RRGGBBAA"; returns false (and leaves out untouched) for anything else.
    static bool parse(const std::string& text, Color& out);
    static Color hex(std::uint32_t rgba);  // 0xRRGGBBAA
    std::string toHex() const;             // "#RRGGBBAA"
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// Axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// The reference canvas every layout is authored on, and its place in the world.
inline constexpr float kCanvasWidth = 1080.0f;
inline constexpr float kCanvasHeight = 1920.0f;
inline constexpr float kCanvasUnitsPerWorldUnit = 100.0f;
inline constexpr float kCanvasPlaneZ = 90.0f;

}  // namespace lp
