#include "platform/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

namespace lp {

namespace {

// World xy (y up, 1 unit = 100 canvas units, origin at the canvas centre) -> canvas (y down).
const Affine2 kWorldToCanvas{{kCanvasUnitsPerWorldUnit, 0},
                             {0, -kCanvasUnitsPerWorldUnit},
                             {kCanvasWidth * 0.5f, kCanvasHeight * 0.5f}};

constexpr Color kFocusColor{1.0f, 0.83f, 0.29f, 1.0f};

// Below this a shrunk layer is listed as it is drawn (a texture at full size for a speck).
constexpr float kLeastLayerScale = 0.05f;
constexpr Color kFocusShadow{0.05f, 0.05f, 0.1f, 0.55f};
constexpr float kRim = 2.0f;  // the soft rim of a shape, with room to spare

Color shaded(Color c, float shade) {
    return {c.r * shade, c.g * shade, c.b * shade, c.a};
}

// Output pixels of a text's reach beyond its rectangle: text may overflow its box, but never
// by more than a font size per character.
float textReach(const Text& text) {
    return text.fontSize() * static_cast<float>(text.text().size() + 1);
}

// The view's rectangle grown to cover the whole output along the axes the fill asks for;
// `transform` maps the view's local space (y down) to canvas units.
Rect grownToWindow(const Rect& rect, const Affine2& transform, const Letterbox& box,
                   const WindowFill& fill) {
    const float det = transform.determinant();
    if (std::fabs(det) < 1e-12f) return rect;
    auto toLocal = [&](Vec2 output) {
        const Vec2 q = box.outputToCanvas(output) - transform.t;
        return Vec2{(q.x * transform.y.y - q.y * transform.y.x) / det,
                    (transform.x.x * q.y - transform.x.y * q.x) / det};
    };
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 corner : {Vec2{0, 0}, Vec2{box.output.x, 0}, Vec2{0, box.output.y}, box.output}) {
        const Vec2 p = toLocal(corner);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // In the local box (y down) the rectangle spans x .. x + w and -(y + h) .. -y.
    Rect out = rect;
    if (fill.horizontal()) {
        const float x0 = std::min(rect.x, lo.x), x1 = std::max(rect.x + rect.width, hi.x);
        out.x = x0;
        out.width = x1 - x0;
    }
    if (fill.vertical()) {
        const float y0 = std::min(-(rect.y + rect.height), lo.y), y1 = std::max(-rect.y, hi.y);
        out.y = -y1;
        out.height = y1 - y0;
    }
    return out;
}

bool sameByte(float a, float b) {
    auto byte = [](float v) { return std::lround(std::clamp(v, 0.0f, 1.0f) * 255); };
    return byte(a) == byte(b);
}

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(const std::string* s) {
        if (!s) return add(std::size_t{0});
        add(s->size());
        bytes(s->data(), s->size());
    }
    // Places and sizes to a 64th of a unit: a layer moved far by a scroll computes its
    // children's relative places with different rounding, which is no change.
    void near(float v) { add(std::lround(v * steps)); }
    void near(Vec2 v) {
        near(v.x);
        near(v.y);
    }
    float steps = 64.0f;  // per unit
};

Affine2 inverse(const Affine2& a) {
    const float det = a.determinant();
    const Vec2 x{a.y.y / det, -a.x.y / det}, y{-a.y.x / det, a.x.x / det};
    return {x, y, -(x * a.t.x + y * a.t.y)};
}

Vec2 quantized(Vec2 v) {
    return Vec2{std::round(v.x * 64.0f), std::round(v.y * 64.0f)} / 64.0f;
}

// Whether an item covers every pixel of its bounds' inside with full opacity: an upright plain
// rectangle, or the straight middle of a rounded one. Returns that inside.
bool opaqueInside(const DrawItem& item, const Letterbox& box, PixelBounds& inside) {
    if (item.kind != DrawKind::Image || !item.name->empty() || item.color.a < 1.0f ||
        item.opacity < 1.0f || item.fill < 1.0f || item.preserveAspect)
        return false;
    if (item.shape != ImageShape::Rectangle && item.shape != ImageShape::RoundedRectangle)
        return false;
    const Affine2& t = item.transform;
    if (t.x.y != 0 || t.y.x != 0) return false;  // turned: its bounds are not its pixels
    const float r = item.shape == ImageShape::RoundedRectangle ? item.cornerRadius : 0.0f;
    const float scale = box.scale * std::max(std::fabs(t.x.x), std::fabs(t.y.y));
    // Inside the feathered rim (a pixel) and the rounded corners, both ways.
    inside = boundsOf(outputTransform(box) * t, item.box, -(2.0f + r * scale));
    return !inside.empty();
}

}  // namespace

