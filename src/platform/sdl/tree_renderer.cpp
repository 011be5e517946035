#include "platform/sdl/tree_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/drawing.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/ui.h"

#include <spdlog/spdlog.h>

namespace lp {

namespace {
constexpr Color kFocusColor{1.0f, 0.83f, 0.29f, 1.0f};
constexpr Color kFocusShadow{0.05f, 0.05f, 0.1f, 0.55f};
}  // namespace

namespace {

// World xy (y up, 1 unit = 100 canvas units, origin at the canvas centre) -> canvas (y down).
const Affine2 kWorldToCanvas{{kCanvasUnitsPerWorldUnit, 0},
                             {0, -kCanvasUnitsPerWorldUnit},
                             {kCanvasWidth * 0.5f, kCanvasHeight * 0.5f}};

Vec2 canvasPoint(Vec3 world) {
    return worldToCanvas(world);
}

}  // namespace

Affine2 canvasTransform(const Mat4& world) {
    // The painter's local space is y down; views are y up: flip before the view's matrix.
    return kWorldToCanvas * Affine2::fromMatrix(world) * Affine2::scaling({1, -1});
}

Rect localBox(const Rect& r) {
    return {r.x, -(r.y + r.height), r.width, r.height};
}

TextStyle styleOf(const Text& text) {
    TextStyle s;
    s.font = text.font();
    if (s.font == "text" && text.bold()) s.font = "text-bold";
    s.size = text.fontSize();
    s.color = text.color();
    s.halign = text.horizontalAlignment();
    s.valign = text.verticalAlignment();
    s.wrap = text.wrap();
    return s;
}

TreeRenderer::TreeRenderer(Painter& painter, ImageLibrary& images, TextRenderer& text,
                           std::filesystem::path imagesDir)
    : painter_(painter), images_(images), text_(text), imagesDir_(std::move(imagesDir)) {}

SpriteId TreeRenderer::sprite(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    SpriteId id;
    std::string error;
    for (const char* ext : {".svg", ".png"}) {
        const auto path = imagesDir_ / (name + ext);
        if (!std::filesystem::exists(path)) continue;
        auto loaded = images_.load(path.string());
        if (loaded) {
            id = *loaded;
            break;
        }
        error = loaded.error();
    }
    if (!id) {
        debugLog().warn("{}", error.empty() ? "no image '" + (imagesDir_ / name).string() +
                                                  ".svg' (or .png); drawing the plain shape"
                                            : error);
    }
    sprites_.emplace(name, id);
    return id;
}

namespace {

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

bool overlaps(Vec2 lo, Vec2 hi, const Rect& r) {
    return hi.x > r.x && lo.x < r.x + r.width && hi.y > r.y && lo.y < r.y + r.height;
}

}  // namespace

namespace {

SDL_Rect pixelRect(const Rect& p) {
    return SDL_Rect{
        static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
        std::max(0, static_cast<int>(std::ceil(p.x + p.width)) - static_cast<int>(std::floor(p.x))),
        std::max(0,
                 static_cast<int>(std::ceil(p.y + p.height)) - static_cast<int>(std::floor(p.y)))};
}

// A plain opaque rectangle in the clear colour over the whole canvas draws nothing new on a
// freshly cleared frame: the menu's background.
bool isClearFill(const Image& image, const Rect& rect, const Painter& painter, float opacity,
                 float shade, Color clear) {
    if (!image.sprite().empty() || image.shape() != ImageShape::Rectangle || opacity < 1.0f ||
        shade != 1.0f || image.fillAmount() < 1.0f)
        return false;
    const Color c = image.color();
    auto byte = [](float v) { return std::lround(std::clamp(v, 0.0f, 1.0f) * 255); };
    if (c.a < 1.0f || byte(c.r) != byte(clear.r) || byte(c.g) != byte(clear.g) ||
        byte(c.b) != byte(clear.b))
        return false;
    const Rect box = localBox(rect);
    const Vec2 lo = painter.toOutput({box.x, box.y});
    const Vec2 hi = painter.toOutput({box.x + box.width, box.y + box.height});
    const Rect v = painter.letterbox().viewport();
    return std::min(lo.x, hi.x) <= v.x + 0.01f && std::min(lo.y, hi.y) <= v.y + 0.01f &&
           std::max(lo.x, hi.x) >= v.x + v.width - 0.01f &&
           std::max(lo.y, hi.y) >= v.y + v.height - 0.01f;
}

}  // namespace

TreeRenderer::~TreeRenderer() {
    for (auto& [view, layer] : layers_)
        if (layer.texture) SDL_DestroyTexture(layer.texture);
    if (scratch_) SDL_DestroyTexture(scratch_);
}

void TreeRenderer::dropTextures() {
    text_.clearCache();
    images_.dropTextures();
    for (auto& [view, layer] : layers_)
        if (layer.texture) SDL_DestroyTexture(layer.texture);
    layers_.clear();
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchW_ = scratchH_ = 0;
}

void TreeRenderer::setClip() {
    SDL_Renderer* renderer = painter_.renderer();
    painter_.submit();    // what is batched belongs to the old clip
    if (noCull_) return;  // a layer's texture has no clip of its own
    if (clips_.empty()) {
        const SDL_Rect canvasClip = pixelRect(viewport_);
        SDL_RenderSetClipRect(renderer, &canvasClip);
        return;
    }
    const SDL_Rect rect = pixelRect(clips_.back().pixels);
    SDL_RenderSetClipRect(renderer, &rect);
}

Rect TreeRenderer::visibleArea() const {
    if (noCull_) return {-1e9f, -1e9f, 2e9f, 2e9f};
    if (clips_.empty()) return viewport_;
    const Rect& c = clips_.back().pixels;
    const float x0 = std::max(c.x, viewport_.x), y0 = std::max(c.y, viewport_.y);
    const float x1 = std::min(c.x + c.width, viewport_.x + viewport_.width);
    const float y1 = std::min(c.y + c.height, viewport_.y + viewport_.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void TreeRenderer::render(const Runtime& runtime) {
    drawn_ = 0;
    culled_ = 0;
    layersReused_ = layersRedrawn_ = 0;
    ++frame_;
    deferred_.clear();
    clips_.clear();
    clear_ = runtime.camera().clearColor();
    SDL_Renderer* renderer = painter_.renderer();
    painter_.setBatching(true);
    // Nothing draws outside the canvas: the bars keep the clear colour.
    viewport_ = painter_.letterbox().viewport();
    const SDL_Rect canvasClip = pixelRect(viewport_);
    SDL_RenderSetClipRect(renderer, &canvasClip);

    recording_ = false;
    layerVisits_.clear();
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
            bool popped = false;
            while (!clips_.empty() && clips_.back().depth >= d.depth) {
                clips_.pop_back();
                popped = true;
            }
            if (popped) setClip();
            recording_ = true;
            layerDepth_ = d.depth;
            layerVisits_.assign(1, d);
            return;
        }
        drawVisit(d);
    });
    if (recording_) finishLayer();
    clips_.clear();
    setClip();
    // The scratch target is only needed while a layer is drawn again: not kept between.
    if (scratch_ && layersRedrawn_ > 0) {
        SDL_DestroyTexture(scratch_);
        scratch_ = nullptr;
        scratchW_ = scratchH_ = 0;
    }
    // Layers not drawn for a while let their textures go, and all of them together stay
    // within a budget (the least recently drawn go first).
    constexpr std::size_t kLayerBytes = 16u << 20;
    std::size_t bytes = 0;
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (frame_ - it->second.used > 120) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = layers_.erase(it);
        } else {
            bytes += static_cast<std::size_t>(it->second.width) * it->second.height * 4;
            ++it;
        }
    }
    while (bytes > kLayerBytes && layers_.size() > 1) {
        auto oldest = layers_.begin();
        for (auto it = layers_.begin(); it != layers_.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        bytes -= static_cast<std::size_t>(oldest->second.width) * oldest->second.height * 4;
        if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
        layers_.erase(oldest);
    }

    // Lines and bursts with a positive sorting order go over everything else.
    std::stable_sort(deferred_.begin(), deferred_.end(),
                     [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
    for (const Deferred& d : deferred_) {
        if (auto* line = dynamic_cast<const PolylineRenderer*>(d.component))
            drawPolyline(*line, d.opacity);
        else if (auto* burst = dynamic_cast<const ParticleBurst*>(d.component))
            drawParticles(*burst, d.opacity);
    }
    drawFocus(runtime);
    painter_.endFrame();
    painter_.setBatching(false);
    SDL_RenderSetClipRect(renderer, nullptr);
    painter_.setTransform(Affine2::identity());
    painter_.setOpacity(1);
}

void TreeRenderer::drawVisit(const DrawVisit& d) {
    // Leaving a masked subtree: drop its clip.
    bool popped = false;
    while (!clips_.empty() && clips_.back().depth >= d.depth) {
        clips_.pop_back();
        popped = true;
    }
    if (popped) setClip();
    if (d.opacity <= 0) return;

    const Affine2 transform = canvasTransform(d.drawn);
    // A view shrunk to nothing (a hidden popup at scale 0) draws nothing, not even the
    // anti-aliased rim of its shape; its children may still draw, so only skip its own.
    const bool collapsed = std::fabs(transform.determinant()) < 1e-12f;
    const WindowFill* fill = d.view->getComponent<WindowFill>();
    if (fill && (!fill->isActiveAndEnabled() || inLayer_)) fill = nullptr;
    const Rect rect =
        fill ? grownToWindow(d.view->localRect(), transform, painter_.letterbox(), *fill)
             : d.view->localRect();
    if (fill) {
        // Past the canvas' clip for its own images, back inside for everything after.
        painter_.submit();
        SDL_RenderSetClipRect(painter_.renderer(), nullptr);
    }
    painter_.setTransform(transform);
    painter_.setOpacity(d.opacity);
    // The view's rectangle in output pixels, to skip what lies outside the viewport or the
    // mask around it (lines and bursts live in world space and always draw).
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    {
        const Rect box = localBox(rect);
        for (Vec2 c :
             {Vec2{box.x, box.y}, Vec2{box.x + box.width, box.y}, Vec2{box.x, box.y + box.height},
              Vec2{box.x + box.width, box.y + box.height}}) {
            const Vec2 p = painter_.toOutput(c);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    const Rect area = fill
                          ? Rect{0, 0, painter_.letterbox().output.x, painter_.letterbox().output.y}
                          : visibleArea();
    constexpr float kRim = 2.0f;  // the soft rim of a shape, with room to spare
    const bool shapeShows = overlaps(lo - kRim, hi + kRim, area);
    bool drew = false;
    for (const auto& c : d.view->components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (collapsed && !dynamic_cast<const PolylineRenderer*>(c.get()) &&
            !dynamic_cast<const ParticleBurst*>(c.get()))
            continue;  // lines and bursts live in world space, not in the view's rectangle
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            if (!shapeShows) {
                ++culled_;
                continue;
            }
            if (drawn_ == 0 && !noCull_ && clips_.empty() &&
                isClearFill(*image, rect, painter_, d.opacity, d.shade, clear_)) {
                drew = true;  // the cleared frame already shows it
                continue;
            }
            // Shapes of a layer are kept in its texture, not as geometry.
            painter_.cacheNextShape(inLayer_ ? nullptr : image);
            drawImage(*image, rect, d.shade);
            painter_.cacheNextShape(nullptr);
            drew = true;
        } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
            const float reach = textReach(*text) * painter_.pixelScale() + kRim;
            if (!overlaps(lo - reach, hi + reach, area)) {
                ++culled_;
                continue;
            }
            drawText(*text, rect, d.shade);
            drew = true;
        } else if (auto* line = dynamic_cast<const PolylineRenderer*>(c.get())) {
            if (line->sortingOrder() > 0)
                deferred_.push_back({line->sortingOrder(), line, d.opacity});
            else
                drawPolyline(*line, d.opacity);
            drew = true;
            painter_.setTransform(transform);  // lines draw in canvas space
        } else if (auto* burst = dynamic_cast<const ParticleBurst*>(c.get())) {
            if (burst->sortingOrder() > 0)
                deferred_.push_back({burst->sortingOrder(), burst, d.opacity});
            else
                drawParticles(*burst, d.opacity);
            drew = true;
            painter_.setTransform(transform);
        }
    }
    if (drew) ++drawn_;
    if (fill) setClip();

    if (auto* mask = d.view->getComponent<RectMask>(); mask && mask->enabled()) {
        // Clip to the bounds of the mask's rectangle in output pixels (masks are upright).
        const Rect box = localBox(rect);
        const Vec2 corners[4] = {{box.x, box.y},
                                 {box.x + box.width, box.y},
                                 {box.x, box.y + box.height},
                                 {box.x + box.width, box.y + box.height}};
        Vec2 mlo{1e9f, 1e9f}, mhi{-1e9f, -1e9f};
        for (Vec2 c : corners) {
            const Vec2 p = painter_.toOutput(c);
            mlo = glm::min(mlo, p);
            mhi = glm::max(mhi, p);
        }
        {
            const Rect& outer = clips_.empty() ? viewport_ : clips_.back().pixels;
            mlo = glm::max(mlo, Vec2{outer.x, outer.y});
            mhi = glm::min(mhi, Vec2{outer.x + outer.width, outer.y + outer.height});
        }
        mhi = glm::max(mhi, mlo);
        clips_.push_back({d.depth, {mlo.x, mlo.y, mhi.x - mlo.x, mhi.y - mlo.y}});
        setClip();
    }
}

namespace {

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
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    // Places and sizes to a 64th of a unit: a layer moved far by a scroll computes its
    // children's relative places with different rounding, which is no change.
    void near(float v) { add(std::lround(v * 64.0f)); }
    void near(Vec2 v) {
        near(v.x);
        near(v.y);
    }
};

// The largest fully opaque rectangle about the middle of a layer's pixels (a card's body
// inside its rounded rim), found by insetting the middle row's and column's opaque spans until
// everything inside is opaque; empty when there is none worth copying on its own.
SDL_Rect opaqueInside(const std::vector<std::uint32_t>& px, int w, int h) {
    auto opaque = [&](int x, int y) {
        return (px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(x)] >>
                24) == 255;
    };
    if (w < 16 || h < 16 || !opaque(w / 2, h / 2)) return {0, 0, 0, 0};
    int x0 = w / 2, x1 = w / 2, y0 = h / 2, y1 = h / 2;
    while (x0 > 0 && opaque(x0 - 1, h / 2)) --x0;
    while (x1 < w - 1 && opaque(x1 + 1, h / 2)) ++x1;
    while (y0 > 0 && opaque(w / 2, y0 - 1)) --y0;
    while (y1 < h - 1 && opaque(w / 2, y1 + 1)) ++y1;
    for (int inset = 0; inset < std::min(x1 - x0, y1 - y0) / 3; inset += 2) {
        const SDL_Rect r{x0 + inset, y0 + inset, x1 - x0 + 1 - 2 * inset, y1 - y0 + 1 - 2 * inset};
        bool all = true;
        for (int y = r.y; y < r.y + r.h && all; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (!opaque(x, y)) {
                    all = false;
                    break;
                }
        if (all) return r;
    }
    return {0, 0, 0, 0};
}

Affine2 inverse(const Affine2& a) {
    const float det = a.determinant();
    const Vec2 x{a.y.y / det, -a.x.y / det}, y{-a.y.x / det, a.x.x / det};
    return {x, y, -(x * a.t.x + y * a.t.y)};
}

}  // namespace

void TreeRenderer::finishLayer() {
    recording_ = false;
    std::vector<DrawVisit> visits;
    visits.swap(layerVisits_);
    if (visits.empty()) return;
    const DrawVisit& root = visits.front();
    const Affine2 rootTransform = canvasTransform(root.drawn);
    const Letterbox box = painter_.letterbox();
    // Eligible: fully opaque, not collapsed, nothing inside that clips, bursts, sorts over
    // the rest or lives in world space.
    bool eligible =
        layerCaching_ && root.opacity >= 1.0f && std::fabs(rootTransform.determinant()) > 1e-6f;
    for (const DrawVisit& v : visits) {
        if (!eligible) break;
        if (v.view->getComponent<RectMask>()) eligible = false;
        for (const auto& c : v.view->components()) {
            if (dynamic_cast<const ParticleBurst*>(c.get())) eligible = false;
            if (auto* line = dynamic_cast<const PolylineRenderer*>(c.get());
                line && (line->useWorldSpace() || line->sortingOrder() > 0))
                eligible = false;
        }
    }
    if (!eligible) {
        for (const DrawVisit& v : visits) drawVisit(v);
        return;
    }
    inLayer_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inLayer_};

    // The layer sits on whole output pixels, so its texture composites exactly.
    const Affine2 full = Affine2{{box.scale, 0}, {0, box.scale}, box.offset} * rootTransform;
    const Vec2 snapped{std::round(full.t.x), std::round(full.t.y)};
    const Vec2 shift = snapped - full.t;

    // What it looks like, relative to itself: any change inside means drawing it again.
    Hasher key;
    key.add(full.x);
    key.add(full.y);
    const Affine2 toRoot = inverse(rootTransform);
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const DrawVisit& v : visits) {
        const Affine2 t = canvasTransform(v.drawn);
        const Affine2 rel = toRoot * t;
        key.add(v.view);
        key.near(rel.x);
        key.near(rel.y);
        key.near(rel.t);
        key.add(v.opacity);
        key.add(v.shade);
        key.add(v.depth);
        const Rect r = v.view->localRect();
        key.add(r);
        bool shows = false;
        for (const auto& c : v.view->components()) {
            const bool on = c->isActiveAndEnabled();
            key.add(c.get());
            key.add(on);
            if (!on) continue;
            if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
                key.add(g->revision());
                key.add(g->color());
                if (auto* text = dynamic_cast<const Text*>(g)) key.add(text->text());
                shows = true;
            } else if (auto* line = dynamic_cast<const PolylineRenderer*>(c.get())) {
                key.add(line->width());
                for (const Vec3& p : line->positions()) key.add(p);
                key.add(line->colorAt(0));
                key.add(line->colorAt(1));
                shows = true;
            }
        }
        if (!shows) continue;
        // Its reach in output pixels around the layer's origin; text and lines may overflow
        // their rectangles, so a margin of a text's size goes around each.
        const Rect b = localBox(r);
        float reach = 4.0f;
        if (auto* text = v.view->getComponent<Text>()) reach += text->fontSize() * box.scale;
        if (auto* line = v.view->getComponent<PolylineRenderer>())
            reach += line->width() * box.scale * t.meanScale();
        // From the rounded relative place, so equal keys always give equal bounds.
        auto q = [](Vec2 v) {
            return Vec2{std::round(v.x * 64.0f), std::round(v.y * 64.0f)} / 64.0f;
        };
        Affine2 linear = full;
        linear.t = {0, 0};
        const Affine2 out = linear * Affine2{q(rel.x), q(rel.y), q(rel.t)};
        for (Vec2 c : {Vec2{b.x, b.y}, Vec2{b.x + b.width, b.y}, Vec2{b.x, b.y + b.height},
                       Vec2{b.x + b.width, b.y + b.height}}) {
            const Vec2 p = out.apply(c);
            lo = glm::min(lo, p - reach);
            hi = glm::max(hi, p + reach);
        }
    }
    if (lo.x > hi.x) return;  // nothing in it draws
    const Vec2 origin{std::floor(lo.x), std::floor(lo.y)};
    const int width = static_cast<int>(std::ceil(hi.x - origin.x));
    const int height = static_cast<int>(std::ceil(hi.y - origin.y));
    key.add(origin);

    // The layer's place in the frame, whole pixels.
    const Vec2 at = snapped + origin;
    const Rect area = visibleArea();
    if (!overlaps(at, at + Vec2{static_cast<float>(width), static_cast<float>(height)}, area)) {
        ++culled_;
        return;
    }

    SDL_Renderer* renderer = painter_.renderer();
    LayerTexture& layer = layers_[root.view];
    layer.used = frame_;
    if (!layerCaching_) layer.key = 0;
    // A layer changing size or turning (growing with the list's wave) would need a new texture
    // every frame: it is drawn directly until it keeps its size for a frame.
    const bool steady = layer.linear[0] == full.x && layer.linear[1] == full.y;
    layer.linear[0] = full.x;
    layer.linear[1] = full.y;
    // Caching off draws the same snapped layer directly: the two look alike.
    const bool fits =
        layerCaching_ && steady && width > 0 && height > 0 && width <= 4096 && height <= 4096;
    if (fits && (layer.key != key.h || !layer.texture)) {
        // Drawn into the scratch target with the layer's own shift, read back, and kept with
        // straight alpha, which every renderer composites alike.
        painter_.submit();
        if (!scratch_ || scratchW_ < width || scratchH_ < height) {
            if (scratch_) SDL_DestroyTexture(scratch_);
            scratchW_ = std::max(scratchW_, width);
            scratchH_ = std::max(scratchH_, height);
            scratch_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, scratchW_, scratchH_);
        }
        if (layer.texture && (layer.width != width || layer.height != height)) {
            SDL_DestroyTexture(layer.texture);
            layer.texture = nullptr;
        }
        if (!layer.texture) {
            layer.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, width, height);
            if (layer.texture) {
                SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_BLEND);
                // Composited pixel for pixel: nearest sampling is exact, and cheapest.
                SDL_SetTextureScaleMode(layer.texture, SDL_ScaleModeNearest);
            }
        }
        if (scratch_ && layer.texture && SDL_SetRenderTarget(renderer, scratch_) == 0) {
            SDL_RenderSetClipRect(renderer, nullptr);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
            SDL_RenderClear(renderer);
            Letterbox inTexture = box;
            inTexture.offset += shift - at;
            painter_.setLetterbox(inTexture);
            const auto clips = clips_;
            clips_.clear();
            noCull_ = true;
            for (const DrawVisit& v : visits) drawVisit(v);
            painter_.submit();
            noCull_ = false;
            clips_ = clips;
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                              static_cast<std::size_t>(height));
            const SDL_Rect part{0, 0, width, height};
            const bool read = SDL_RenderReadPixels(renderer, &part, SDL_PIXELFORMAT_ARGB8888,
                                                   pixels.data(), width * 4) == 0;
            SDL_SetRenderTarget(renderer, nullptr);
            painter_.setLetterbox(box);
            setClip();
            if (read) {
                // Blending onto clear pixels leaves colour times alpha: divide it out.
                for (std::uint32_t& px : pixels) {
                    const std::uint32_t a = px >> 24;
                    if (a == 0 || a == 255) continue;
                    auto un = [a](std::uint32_t c) {
                        return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                    };
                    px = (a << 24) | (un((px >> 16) & 255) << 16) | (un((px >> 8) & 255) << 8) |
                         un(px & 255);
                }
                SDL_UpdateTexture(layer.texture, nullptr, pixels.data(), width * 4);
                layer.opaque = opaqueInside(pixels, width, height);
                layer.key = key.h;
                layer.width = width;
                layer.height = height;
                ++layersRedrawn_;
            } else {
                layer.key = 0;
            }
        }
    } else if (fits) {
        ++layersReused_;
    }
    if (!fits || !layer.texture || layer.key != key.h) {
        // No texture to be had: the same pixels, drawn directly.
        Letterbox moved = box;
        moved.offset += shift;
        painter_.setLetterbox(moved);
        for (const DrawVisit& v : visits) drawVisit(v);
        painter_.submit();
        painter_.setLetterbox(box);
        return;
    }
    painter_.submit();
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const SDL_Rect& o = layer.opaque;
    if (o.w <= 0 || o.h <= 0) {
        const SDL_Rect dst{x, y, width, height};
        SDL_RenderCopy(renderer, layer.texture, nullptr, &dst);
    } else {
        // The opaque middle is copied, only the rim around it blends.
        SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_NONE);
        const SDL_Rect middle{x + o.x, y + o.y, o.w, o.h};
        SDL_RenderCopy(renderer, layer.texture, &o, &middle);
        SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_BLEND);
        const SDL_Rect rims[4] = {{0, 0, width, o.y},
                                  {0, o.y + o.h, width, height - o.y - o.h},
                                  {0, o.y, o.x, o.h},
                                  {o.x + o.w, o.y, width - o.x - o.w, o.h}};
        for (const SDL_Rect& r : rims) {
            if (r.w <= 0 || r.h <= 0) continue;
            const SDL_Rect dst{x + r.x, y + r.y, r.w, r.h};
            SDL_RenderCopy(renderer, layer.texture, &r, &dst);
        }
    }
    drawn_ += static_cast<int>(visits.size());
}

