#pragma once
// Drawing primitives in canvas units (origin top-left, y down), each under the current 2-D
// transform and opacity, mapped through the letterbox to output pixels. Curved edges get a
// feathered rim of one output pixel, so shapes stay smooth without multisampling.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/affine.h"
#include "platform/letterbox.h"
#include "platform/sdl/image.h"
#include "platform/types.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace lp {

// A point of a polyline with its own colour (the selection line fades along its length).
struct LinePoint {
    Vec2 position;
    Color color;
};

struct Particle {
    Vec2 position;
    float size = 10;     // edge length, local units
    float rotation = 0;  // degrees, counter-clockwise
    Color color;
};

// A rectangle in the painter's y-down space: x, y is its top-left corner.
using Box = Rect;

class Painter {
  public:
    Painter(SDL_Renderer* renderer, ImageLibrary* images);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Call when the output size changes (and once per frame is fine).
    void setLetterbox(const Letterbox& box);
    const Letterbox& letterbox() const { return box_; }
    SDL_Renderer* renderer() const { return renderer_; }

    const Affine2& transform() const { return local_; }
    void setTransform(const Affine2& local);
    float opacity() const { return opacity_; }
    void setOpacity(float value);

    // Output pixels per local unit along the current transform (for text sizes).
    float pixelScale() const { return full_.meanScale(); }
    Vec2 toOutput(Vec2 local) const { return full_.apply(local); }

    // While batching, consecutive untextured shapes go to the renderer in one geometry call,
    // sent before anything else draws and by submit(); otherwise every shape goes at once.
    // A caller that changes the renderer's state itself (a clip) calls submit() first.
    void setBatching(bool on);
    void submit() { flush(); }

    // The next rounded rectangle, circle or ring keeps its geometry under `owner` and reuses it
    // while its box, radius, colour and transform stay the same (a moved shape is shifted).
    // Entries not used for a while are dropped by endFrame().
    void cacheNextShape(const void* owner) { cacheOwner_ = owner; }
    void endFrame();
    std::size_t cachedShapes() const { return cache_.size(); }

    void fillRect(const Box& box, Color color);
    void fillRoundedRect(const Box& box, float radius, Color color);
    void fillCircle(Vec2 center, float radius, Color color);
    void ring(Vec2 center, float outerRadius, float innerRadius, Color color);
    // A sector from the top, clockwise, covering fraction (0..1) of the turn; innerRadius 0
    // gives a pie.
    void radialFill(Vec2 center, float outerRadius, float innerRadius, float fraction, Color color);
    // Tinted (colour-multiplied) sprite stretched over box.
    void drawSprite(SpriteId sprite, const Box& box, Color tint = {});
    void drawTexture(SDL_Texture* texture, const Box& box, Color tint = {});
    // Thick line with round joins and caps; width in local units.
    void polyline(std::span<const LinePoint> points, float width);
    // Many small quads in one draw call: textured with sprite, or soft discs when none.
    void drawParticles(std::span<const Particle> particles, SpriteId sprite = {});

  private:
    struct Vtx {
        Vec2 p;
        Color c;
    };
    void fillConvexOutput(std::span<const Vec2> outline, Color color);
    void arcBand(Vec2 center, float outerRadius, float innerRadius, float startTurn, float turns,
                 Color color);
    void discOutput(Vec2 center, float radius, Color color);
    void segmentOutput(Vec2 a, Vec2 b, Color ca, Color cb, float halfWidth);
    int segmentsFor(float radiusPixels, float turns) const;
    int addVertex(Vec2 p, Color c, Vec2 uv = {0, 0});
    void flush(SDL_Texture* texture = nullptr);
    Color apply(Color c) const { return {c.r, c.g, c.b, c.a * opacity_}; }
    SDL_Texture* discTexture();
    void shapeDone();
    // The geometry cache of one owner's shape.
    struct ShapeKey {
        int kind = 0;
        Vec2 corner{0, 0};
        Vec2 size{0, 0};
        float radius = 0;
        float inner = 0;
        Color color;
        Vec2 ax{0, 0};
        Vec2 ay{0, 0};
        bool operator==(const ShapeKey&) const = default;
    };
    struct CachedShape {
        ShapeKey key;
        Vec2 offset{0, 0};
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;  // from 0
        std::uint64_t used = 0;
    };
    // Appends the owner's cached geometry when it matches `key`; true if it did.
    bool reuse(const ShapeKey& key);
    void remember(const ShapeKey& key, std::size_t firstVertex, std::size_t firstIndex);
    const std::vector<Vec2>& unitCorner(int segments);

    SDL_Renderer* renderer_;
    ImageLibrary* images_;
    Letterbox box_;
    Affine2 local_;
    Affine2 full_;
    float opacity_ = 1;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> scratch_;
    std::vector<Vec2> outline_;
    SDL_Texture* disc_ = nullptr;
    bool batching_ = false;
    bool exactClip_ = false;  // clipping a draw leaves the pixels inside as they were
    const void* cacheOwner_ = nullptr;
    std::unordered_map<const void*, CachedShape> cache_;
    std::uint64_t frame_ = 0;
    std::unordered_map<int, std::vector<Vec2>> corners_;  // quarter-turn directions by count
};

}  // namespace lp
