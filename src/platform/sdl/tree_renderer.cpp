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

void TreeRenderer::render(const Runtime& runtime) {
    drawn_ = 0;
    culled_ = 0;
    deferred_.clear();
    clips_.clear();
    SDL_Renderer* renderer = painter_.renderer();
    painter_.setBatching(true);
    // Nothing draws outside the canvas: the bars keep the clear colour.
    const Rect viewport = painter_.letterbox().viewport();
    auto pixelRect = [](const Rect& p) {
        return SDL_Rect{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
                        std::max(0, static_cast<int>(std::ceil(p.x + p.width)) -
                                        static_cast<int>(std::floor(p.x))),
                        std::max(0, static_cast<int>(std::ceil(p.y + p.height)) -
                                        static_cast<int>(std::floor(p.y)))};
    };
    const SDL_Rect canvasClip = pixelRect(viewport);
    SDL_RenderSetClipRect(renderer, &canvasClip);

    auto setClip = [&] {
        painter_.submit();  // what is batched belongs to the old clip
        if (clips_.empty()) {
            SDL_RenderSetClipRect(renderer, &canvasClip);
            return;
        }
        const SDL_Rect rect = pixelRect(clips_.back().pixels);
        SDL_RenderSetClipRect(renderer, &rect);
    };
    // Where anything drawn now can show, in output pixels.
    auto visibleArea = [&]() -> Rect {
        if (clips_.empty()) return viewport;
        const Rect& c = clips_.back().pixels;
        const float x0 = std::max(c.x, viewport.x), y0 = std::max(c.y, viewport.y);
        const float x1 = std::min(c.x + c.width, viewport.x + viewport.width);
        const float y1 = std::min(c.y + c.height, viewport.y + viewport.height);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    };

    visitDrawOrder(runtime, [&](const DrawVisit& d) {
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
        if (fill && !fill->isActiveAndEnabled()) fill = nullptr;
        const Rect rect =
            fill ? grownToWindow(d.view->localRect(), transform, painter_.letterbox(), *fill)
                 : d.view->localRect();
        if (fill) {
            // Past the canvas' clip for its own images, back inside for everything after.
            painter_.submit();
            SDL_RenderSetClipRect(renderer, nullptr);
        }
        painter_.setTransform(transform);
        painter_.setOpacity(d.opacity);
        // The view's rectangle in output pixels, to skip what lies outside the viewport or the
        // mask around it (lines and bursts live in world space and always draw).
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        {
            const Rect box = localBox(rect);
            for (Vec2 c :
                 {Vec2{box.x, box.y}, Vec2{box.x + box.width, box.y},
                  Vec2{box.x, box.y + box.height}, Vec2{box.x + box.width, box.y + box.height}}) {
                const Vec2 p = painter_.toOutput(c);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        const Rect area =
            fill ? Rect{0, 0, painter_.letterbox().output.x, painter_.letterbox().output.y}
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
                painter_.cacheNextShape(image);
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
            Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
            for (Vec2 c : corners) {
                const Vec2 p = painter_.toOutput(c);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            {
                const Rect& outer = clips_.empty() ? viewport : clips_.back().pixels;
                lo = glm::max(lo, Vec2{outer.x, outer.y});
                hi = glm::min(hi, Vec2{outer.x + outer.width, outer.y + outer.height});
            }
            hi = glm::max(hi, lo);
            clips_.push_back({d.depth, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}});
            setClip();
        }
    });
    clips_.clear();
    setClip();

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
