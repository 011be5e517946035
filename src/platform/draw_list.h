#pragma once
// A frame as a list of plain drawing items in drawing order: what the tree's components emit
// while it is visited, with their places already in output pixels, opacity and the press shade
// resolved, and whatever cannot show (off the canvas, outside a mask, collapsed, hidden under
// an opaque card) left out. A backend only plays the list back; culling, masks and cached
// layers are decided here, without a graphics library.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/affine.h"
#include "platform/drawing.h"
#include "platform/letterbox.h"
#include "platform/types.h"
#include "platform/ui.h"

namespace lp {

class Runtime;
struct DrawVisit;

// Output pixels something may touch: corners min and max (empty while lo > hi).
struct PixelBounds {
    Vec2 lo{1e9f, 1e9f};
    Vec2 hi{-1e9f, -1e9f};
    bool empty() const { return lo.x > hi.x || lo.y > hi.y; }
    void add(const PixelBounds& o) {
        lo = glm::min(lo, o.lo);
        hi = glm::max(hi, o.hi);
    }
    bool overlaps(const Rect& r) const {
        return hi.x > r.x && lo.x < r.x + r.width && hi.y > r.y && lo.y < r.y + r.height;
    }
    // Whether r lies wholly inside.
    bool covers(const PixelBounds& r) const {
        return r.lo.x >= lo.x && r.lo.y >= lo.y && r.hi.x <= hi.x && r.hi.y <= hi.y;
    }
    Rect rect() const { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
};

// The one bounding box: a box's corners under `transform`, grown by `margin` on every side.
PixelBounds boundsOf(const Affine2& transform, const Rect& box, float margin = 0);

// The painter transform (local units, y down) of a view with this world matrix; its local
// rectangle (y up) then lies at localBox(rect).
Affine2 canvasTransform(const Mat4& world);
Rect localBox(const Rect& localRect);
// Canvas units -> output pixels, as the letterbox places the canvas.
Affine2 outputTransform(const Letterbox& box);

enum class DrawKind : std::uint8_t {
    Image,       // a view's image: sprite or plain shape
    Text,        // a view's label
    Ring,        // a plain ring (the keyboard focus frame)
    Polyline,    // points in canvas units, colour per point
    Particles,   // a burst's live particles in canvas units
    PushClip,    // drawing after it stays inside `bounds` (unclipped: the whole output)
    PopClip,     // back to the clip before the last `count` pushes
    BeginLayer,  // a cached layer's items follow, up to its EndLayer at `end`
    EndLayer,
};

// One point of a line, or one particle (size: its edge or diameter in canvas units).
struct DrawPoint {
    Vec2 position;
    Color color;
    float size = 0;
};

struct DrawItem {
    DrawKind kind = DrawKind::Image;
    const void* source = nullptr;  // the emitting component (caches key on it); a layer's view
    Affine2 transform;             // local units (y down) -> canvas units
    float opacity = 1;
    Color color;                        // with the press shade applied
    Rect box{};                         // the view's rectangle in local units (y down)
    PixelBounds bounds;                 // output pixels it may touch; a clip's rectangle
    const std::string* name = nullptr;  // an image's or a burst's sprite; a text's string

    // Image
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 0;
    float ringThickness = 0;
    float fill = 1;  // clamped to 0..1
    bool preserveAspect = false;
    bool cacheShape = false;  // the painter may keep its geometry (not inside a layer)
    // Text
    const std::string* font = nullptr;
    float fontSize = 0;
    bool bold = false;
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    // Ring
    Vec2 centre{0, 0};
    float radius = 0;
    float inner = 0;
    // Polyline and Particles: DrawList::points[first, first + count); PopClip: count pops
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    float width = 0;  // a line's, canvas units
    ParticleShape particleShape = ParticleShape::Circle;
    // PushClip
    bool unclipped = false;
    // BeginLayer: the layer's look (equal keys draw equal pixels), its axes in output pixels,
    // the sub-pixel shift that puts it on whole pixels, its top-left pixel and size.
    std::uint64_t key = 0;
    // The look apart from the fraction of a pixel a still layer keeps inside its texture
    // (`fraction`): a texture of the same look at another fraction is that layer moved.
    std::uint64_t lookKey = 0;
    Vec2 fraction{0, 0};
    Vec2 axisX{0, 0};
    Vec2 axisY{0, 0};
    Vec2 shift{0, 0};
    Vec2 at{0, 0};
    int pixelsWide = 0;
    int pixelsHigh = 0;
    // A layer whose root is shrunk by its own scale (popping in): the items and the texture
    // are at its full size, composited `scale` times that about `pivot` (output pixels).
    float scale = 1;
    Vec2 pivot{0, 0};
    std::uint32_t end = 0;
    int views = 0;  // views drawn inside it
};

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<DrawPoint> points;
    int drawnViews = 0;  // views that drew something
    int culled = 0;      // items and layers left out: off the canvas, masked or hidden
    void clear();
};

// How a frame is listed.
struct DrawListOptions {
    Letterbox letterbox;
    Color clear;               // the frame's clear colour (a full-canvas fill of it is free)
    bool layerCaching = true;  // off: cached layers are listed as plain items
    bool occlusion = true;     // leave out items wholly under a later opaque one
};

// What components emit into while the tree is visited; one per frame, reused.
class DrawEmitter {
  public:
    // Lists the runtime's active views in drawing order, then lines and bursts sorted over
    // them, then the keyboard focus frame.
    void build(const Runtime& runtime, const DrawListOptions& options, DrawList& out);

    // Called by the components of the view being visited.
    void image(const Image& image);
    void text(const Text& text);
    void polyline(const PolylineRenderer& line);
    void particles(const ParticleBurst& burst);

  private:
    struct Clip {
        int depth;
        PixelBounds pixels;
    };
    struct Deferred {
        int order;
        DrawItem item;
    };
    void visit(const DrawVisit& d);
    void popClips(int depth);
    void finishLayer();
    bool emitLayer(const std::vector<DrawVisit>& visits);
    void emitFocus(const Runtime& runtime);
    void occlude();
    Rect visibleArea() const;
    DrawItem& push(DrawKind kind, const Component* source);
    void deferOrPush(int order, DrawItem item);
    // Grows the view's shape by reach into bounds; true (and counted) when that misses the
    // area drawn.
    bool culled(float reach, PixelBounds& bounds);
    // Lists a line or burst unless its points miss what it may draw over.
    void pushUnlessCulled(int order, const DrawItem& item);

    DrawList* out_ = nullptr;
    DrawListOptions options_;
    Affine2 toOutput_;
    Rect viewport_{0, 0, 0, 0};
    std::vector<Clip> clips_;
    std::vector<Deferred> deferred_;
    std::vector<DrawVisit> layerVisits_;
    int layerDepth_ = 0;
    bool recording_ = false;
    bool inLayer_ = false;      // listing a cached layer: no culling, no window fills
    bool layerSpoilt_ = false;  // something inside cannot be cached (a mask, a burst, ...)
    // The view being visited.
    const DrawVisit* visit_ = nullptr;
    Affine2 transform_;
    Affine2 full_;  // local -> output pixels
    Rect rect_{0, 0, 0, 0};
    Rect area_{0, 0, 0, 0};
    PixelBounds shape_;  // the view's rectangle in output pixels
    bool collapsed_ = false;
    bool drew_ = false;
};

}  // namespace lp