PixelBounds boundsOf(const Affine2& transform, const Rect& box, float margin) {
    PixelBounds b;
    for (Vec2 c : {Vec2{box.x, box.y}, Vec2{box.x + box.width, box.y},
                   Vec2{box.x, box.y + box.height}, Vec2{box.x + box.width, box.y + box.height}}) {
        const Vec2 p = transform.apply(c);
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    b.lo = b.lo - margin;
    b.hi = b.hi + margin;
    return b;
}

Affine2 canvasTransform(const Mat4& world) {
    // The painter's local space is y down; views are y up: flip before the view's matrix.
    return kWorldToCanvas * Affine2::fromMatrix(world) * Affine2::scaling({1, -1});
}

Rect localBox(const Rect& r) {
    return {r.x, -(r.y + r.height), r.width, r.height};
}

Affine2 outputTransform(const Letterbox& box) {
    return Affine2{{box.scale, 0}, {0, box.scale}, box.offset};
}

void DrawList::clear() {
    items.clear();
    points.clear();
    drawnViews = 0;
    culled = 0;
}

Rect DrawEmitter::visibleArea() const {
    if (clips_.empty()) return viewport_;
    const PixelBounds& c = clips_.back().pixels;
    const float x0 = std::max(c.lo.x, viewport_.x), y0 = std::max(c.lo.y, viewport_.y);
    const float x1 = std::min(c.hi.x, viewport_.x + viewport_.width);
    const float y1 = std::min(c.hi.y, viewport_.y + viewport_.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

DrawItem& DrawEmitter::push(DrawKind kind, const Component* source) {
    DrawItem& item = out_->items.emplace_back();
    item.kind = kind;
    item.source = source;
    if (visit_) {
        item.transform = transform_;
        item.opacity = visit_->opacity;
        item.box = localBox(rect_);
    }
    return item;
}

void DrawEmitter::deferOrPush(int order, DrawItem item) {
    if (order > 0) {
        deferred_.push_back({order, item});
        return;
    }
    out_->items.push_back(item);
}

void DrawEmitter::build(const Runtime& runtime, const DrawListOptions& options, DrawList& out) {
    out.clear();
    out_ = &out;
    options_ = options;
    toOutput_ = outputTransform(options.letterbox);
    viewport_ = options.letterbox.viewport();
    clips_.clear();
    deferred_.clear();
    layerVisits_.clear();
    recording_ = false;
    inLayer_ = false;
    visitDrawOrder(runtime, [&](const DrawVisit& d) {
        if (recording_) {
            if (d.depth > layerDepth_) {
                layerVisits_.push_back(d);
                return;
            }
            finishLayer();
        }
        if (auto* layer = d.view->getComponent<CachedLayer>(); layer && layer->enabled()) {
            // Its clip stack first, as for any view; then the subtree is gathered.
            popClips(d.depth);
            recording_ = true;
            layerDepth_ = d.depth;
            layerVisits_.assign(1, d);
            return;
        }
        visit(d);
    });
    if (recording_) finishLayer();
    popClips(-1);
    visit_ = nullptr;
    // Lines and bursts with a positive sorting order go over everything else.
    std::stable_sort(deferred_.begin(), deferred_.end(),
                     [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
    for (const Deferred& d : deferred_) out.items.push_back(d.item);
    emitFocus(runtime);
    if (options_.occlusion) occlude();
    out_ = nullptr;
}

void DrawEmitter::popClips(int depth) {
    std::uint32_t popped = 0;
    while (!clips_.empty() && clips_.back().depth >= depth) {
        clips_.pop_back();
        ++popped;
    }
    if (popped == 0) return;
    DrawItem& item = out_->items.emplace_back();
    item.kind = DrawKind::PopClip;
    item.count = popped;
}

void DrawEmitter::visit(const DrawVisit& d) {
    // Leaving a masked subtree: drop its clip.
    popClips(d.depth);
    if (d.opacity <= 0) return;

    visit_ = &d;
    transform_ = canvasTransform(d.drawn);
    // A view shrunk to nothing (a hidden popup at scale 0) draws nothing, not even the
    // anti-aliased rim of its shape; its children may still draw, so only skip its own.
    collapsed_ = std::fabs(transform_.determinant()) < 1e-12f;
    const WindowFill* fill = d.view->getComponent<WindowFill>();
    if (fill && (!fill->isActiveAndEnabled() || inLayer_)) fill = nullptr;
    rect_ = fill ? grownToWindow(d.view->localRect(), transform_, options_.letterbox, *fill)
                 : d.view->localRect();
    full_ = toOutput_ * transform_;
    shape_ = boundsOf(full_, localBox(rect_));
    const Letterbox& box = options_.letterbox;
    if (inLayer_)
        area_ = {-1e9f, -1e9f, 2e9f, 2e9f};
    else if (fill)
        area_ = {0, 0, box.output.x, box.output.y};
    else
        area_ = visibleArea();
    if (fill) {
        // Past the canvas' clip for its own images, back inside for everything after.
        DrawItem& item = out_->items.emplace_back();
        item.kind = DrawKind::PushClip;
        item.unclipped = true;
        item.bounds = {{0, 0}, box.output};
    }
    drew_ = false;
    for (const auto& c : d.view->components())
        if (c->isActiveAndEnabled()) c->emitDraw(*this);
    if (drew_) ++out_->drawnViews;
    if (fill) {
        DrawItem& item = out_->items.emplace_back();
        item.kind = DrawKind::PopClip;
        item.count = 1;
    }

    if (auto* mask = d.view->getComponent<RectMask>(); mask && mask->enabled()) {
        // Clip to the bounds of the mask's rectangle in output pixels (masks are upright),
        // inside the clip around it.
        PixelBounds m = shape_;
        if (clips_.empty()) {
            m.lo = glm::max(m.lo, Vec2{viewport_.x, viewport_.y});
            m.hi =
                glm::min(m.hi, Vec2{viewport_.x + viewport_.width, viewport_.y + viewport_.height});
        } else {
            m.lo = glm::max(m.lo, clips_.back().pixels.lo);
            m.hi = glm::min(m.hi, clips_.back().pixels.hi);
        }
        m.hi = glm::max(m.hi, m.lo);
        clips_.push_back({d.depth, m});
        DrawItem& item = out_->items.emplace_back();
        item.kind = DrawKind::PushClip;
        item.bounds = m;
        if (inLayer_) layerSpoilt_ = true;
    }
    visit_ = nullptr;
}

bool DrawEmitter::culled(float reach, PixelBounds& bounds) {
    bounds = shape_;
    bounds.lo = bounds.lo - reach;
    bounds.hi = bounds.hi + reach;
    if (!bounds.overlaps(area_)) {
        ++out_->culled;
        return true;
    }
    drew_ = true;
    return false;
}

void DrawEmitter::pushUnlessCulled(int order, const DrawItem& item) {
    // Sorted lines and bursts draw over everything, inside the canvas only.
    if (!inLayer_ && !item.bounds.overlaps(order > 0 ? viewport_ : area_)) {
        out_->points.resize(item.first);
        ++out_->culled;
        return;
    }
    deferOrPush(order, item);
}

void DrawEmitter::image(const Image& image) {
    if (collapsed_) return;
    PixelBounds bounds;
    if (culled(kRim, bounds)) return;
    const Color color = shaded(image.color(), visit_->shade);
    const float fill = std::clamp(image.fillAmount(), 0.0f, 1.0f);
    // Inside a layer everything is listed: its size comes from what it holds.
    if (!inLayer_ && (color.a <= 0 || fill <= 0 || rect_.width == 0 || rect_.height == 0)) return;
    if (!inLayer_ && out_->drawnViews == 0 && clips_.empty() && image.sprite().empty() &&
        image.shape() == ImageShape::Rectangle && visit_->opacity >= 1.0f &&
        visit_->shade == 1.0f && fill >= 1.0f && color.a >= 1.0f &&
        sameByte(color.r, options_.clear.r) && sameByte(color.g, options_.clear.g) &&
        sameByte(color.b, options_.clear.b)) {
        // A plain opaque rectangle in the clear colour over the whole canvas draws nothing new
        // on a freshly cleared frame: the menu's background.
        const Rect v = viewport_;
        if (shape_.lo.x <= v.x + 0.01f && shape_.lo.y <= v.y + 0.01f &&
            shape_.hi.x >= v.x + v.width - 0.01f && shape_.hi.y >= v.y + v.height - 0.01f)
            return;
    }
    DrawItem& item = push(DrawKind::Image, &image);
    item.bounds = bounds;
    item.color = color;
    item.name = &image.sprite();
    item.shape = image.shape();
    item.cornerRadius = image.cornerRadius();
    item.ringThickness = image.ringThickness();
    item.fill = fill;
    item.preserveAspect = image.preserveAspect();
    item.cacheShape = !inLayer_;
}

void DrawEmitter::text(const Text& text) {
    if (collapsed_) return;
    PixelBounds bounds;
    if (culled(textReach(text) * full_.meanScale() + kRim, bounds)) return;
    if (!inLayer_ && text.text().empty()) return;
    DrawItem& item = push(DrawKind::Text, &text);
    item.bounds = bounds;
    item.color = shaded(text.color(), visit_->shade);
    item.name = &text.text();
    item.font = &text.font();
    item.fontSize = text.fontSize();
    item.bold = text.bold();
    item.halign = text.horizontalAlignment();
    item.valign = text.verticalAlignment();
    item.wrap = text.wrap();
}

void DrawEmitter::polyline(const PolylineRenderer& line) {
    drew_ = true;
    if (inLayer_ && (line.useWorldSpace() || line.sortingOrder() > 0)) layerSpoilt_ = true;
    if (!line.visible()) return;
    const std::vector<Vec3> world = line.worldPositions();
    const std::vector<float> params = line.pointParameters();
    DrawItem item;
    item.kind = DrawKind::Polyline;
    item.source = &line;
    item.opacity = visit_->opacity;
    item.first = static_cast<std::uint32_t>(out_->points.size());
    item.count = static_cast<std::uint32_t>(world.size());
    // Width is in the points' space: world units, or the view's local units.
    float width = line.width() * kCanvasUnitsPerWorldUnit;
    if (!line.useWorldSpace()) width *= Affine2::fromMatrix(line.view().worldMatrix()).meanScale();
    item.width = width;
    for (std::size_t i = 0; i < world.size(); ++i) {
        const Vec2 p = worldToCanvas(world[i]);
        out_->points.push_back({p, line.colorAt(i < params.size() ? params[i] : 0), 0});
        const PixelBounds at = boundsOf(toOutput_, {p.x, p.y, 0, 0});
        item.bounds.add(at);
    }
    // Round caps and joins reach half the width past the points, and the rim past that.
    const float reach = width * options_.letterbox.scale + kRim;
    item.bounds.lo = item.bounds.lo - reach;
    item.bounds.hi = item.bounds.hi + reach;
    pushUnlessCulled(line.sortingOrder(), item);
}

void DrawEmitter::particles(const ParticleBurst& burst) {
    drew_ = true;
    if (inLayer_) layerSpoilt_ = true;
    const auto& live = burst.particles();
    if (live.empty()) return;
    const ParticleDefinition& def = burst.definition();
    DrawItem item;
    item.kind = DrawKind::Particles;
    item.source = &burst;
    item.opacity = visit_->opacity;
    item.particleShape = def.shape;
    item.name = &def.sprite;
    item.first = static_cast<std::uint32_t>(out_->points.size());
    item.count = static_cast<std::uint32_t>(live.size());
    for (const auto& p : live) {
        const Vec2 c = worldToCanvas(p.position);
        const float s = p.size * kCanvasUnitsPerWorldUnit;
        out_->points.push_back({c, p.color, s});
        item.bounds.add(boundsOf(toOutput_, {c.x, c.y, 0, 0}, s * options_.letterbox.scale + kRim));
    }
    pushUnlessCulled(burst.sortingOrder(), item);
}

void DrawEmitter::finishLayer() {
    recording_ = false;
    std::vector<DrawVisit> visits;
    visits.swap(layerVisits_);
    if (visits.empty()) return;
    if (!emitLayer(visits))
        for (const DrawVisit& v : visits) visit(v);
    layerVisits_.swap(visits);  // keeps its storage for the next layer
    layerVisits_.clear();
}

// Lists a layer as one cached piece; false when it cannot be one (nothing is listed then).
bool DrawEmitter::emitLayer(const std::vector<DrawVisit>& visits) {
    const DrawVisit& root = visits.front();
    const void* rootImage = root.view->getComponent<Image>();
    const Affine2 drawnTransform = canvasTransform(root.drawn);
    // A root shrunk by its own scale (a card popping in) is listed at its full size and
    // composited smaller: one texture for the whole way up instead of thousands of shapes a
    // frame drawn directly, and the same texture it shows once it is there.
    const Vec3 own = root.view->localScale();
    const auto* layerMark = root.view->getComponent<CachedLayer>();
    const float shrunk = own.x == own.y && own.x >= kLeastLayerScale && own.x < 1.0f &&
                                 !(layerMark && layerMark->still())
                             ? own.x
                             : 1.0f;
    Affine2 rootTransform = drawnTransform;
    if (shrunk != 1.0f) {
        // Undone to within rounding, then to a fine grid: the same axes on every frame of the
        // way up.
        auto grid = [shrunk](Vec2 v) {
            return Vec2{std::round(v.x / shrunk * 65536.0f), std::round(v.y / shrunk * 65536.0f)} /
                   65536.0f;
        };
        rootTransform.x = grid(rootTransform.x);
        rootTransform.y = grid(rootTransform.y);
    }
    // Eligible: fully opaque, not collapsed, nothing inside that clips, bursts, sorts over
    // the rest or lives in world space.
    if (!options_.layerCaching || root.opacity < 1.0f ||
        std::fabs(rootTransform.determinant()) <= 1e-6f)
        return false;
    const std::size_t mark = out_->items.size();
    const std::size_t pointMark = out_->points.size();
    const std::size_t deferredMark = deferred_.size();
    const int drawnBefore = out_->drawnViews;
    const int culledBefore = out_->culled;
    auto rollback = [&] {
        out_->items.resize(mark);
        out_->points.resize(pointMark);
        deferred_.resize(deferredMark, Deferred{0, {}});
        out_->drawnViews = drawnBefore;
        out_->culled = culledBefore;
    };
    push(DrawKind::BeginLayer, nullptr);
    inLayer_ = true;
    layerSpoilt_ = false;
    const auto clips = clips_;
    clips_.clear();
    for (const DrawVisit& v : visits) visit(v);
    popClips(-1);
    clips_ = clips;
    inLayer_ = false;
    if (layerSpoilt_) {
        rollback();
        return false;
    }
    if (shrunk != 1.0f) {
        // Everything inside at the root's full size.
        // A uniform scale commutes with the rest of the root's transform: growing is a scale
        // about the root's origin, made exactly (upright items stay exactly upright).
        const float up = 1.0f / shrunk;
        const Affine2 grow{{up, 0}, {0, up}, drawnTransform.t * (1.0f - up)};
        const Vec2 from = toOutput_.apply(drawnTransform.t);
        for (std::size_t i = mark + 1; i < out_->items.size(); ++i) {
            DrawItem& item = out_->items[i];
            item.transform = grow * item.transform;
            item.bounds.lo = from + (item.bounds.lo - from) * up;
            item.bounds.hi = from + (item.bounds.hi - from) * up;
            if (item.kind != DrawKind::Polyline) continue;
            item.width /= shrunk;  // it was the shrunk line's
            for (std::uint32_t p = item.first; p < item.first + item.count; ++p)
                out_->points[p].position = grow.apply(out_->points[p].position);
        }
    }

    const Letterbox& box = options_.letterbox;
    // The layer sits on whole output pixels, so its texture composites exactly.
    const Affine2 full = toOutput_ * rootTransform;
    // A still one keeps its fraction of a pixel inside the texture instead.
    const bool still = layerMark && layerMark->still();
    const Vec2 snapped = still ? Vec2{std::floor(full.t.x), std::floor(full.t.y)}
                               : Vec2{std::round(full.t.x), std::round(full.t.y)};
    Affine2 linear = full;
    linear.t = {0, 0};

    // What it looks like, relative to itself: any change inside means drawing it again. Only
    // the look, not which views show it: two layers with equal keys draw equal pixels, so a
    // view reused for other content and back, or another view with the same content, shares
    // the texture.
    Hasher key;
    key.add(full.x);
    key.add(full.y);
    if (shrunk != 1.0f) {
        // Shrunk, its children's relative places carry the rounding of undoing a small scale:
        // to a quarter of a unit (it is drawn exactly again where it comes to rest).
        key.add(true);
        key.steps = 4.0f;
    }
    const Affine2 toRoot = inverse(rootTransform);
    PixelBounds reach;
    for (std::size_t i = mark + 1; i < out_->items.size(); ++i) {
        const DrawItem& item = out_->items[i];
        key.add(item.kind);
        key.add(item.opacity);
        key.add(item.color);
        key.add(item.name);
        if (item.kind == DrawKind::Polyline) {
            key.near(item.width);
            PixelBounds line;
            for (std::uint32_t p = item.first; p < item.first + item.count; ++p) {
                const DrawPoint& pt = out_->points[p];
                const Vec2 rel = toRoot.apply(pt.position);
                key.near(rel);
                key.add(pt.color);
                line.add(boundsOf(linear, {quantized(rel).x, quantized(rel).y, 0, 0}));
            }
            const float m = 4.0f + item.width * box.scale;
            line.lo = line.lo - m;
            line.hi = line.hi + m;
            reach.add(line);
            continue;
        }
        const Affine2 rel = toRoot * item.transform;
        key.near(rel.x);
        key.near(rel.y);
        key.near(rel.t);
        key.add(item.box);
        key.add(item.shape);
        key.add(item.cornerRadius);
        key.add(item.ringThickness);
        key.add(item.fill);
        key.add(item.preserveAspect);
        if (item.kind == DrawKind::Text) {
            key.add(item.font);
            key.add(item.fontSize);
            key.add(item.bold);
            key.add(item.halign);
            key.add(item.valign);
            key.add(item.wrap);
        }
        // Its reach in output pixels around the layer's origin; text may overflow its
        // rectangle, so a margin of its size goes around it. From the rounded relative place,
        // so equal keys always give equal bounds.
        const float margin = 4.0f + (item.kind == DrawKind::Text ? item.fontSize * box.scale : 0);
        reach.add(boundsOf(linear * Affine2{quantized(rel.x), quantized(rel.y), quantized(rel.t)},
                           item.box, margin));
    }
    if (reach.empty()) {  // nothing in it draws
        rollback();
        return true;
    }
    const Vec2 origin{std::floor(reach.lo.x), std::floor(reach.lo.y)};
    const int grow = still ? 1 : 0;  // room for the fraction
    const int width = static_cast<int>(std::ceil(reach.hi.x - origin.x)) + grow;
    const int height = static_cast<int>(std::ceil(reach.hi.y - origin.y)) + grow;
    key.add(origin);
    const std::uint64_t look = key.h;
    const Vec2 fraction = still ? full.t - snapped : Vec2{0, 0};
    if (still) key.add(fraction);

    // The layer's place in the frame, whole pixels.
    const Vec2 at = snapped + origin;
    PixelBounds placed{at, at + Vec2{static_cast<float>(width), static_cast<float>(height)}};
    const Vec2 pivot = full.t;
    placed.lo = pivot + (placed.lo - pivot) * shrunk;
    placed.hi = pivot + (placed.hi - pivot) * shrunk;
    if (!placed.overlaps(visibleArea())) {
        rollback();
        ++out_->culled;
        return true;
    }
    DrawItem& begin = out_->items[mark];
    begin.source = root.view;
    begin.transform = rootTransform;
    begin.bounds = placed;
    begin.key = key.h;
    begin.lookKey = look;
    begin.fraction = fraction;
    begin.axisX = full.x;
    begin.axisY = full.y;
    begin.shift = still ? Vec2{0, 0} : snapped - full.t;
    begin.at = at;
    begin.pixelsWide = width;
    begin.pixelsHigh = height;
    begin.scale = shrunk;
    begin.pivot = pivot;
    begin.views = out_->drawnViews - drawnBefore;
    begin.end = static_cast<std::uint32_t>(out_->items.size());
    // Whether the first item inside is the root's own image (a card's body).
    // (Its items are at full size while it is shrunk: they hide nothing then.)
    begin.count = shrunk == 1.0f && mark + 1 < out_->items.size() &&
                          out_->items[mark + 1].kind == DrawKind::Image &&
                          rootImage == out_->items[mark + 1].source
                      ? 1
                      : 0;
    DrawItem& end = out_->items.emplace_back();
    end.kind = DrawKind::EndLayer;
    end.source = root.view;
    return true;
}

void DrawEmitter::emitFocus(const Runtime& runtime) {
    const Selectable* focused = runtime.input().keyboard().focused();
    if (!focused) return;
    const View& v = focused->view();
    const Affine2 transform = canvasTransform(v.worldMatrix());
    if (std::fabs(transform.determinant()) < 1e-12f) return;
    // A frame just outside the control, dark under light so it shows on any theme; round
    // controls get a ring.
    const Rect box = localBox(v.localRect());
    const float scale = std::max(transform.meanScale(), 1e-3f);
    const float pad = 14.0f / scale;
    const auto* image = v.getComponent<Image>();
    if (image && image->shape() == ImageShape::Circle) {
        const float r = std::min(std::fabs(box.width), std::fabs(box.height)) * 0.5f + pad;
        for (const auto& [half, color] :
             {std::pair{7.0f, kFocusShadow}, std::pair{3.5f, kFocusColor}}) {
            DrawItem& item = out_->items.emplace_back();
            item.kind = DrawKind::Ring;
            item.transform = transform;
            item.centre = box.center();
            item.radius = r + half / scale;
            item.inner = r - half / scale;
            item.color = color;
            const Rect around{item.centre.x - item.radius, item.centre.y - item.radius,
                              item.radius * 2, item.radius * 2};
            item.bounds = boundsOf(toOutput_ * transform, around, kRim);
        }
        return;
    }
    // Rounded like the control when it is (local units, box y grows downwards).
    const float x0 = box.x - pad, y0 = box.y - pad;
    const float x1 = box.x + box.width + pad, y1 = box.y + box.height + pad;
    float radius = 0;
    if (image && image->shape() == ImageShape::RoundedRectangle)
        radius = image->cornerRadius() + pad;
    radius = std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    std::vector<Vec2> outline;
    const Vec2 centres[4] = {{x1 - radius, y0 + radius},
                             {x1 - radius, y1 - radius},
                             {x0 + radius, y1 - radius},
                             {x0 + radius, y0 + radius}};
    constexpr int kSteps = 8;
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kSteps; ++i) {
            const float a =
                (static_cast<float>(corner) + static_cast<float>(i) / kSteps - 1.0f) * 1.5707963f;
            outline.push_back(centres[corner] + radius * Vec2{std::cos(a), std::sin(a)});
        }
    }
    outline.push_back(outline.front());
    for (const auto& [width, color] :
         {std::pair{14.0f, kFocusShadow}, std::pair{7.0f, kFocusColor}}) {
        DrawItem& item = out_->items.emplace_back();
        item.kind = DrawKind::Polyline;
        item.width = width;
        item.first = static_cast<std::uint32_t>(out_->points.size());
        item.count = static_cast<std::uint32_t>(outline.size());
        for (Vec2 c : outline) {
            const Vec2 p = transform.apply(c);
            out_->points.push_back({p, color, 0});
            item.bounds.add(boundsOf(toOutput_, {p.x, p.y, 0, 0}, width + kRim));
        }
    }
}

// Leaves out items wholly under a later opaque one (nothing of them would show): a cover counts
// inside its own clip, for items drawn in that clip or one nested in it. Layers count as one
// piece: what lies under a card is hidden by the card's body.
void DrawEmitter::occlude() {
    auto& items = out_->items;
    const std::size_t count = items.size();
    struct Scope {
        int parent;
        PixelBounds rect;
    };
    std::vector<Scope> scopes{{-1,
                               {{viewport_.x, viewport_.y},
                                {viewport_.x + viewport_.width, viewport_.y + viewport_.height}}}};
    std::vector<int> scopeOf(count, 0);
    std::vector<int> stack{0};
    for (std::size_t i = 0; i < count; ++i) {
        const DrawItem& item = items[i];
        if (item.kind == DrawKind::PushClip) {
            scopes.push_back({stack.back(), item.bounds});
            stack.push_back(static_cast<int>(scopes.size()) - 1);
        } else if (item.kind == DrawKind::PopClip) {
            for (std::uint32_t k = 0; k < item.count && stack.size() > 1; ++k) stack.pop_back();
        }
        scopeOf[i] = stack.back();
    }
    auto nestedIn = [&](int inner, int outer) {
        for (int s = inner; s >= 0; s = scopes[static_cast<std::size_t>(s)].parent)
            if (s == outer) return true;
        return false;
    };
    struct Cover {
        PixelBounds inside;
        int scope;
    };
    std::vector<Cover> covers;
    auto hidden = [&](const PixelBounds& b, int scope) {
        for (const Cover& c : covers)
            if (c.inside.covers(b) && nestedIn(scope, c.scope)) return true;
        return false;
    };
    auto addCover = [&](const DrawItem& item, int scope) {
        PixelBounds inside;
        if (!opaqueInside(item, options_.letterbox, inside)) return;
        const PixelBounds& clip = scopes[static_cast<std::size_t>(scope)].rect;
        inside.lo = glm::max(inside.lo, clip.lo);
        inside.hi = glm::min(inside.hi, clip.hi);
        // Small covers hide little and cost a test for every item before them.
        if (inside.hi.x - inside.lo.x < 16 || inside.hi.y - inside.lo.y < 16) return;
        covers.push_back({inside, scope});
    };
    std::vector<char> drop(count, 0);
    for (std::size_t n = count; n-- > 0;) {
        const DrawItem& item = items[n];
        switch (item.kind) {
            case DrawKind::PushClip:
            case DrawKind::PopClip:
            case DrawKind::BeginLayer:
                continue;
            case DrawKind::EndLayer: {
                std::size_t b = n;
                while (b > 0 && items[b].kind != DrawKind::BeginLayer) --b;
                if (hidden(items[b].bounds, scopeOf[b])) {
                    for (std::size_t i = b; i <= n; ++i) drop[i] = 1;
                    ++out_->culled;
                } else if (items[b].count == 1 && b + 1 < n) {
                    // Its root's own image is drawn first: an opaque card body hides what is
                    // under it (the layer lands within half a pixel of its items).
                    addCover(items[b + 1], scopeOf[b]);
                }
                n = b;
                continue;
            }
            default:
                break;
        }
        if (hidden(item.bounds, scopeOf[n])) {
            drop[n] = 1;
            ++out_->culled;
            continue;
        }
        addCover(item, scopeOf[n]);
    }
    std::size_t w = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if (drop[r]) continue;
        items[w++] = items[r];
    }
    items.resize(w);
    // Layers' ends moved with what was left out before them.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == DrawKind::BeginLayer) {
            std::size_t e = i + 1;
            while (items[e].kind != DrawKind::EndLayer) ++e;
            items[i].end = static_cast<std::uint32_t>(e);
        }
}

}  // namespace lp