void TreeRenderer::drawFocus(const Runtime& runtime) {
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
    painter_.setTransform(transform);
    painter_.setOpacity(1);
    const auto* image = v.getComponent<Image>();
    if (image && image->shape() == ImageShape::Circle) {
        const float r = std::min(std::fabs(box.width), std::fabs(box.height)) * 0.5f + pad;
        painter_.ring(box.center(), r + 7.0f / scale, r - 7.0f / scale, kFocusShadow);
        painter_.ring(box.center(), r + 3.5f / scale, r - 3.5f / scale, kFocusColor);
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
    painter_.setTransform(Affine2::identity());
    for (const auto& [width, color] :
         {std::pair{14.0f, kFocusShadow}, std::pair{7.0f, kFocusColor}}) {
        std::vector<LinePoint> points;
        for (Vec2 c : outline) points.push_back({transform.apply(c), color});
        painter_.polyline(points, width);
    }
}

namespace {
Color shaded(Color c, float shade) {
    return {c.r * shade, c.g * shade, c.b * shade, c.a};
}
}  // namespace

void TreeRenderer::drawImage(const Image& image, const Rect& rect, float shade) {
    const Color color = shaded(image.color(), shade);
    const float fill = std::clamp(image.fillAmount(), 0.0f, 1.0f);
    if (color.a <= 0 || fill <= 0 || rect.width == 0 || rect.height == 0) return;
    Rect box = localBox(rect);
    const Vec2 centre = box.center();
    const float radius = std::min(std::fabs(box.width), std::fabs(box.height)) * 0.5f;
    if (image.preserveAspect())
        box = {centre.x - radius, centre.y - radius, radius * 2, radius * 2};
    const float inner =
        image.shape() == ImageShape::Ring ? std::max(0.0f, radius - image.ringThickness()) : 0.0f;
    if (fill < 1.0f) {
        // A partial fill is a sector of the image's disc (or ring), from the top, clockwise.
        painter_.radialFill(centre, radius, inner, fill, color);
        return;
    }
    if (!image.sprite().empty()) {
        if (SpriteId id = sprite(image.sprite())) {
            painter_.drawSprite(id, box, color);
            return;
        }
    }
    switch (image.shape()) {
        case ImageShape::Rectangle:
            painter_.fillRect(box, color);
            break;
        case ImageShape::RoundedRectangle:
            painter_.fillRoundedRect(box, image.cornerRadius(), color);
            break;
        case ImageShape::Circle:
            painter_.fillCircle(centre, radius, color);
            break;
        case ImageShape::Ring:
            painter_.ring(centre, radius, inner, color);
            break;
    }
}

void TreeRenderer::drawText(const Text& text, const Rect& rect, float shade) {
    if (text.text().empty()) return;
    TextStyle style = styleOf(text);
    style.color = shaded(style.color, shade);
    text_.draw(painter_, text.text(), localBox(rect), style);
}

void TreeRenderer::drawPolyline(const PolylineRenderer& line, float opacity) {
    if (!line.visible()) return;
    const std::vector<Vec3> world = line.worldPositions();
    const std::vector<float> params = line.pointParameters();
    std::vector<LinePoint> points;
    points.reserve(world.size());
    for (std::size_t i = 0; i < world.size(); ++i)
        points.push_back({canvasPoint(world[i]), line.colorAt(i < params.size() ? params[i] : 0)});
    // Width is in the points' space: world units, or the view's local units.
    float width = line.width() * kCanvasUnitsPerWorldUnit;
    if (!line.useWorldSpace()) width *= Affine2::fromMatrix(line.view().worldMatrix()).meanScale();
    painter_.setTransform(Affine2::identity());
    painter_.setOpacity(opacity);
    painter_.polyline(points, width);
}

void TreeRenderer::drawParticles(const ParticleBurst& burst, float opacity) {
    const auto& live = burst.particles();
    if (live.empty()) return;
    const ParticleDefinition& def = burst.definition();
    painter_.setTransform(Affine2::identity());
    painter_.setOpacity(opacity);
    if (def.shape == ParticleShape::Square) {
        for (const auto& p : live) {
            const Vec2 c = canvasPoint(p.position);
            const float s = p.size * kCanvasUnitsPerWorldUnit;
            painter_.fillRect({c.x - s * 0.5f, c.y - s * 0.5f, s, s}, p.color);
        }
        return;
    }
    std::vector<Particle> quads;
    quads.reserve(live.size());
    for (const auto& p : live)
        quads.push_back({canvasPoint(p.position), p.size * kCanvasUnitsPerWorldUnit, 0, p.color});
    SpriteId id;
    if (def.shape == ParticleShape::Sprite && !def.sprite.empty()) id = sprite(def.sprite);
    painter_.drawParticles(quads, id);
}

Vec2 FontTextMeasurer::measure(const Text& text, float maxWidth) const {
    TextStyle style = styleOf(text);
    if (maxWidth > 0) style.wrap = true;
    return text_->measure(text.text(), style, maxWidth > 0 ? maxWidth : 1e9f);
}

}  // namespace lp
