/*
 * Turns shapes, lines, sprites and particles in local units into SDL draws, with soft one-pixel
 * rims on tessellated shapes. Coordinates pass through full_, the letterbox applied after the
 * local transform, and become output pixels before they are stored as vertices. Untextured
 * geometry gathers in one pending list that flush() sends in a single draw; code that draws at
 * once or needs a texture flushes first, so the painting order holds. With batching on, shapes
 * stay pending until such a flush or endFrame(). While an owner is set and batching is on, reuse()
 * replays a shape's stored vertices and remember() stores new ones.
 */
#include "platform/sdl/painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace lp {

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kFeather = 0.5f;  // half of the one-pixel soft rim

// Clamps before scaling, so an over-bright channel stays at 255 instead of wrapping round in the
// byte; 0.5 becomes 128.
SDL_Color toSdl(Color c) {
    auto b = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Gives a zero vector for a length too small to divide by, so coincident points produce no NaN;
// segmentOutput() tests for that zero.
Vec2 safeNormalize(Vec2 v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec2{0, 0};
}

// Keeps red, green and blue so that a rim fades in alpha alone. Fading to transparent black would
// darken the edge, as colour is interpolated between vertices too.
Color clearOf(Color c) {
    return {c.r, c.g, c.b, 0};
}

}  // namespace

// Without an image library drawSprite() draws nothing, and particles fall back to the built-in
// disc.
Painter::Painter(SDL_Renderer* renderer, ImageLibrary* images)
    : renderer_(renderer), images_(images) {
    // Builds full_ from the initial box and transform, so drawing works before either setter is
    // called.
    setLetterbox(box_);
    // A clip is exact on a GPU (a per-pixel test); the software renderer's scaled copies
    // resample a clipped sprite from a different first texel.
    SDL_RendererInfo info;
    // The order of the tests matters: info is filled only when the query succeeds. A failure
    // leaves exactClip_ false, which merely turns off the trimming in drawTexture().
    exactClip_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 std::string_view(info.name) != "software";
}

// The disc belongs to the painter, which must go before its renderer: SDL frees a renderer's
// textures along with it.
Painter::~Painter() {
    if (disc_) SDL_DestroyTexture(disc_);
}

void Painter::setLetterbox(const Letterbox& box) {
    box_ = box;
    setTransform(local_);
}

// Pending vertices are already output pixels, so a change of transform needs no flush. With a box
// scale of 2, an offset of (100, 0) and an identity local transform, the point (10, 5) lands at
// (120, 10).
void Painter::setTransform(const Affine2& local) {
    local_ = local;
    full_ = Affine2{{box_.scale, 0}, {0, box_.scale}, box_.offset} * local_;
}

void Painter::setOpacity(float value) {
    opacity_ = std::clamp(value, 0.0f, 1.0f);
}

// Takes a point in output pixels and a colour with opacity already applied. The returned index is
// good only until the next flush, which empties the list.
int Painter::addVertex(Vec2 p, Color c, Vec2 uv) {
    SDL_Vertex v;
    v.position = {p.x, p.y};
    v.color = toSdl(c);
    v.tex_coord = {uv.x, uv.y};
    vertices_.push_back(v);
    return static_cast<int>(vertices_.size()) - 1;
}

// Turning batching off sends what is pending at once, instead of leaving it to wait for the next
// shape.
void Painter::setBatching(bool on) {
    if (batching_ && !on) flush();
    batching_ = on;
}

// Forgets the owner so that a later shape without one is not stored in its place. It has to come
// after remember(), which needs both the owner and the vertices still in the list.
void Painter::shapeDone() {
    cacheOwner_ = nullptr;
    if (!batching_) flush();
}

// Replays the owner's stored shape if the key matches. The key holds the transform's axes but not
// its translation, so a shape moved by the transform still hits, while a scaled, turned or
// recoloured one misses and is built again.
bool Painter::reuse(const ShapeKey& key) {
    const void* owner = cacheOwner_;
    if (!owner || !batching_) return false;
    auto it = cache_.find(owner);
    if (it == cache_.end() || !(it->second.key == key)) return false;
    CachedShape& c = it->second;
    c.used = frame_;
    const int base = static_cast<int>(vertices_.size());
    // The stored vertices are output pixels from the time of storing. If full_.t was (100, 50)
    // then and is (130, 50) now, each vertex moves 30 pixels right.
    const Vec2 shift = full_.t - c.offset;
    if (shift == Vec2{0, 0}) {
        vertices_.insert(vertices_.end(), c.vertices.begin(), c.vertices.end());
    } else {
        for (SDL_Vertex v : c.vertices) {
            v.position.x += shift.x;
            v.position.y += shift.y;
            vertices_.push_back(v);
        }
    }
    // Stored indices count from the shape's own first vertex: with 40 vertices already pending, a
    // stored 3 becomes 43.
    for (int i : c.indices) indices_.push_back(base + i);
    shapeDone();
    return true;
}

// Copies everything appended since firstVertex and firstIndex, so no flush may happen between
// taking those marks and this call. An owner has one entry, which the newest shape replaces; a
// shape that produced no vertices is stored empty and replays as nothing.
void Painter::remember(const ShapeKey& key, std::size_t firstVertex, std::size_t firstIndex) {
    const void* owner = cacheOwner_;
    if (!owner || !batching_) return;
    CachedShape& c = cache_[owner];
    c.key = key;
    c.offset = full_.t;
    c.used = frame_;
    c.vertices.assign(vertices_.begin() + static_cast<std::ptrdiff_t>(firstVertex),
                      vertices_.end());
    c.indices.clear();
    const int base = static_cast<int>(firstVertex);
    for (std::size_t i = firstIndex; i < indices_.size(); ++i)
        c.indices.push_back(indices_[i] - base);
}

void Painter::endFrame() {
    flush();
    // Shapes that did not draw for a few seconds' worth of frames are gone or off screen.
    constexpr std::uint64_t kKeepFrames = 300;
    ++frame_;
    // A shape last used in frame 100 survives while the counter is at most 400 and is dropped when
    // it reaches 401.
    std::erase_if(cache_, [&](const auto& e) { return frame_ - e.second.used > kKeepFrames; });
}

// Builds the directions once per segment count. Both ends of each quarter are included, so
// neighbouring corners share a direction but apply it to different centres; that gives the
// straight sides. Two segments give 12 directions, the first three pointing up, up-right and
// right.
const std::vector<Vec2>& Painter::unitCorner(int segments) {
    auto& dirs = corners_[segments];
    if (dirs.empty()) {
        // Directions from "up", clockwise, over all four corners.
        dirs.reserve(static_cast<size_t>(segments + 1) * 4);
        for (int corner = 0; corner < 4; ++corner) {
            for (int i = 0; i <= segments; ++i) {
                const float turn = (corner + static_cast<float>(i) / segments) * 0.25f;
                dirs.push_back({std::sin(turn * kTau), -std::cos(turn * kTau)});
            }
        }
    }
    return dirs;
}

// The whole list is drawn with one texture, or in plain colour when it is null, so textured
// callers must flush before adding their own vertices. Clearing keeps the vectors' capacity for
// the next batch.
void Painter::flush(SDL_Texture* texture) {
    if (!indices_.empty())
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

int Painter::segmentsFor(float radiusPixels, float turns) const {
    // Enough that the chord strays well under a pixel from the true curve.
    const float n =
        std::ceil(std::fabs(turns) * (6.0f + 7.5f * std::sqrt(std::max(radiusPixels, 0.0f))));
    // The count grows with the square root of the radius, which keeps the chord error nearly
    // constant. A full turn at 100 pixels gives 6 + 75 = 81 segments, under a tenth of a pixel
    // off. At least 3 keeps a closed outline a polygon.
    return std::clamp(static_cast<int>(n), 3, 1024);
}

// Expects a convex outline in output pixels, in either winding, and a colour with opacity applied.
// Each corner is split into a solid vertex half a pixel inside and a clear one half a pixel
// outside; a fan fills the inside and a strip of quads forms the rim. The outline must not be
// scratch_ itself, which is cleared first.
void Painter::fillConvexOutput(std::span<const Vec2> outline, Color color) {
    // Drop repeated points so every edge has a direction.
    scratch_.clear();
    for (Vec2 p : outline)
        if (scratch_.empty() || glm::distance(scratch_.back(), p) > 1e-3f) scratch_.push_back(p);
    // The outline closes on itself, so its last point is checked against its first as well. Corner
    // arcs that meet, as on a pill shape, produce such repeats.
    while (scratch_.size() > 1 && glm::distance(scratch_.front(), scratch_.back()) <= 1e-3f)
        scratch_.pop_back();
    const size_t n = scratch_.size();
    if (n < 3 || color.a <= 0) return;

    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = scratch_[i], b = scratch_[(i + 1) % n];
        // Sums to twice the signed area: positive for clockwise on screen, as y points down. The
        // sign turns the edge normals outward for both windings, and a sum near zero means the
        // points lie on a line.
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-4f) return;
    const float side = area > 0 ? 1.0f : -1.0f;  // mirrored transforms flip the winding
    auto edgeNormal = [&](Vec2 a, Vec2 b) {
        const Vec2 e = safeNormalize(b - a);
        return Vec2{e.y, -e.x} * side;
    };

    const int base = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = scratch_[i];
        const Vec2 n1 = edgeNormal(scratch_[(i + n - 1) % n], p);
        const Vec2 n2 = edgeNormal(p, scratch_[(i + 1) % n]);
        // Miter offset: one unit away from both edges; capped at sharp corners.
        const float d = 1.0f + glm::dot(n1, n2);
        // At a square corner the normals (0, -1) and (1, 0) give d = 1 and an offset of (1, -1),
        // one unit from both edges. As a corner sharpens d nears zero and the division would throw
        // the point far out, hence the fixed length of 2.
        const Vec2 offset = d > 0.25f ? (n1 + n2) / d : safeNormalize(n1 + n2) * 2.0f;
        addVertex(p - offset * kFeather, color);           // base + 2i: inner
        addVertex(p + offset * kFeather, clearOf(color));  // base + 2i + 1: outer
    }
    // A fan from the middle: no slivers (which leave seams in the software rasteriser) and
    // smaller triangle bounds than a fan from a corner.
    Vec2 middle{0, 0};
    for (size_t i = 0; i < n; ++i) middle += scratch_[i];
    // The average of the corners lies inside a convex outline, so fan triangles from it do not
    // overlap.
    const int hub = addVertex(middle / static_cast<float>(n), color);
    for (size_t i = 0; i < n; ++i)
        indices_.insert(indices_.end(), {hub, base + 2 * static_cast<int>(i),
                                         base + 2 * static_cast<int>((i + 1) % n)});
    for (size_t i = 0; i < n; ++i) {
        const int a = base + 2 * static_cast<int>(i), b = base + 2 * static_cast<int>((i + 1) % n);
        // Two triangles per edge, from the solid inner pair to the clear outer pair; the modulo
        // joins the last corner to the first.
        indices_.insert(indices_.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
}

void Painter::fillRect(const Box& box, Color color) {
    // Unrotated rectangles (backgrounds, bars) take the renderer's own fast fill.
    if (full_.x.y == 0 && full_.y.x == 0) {
        const Vec2 a = toOutput({box.x, box.y}),
                   b = toOutput({box.x + box.width, box.y + box.height});
        const SDL_Color c = toSdl(apply(color));
        if (c.a == 0) return;
        // SDL's fill draws immediately, so pending shapes must go first or they would end up on
        // top of this rectangle.
        flush();
        // A mirrored transform swaps the corners, so the smaller coordinate and the absolute size
        // are taken.
        const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                          std::fabs(b.y - a.y)};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    const Vec2 outline[4] = {toOutput({box.x, box.y}), toOutput({box.x + box.width, box.y}),
                             toOutput({box.x + box.width, box.y + box.height}),
                             toOutput({box.x, box.y + box.height})};
    fillConvexOutput(outline, apply(color));
    shapeDone();
}

// The radius is held to half the shorter side: a 100 by 20 box asked for radius 30 gets 10 and
// becomes a pill.
void Painter::fillRoundedRect(const Box& box, float radius, Color color) {
    const float r =
        std::clamp(radius, 0.0f, std::min(std::fabs(box.width), std::fabs(box.height)) * 0.5f);
    // Rounding under a quarter of a pixel would not show, so the plain rectangle is used, and the
    // owner is dropped because rectangles are not cached.
    if (r * full_.maxScale() < 0.25f) {
        cacheOwner_ = nullptr;
        fillRect(box, color);
        return;
    }
    // The leading number separates the kinds of shape, so a ring cannot be taken for a circle of
    // the same owner. The colour already includes opacity, so a fading shape is built anew as it
    // changes.
    const ShapeKey key{1,       {box.x, box.y}, {box.width, box.height}, r, 0, apply(color),
                       full_.x, full_.y};
    if (reuse(key)) return;
    const std::size_t firstVertex = vertices_.size(), firstIndex = indices_.size();
    const int per = std::max(2, segmentsFor(r * full_.maxScale(), 0.25f));
    const std::vector<Vec2>& dirs = unitCorner(per);
    std::vector<Vec2>& outline = outline_;
    outline.clear();
    // Corner centres in drawing order (clockwise on screen), each sweeping a quarter turn.
    const Vec2 centres[4] = {{box.x + box.width - r, box.y + r},
                             {box.x + box.width - r, box.y + box.height - r},
                             {box.x + r, box.y + box.height - r},
                             {box.x + r, box.y + r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= per; ++i)
            outline.push_back(toOutput(centres[corner] + dirs[corner * (per + 1) + i] * r));
    }
    fillConvexOutput(outline, apply(color));
    remember(key, firstVertex, firstIndex);
    shapeDone();
}

void Painter::fillCircle(Vec2 center, float radius, Color color) {
    const ShapeKey key{2, center, {0, 0}, radius, 0, apply(color), full_.x, full_.y};
    if (reuse(key)) return;
    const std::size_t firstVertex = vertices_.size(), firstIndex = indices_.size();
    arcBand(center, radius, 0, 0, 1, apply(color));
    remember(key, firstVertex, firstIndex);
    shapeDone();
}

void Painter::ring(Vec2 center, float outerRadius, float innerRadius, Color color) {
    const ShapeKey key{3, center, {0, 0}, outerRadius, innerRadius, apply(color), full_.x, full_.y};
    if (reuse(key)) return;
    const std::size_t firstVertex = vertices_.size(), firstIndex = indices_.size();
    arcBand(center, outerRadius, innerRadius, 0, 1, apply(color));
    remember(key, firstVertex, firstIndex);
    shapeDone();
}

// Sweeps clockwise from the top: a fraction of 0.25 ends at the right. The negated test also turns
// away NaN. The cache is bypassed because keys such as ring() builds hold no fraction, and a
// stored sweep could be replayed at the wrong length.
void Painter::radialFill(Vec2 center, float outerRadius, float innerRadius, float fraction,
                         Color color) {
    if (!(fraction > 0)) return;
    cacheOwner_ = nullptr;
    arcBand(center, outerRadius, innerRadius, 0, std::min(fraction, 1.0f), apply(color));
    shapeDone();
}

// Takes the centre and radii in local units, the start and sweep in whole turns, and a colour with
// opacity applied. A full disc goes to the convex fill; everything else becomes a strip of quads
// along the arc.
void Painter::arcBand(Vec2 center, float outerRadius, float innerRadius, float startTurn,
                      float turns, Color color) {
    const float ro = std::fabs(outerRadius);
    const float ri = std::clamp(innerRadius, 0.0f, ro);
    if (ro <= 0 || color.a <= 0 || ri >= ro) return;
    const int n = segmentsFor(ro * full_.maxScale(), turns);
    auto dirAt = [&](int i) {
        const float t = (startTurn + turns * static_cast<float>(i) / n) * kTau;
        return Vec2{std::sin(t), -std::cos(t)};
    };
    if (turns >= 1.0f && ri <= 0) {
        std::vector<Vec2> outline(static_cast<size_t>(n));
        // Stops before step n, which would repeat the first point. The band below does include
        // step n, so a full ring closes there.
        for (int i = 0; i < n; ++i) outline[i] = toOutput(center + dirAt(i) * ro);
        fillConvexOutput(outline, color);
        return;
    }
    const Vec2 c = toOutput(center);
    const bool hollow = ri > 0;
    const int base = static_cast<int>(vertices_.size());
    // Four vertices per step: outer rim, outer core, inner core, inner rim.
    for (int i = 0; i <= n; ++i) {
        const Vec2 dir = dirAt(i);
        const Vec2 o = toOutput(center + dir * ro);
        const Vec2 in = hollow ? toOutput(center + dir * ri) : c;
        const Vec2 d = safeNormalize(o - c);
        // Shrinks the feather on a thin band so its two core edges cannot cross: at 0.6 pixels
        // thick h is 0.3 and they just meet.
        const float h = std::min(kFeather, glm::distance(o, in) * 0.5f);
        addVertex(o + d * h, clearOf(color));
        addVertex(o - d * h, color);
        addVertex(hollow ? in + d * h : c, color);
        // In a solid sector both inner vertices are the centre, in full colour; the middle strip
        // then narrows to triangles and the third strip is skipped.
        addVertex(hollow ? in - d * h : c, hollow ? clearOf(color) : color);
    }
    for (int i = 0; i < n; ++i) {
        const int a = base + 4 * i, b = a + 4;
        for (int k = 0; k < 3; ++k) {
            if (k == 2 && !hollow) break;
            indices_.insert(indices_.end(), {a + k, a + k + 1, b + k + 1, a + k, b + k + 1, b + k});
        }
    }
}

void Painter::drawSprite(SpriteId sprite, const Box& box, Color tint) {
    if (!images_) return;
    // Smaller than at rest (a pop-in, a turn): rasterised at its size at rest, or half that, a
    // quarter..., and drawn smaller, so the whole way up from nothing costs a few rasterisations
    // instead of one at every size step it passes, none drawn at less than half its pixels.
    auto fromRest = [](float pixels, float scale) {
        if (!(scale < 1.0f - 1e-3f) || !(scale > 1e-6f)) return pixels;
        // Dividing by the scale recovers the size at rest, then the power of two picks the step.
        // For 100 pixels at rest, scale 0.6 asks for 100 and scale 0.3 for 50. The small
        // subtraction lets a scale a hair above one half still count as one half.
        return pixels / scale * std::exp2(std::ceil(std::log2(scale) - 1e-4f));
    };
    const float w = fromRest(glm::length(full_.x) * std::fabs(box.width), glm::length(local_.x));
    const float h = fromRest(glm::length(full_.y) * std::fabs(box.height), glm::length(local_.y));
    drawTexture(images_->texture(sprite, w, h), box, tint);
}

void Painter::drawTexture(SDL_Texture* texture, const Box& box, Color tint) {
    const Color c = apply(tint);
    if (!texture || c.a <= 0) return;
    flush();
    if (full_.x.y == 0 && full_.y.x == 0) {
        // Unrotated: a plain copy, which the software renderer blits far faster than
        // two textured triangles.
        const Vec2 a = toOutput({box.x, box.y}),
                   b = toOutput({box.x + box.width, box.y + box.height});
        const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                          std::fabs(b.y - a.y)};
        // The target rectangle has a positive size, so mirroring is passed on as flip flags
        // instead.
        const int flip =
            (b.x < a.x ? SDL_FLIP_HORIZONTAL : 0) | (b.y < a.y ? SDL_FLIP_VERTICAL : 0);
        const SDL_Color k = toSdl(c);
        // A sprite mostly clear (the menu's wave bands) is drawn as a whole, the same pixels,
        // but clipped to the part that shows: the clear rest would blend to nothing.
        const Rect f = images_ ? images_->shownPart(texture) : Rect{0, 0, 1, 1};
        SDL_Rect oldClip{0, 0, 0, 0};
        const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
        // Trimming needs exact clipping, less than 80% of the picture showing and a target above
        // 40000 pixels, the area of 200 by 200.
        const bool trim = exactClip_ && f.width * f.height < 0.8f && r.w * r.h > 40000;
        if (trim) {
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            // The shown part is in fractions of the unflipped texture, so a flip mirrors it: a
            // part at 0.1 that is 0.3 wide starts at 0.6.
            const float u0 = (flip & SDL_FLIP_HORIZONTAL) ? 1 - f.x - f.width : f.x;
            const float v0 = (flip & SDL_FLIP_VERTICAL) ? 1 - f.y - f.height : f.y;
            // A filtered texel reaches its neighbours: a texel and a pixel of room.
            const float mx = r.w / static_cast<float>(std::max(tw, 1)) + 1;
            const float my = r.h / static_cast<float>(std::max(th, 1)) + 1;
            // Rounds outward on all sides so no shown pixel is lost. A 64-texel texture drawn 640
            // pixels wide gets a margin of 11.
            int x0 = static_cast<int>(std::floor(r.x + u0 * r.w - mx));
            int y0 = static_cast<int>(std::floor(r.y + v0 * r.h - my));
            int x1 = static_cast<int>(std::ceil(r.x + (u0 + f.width) * r.w + mx));
            int y1 = static_cast<int>(std::ceil(r.y + (v0 + f.height) * r.h + my));
            // Intersects with the clip already set, as replacing it outright would reveal what it
            // hides.
            if (clipped) {
                SDL_RenderGetClipRect(renderer_, &oldClip);
                x0 = std::max(x0, oldClip.x);
                y0 = std::max(y0, oldClip.y);
                x1 = std::min(x1, oldClip.x + oldClip.w);
                y1 = std::min(y1, oldClip.y + oldClip.h);
            }
            // Leaving here is fine for the clip state, which has not been changed yet.
            if (x1 <= x0 || y1 <= y0) return;  // nothing of it shows
            const SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderSetClipRect(renderer_, &part);
        }
        SDL_SetTextureColorMod(texture, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(texture, k.a);
        SDL_RenderCopyExF(renderer_, texture, nullptr, &r, 0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        // Colour and alpha modulation stay with the texture, so they go back to neutral for its
        // next use; the clip is likewise put back, or switched off if there was none.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        if (trim) SDL_RenderSetClipRect(renderer_, clipped ? &oldClip : nullptr);
        return;
    }
    // A rotated sprite is two triangles with the tint in the vertices, sent at once because the
    // pending list cannot mix textures.
    const int base = static_cast<int>(vertices_.size());
    addVertex(toOutput({box.x, box.y}), c, {0, 0});
    addVertex(toOutput({box.x + box.width, box.y}), c, {1, 0});
    addVertex(toOutput({box.x + box.width, box.y + box.height}), c, {1, 1});
    addVertex(toOutput({box.x, box.y + box.height}), c, {0, 1});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    flush(texture);
}

// Unlike arcBand(), takes its centre and radius in output pixels, where polyline() has already
// applied the minimum width.
void Painter::discOutput(Vec2 center, float radius, Color color) {
    const int n = segmentsFor(radius, 1);
    std::vector<Vec2> outline(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = kTau * static_cast<float>(i) / n;
        outline[i] = center + Vec2{std::sin(t), -std::cos(t)} * radius;
    }
    fillConvexOutput(outline, color);
}

// Works in output pixels and blends from one end colour to the other. Ends that coincide have no
// direction and add nothing, leaving the point to its disc.
void Painter::segmentOutput(Vec2 a, Vec2 b, Color ca, Color cb, float halfWidth) {
    const Vec2 along = safeNormalize(b - a);
    if (along == Vec2{0, 0}) return;
    const Vec2 n{-along.y, along.x};
    // At the thinnest half width, 0.5, the core shrinks to zero and the rim reaches 1, so the line
    // peaks along its middle and fades to both sides.
    const float core = std::max(halfWidth - kFeather, 0.0f);
    const float rim = halfWidth + kFeather;
    const int base = static_cast<int>(vertices_.size());
    // Across the line: rim, core, core, rim; at a, then at b.
    for (auto [p, c] : {std::pair{a, ca}, std::pair{b, cb}}) {
        addVertex(p + n * rim, clearOf(c));
        addVertex(p + n * core, c);
        addVertex(p - n * core, c);
        addVertex(p - n * rim, clearOf(c));
    }
    for (int k = 0; k < 3; ++k)
        indices_.insert(indices_.end(), {base + k, base + k + 1, base + 5 + k, base + k,
                                         base + 5 + k, base + 4 + k});
}

// Width is in local units. A single point draws just its disc, a round dot.
void Painter::polyline(std::span<const LinePoint> points, float width) {
    if (points.empty() || !(width > 0)) return;
    float half = width * full_.meanScale() * 0.5f;
    // Hairlines keep one pixel of width and fade instead of vanishing.
    const float fade = std::min(1.0f, half * 2.0f);
    half = std::max(half, 0.5f);
    auto col = [&](size_t i) {
        const Color c = apply(points[i].color);
        return Color{c.r, c.g, c.b, c.a * fade};
    };
    for (size_t i = 0; i + 1 < points.size(); ++i)
        segmentOutput(toOutput(points[i].position), toOutput(points[i + 1].position), col(i),
                      col(i + 1), half);
    // Round joins and caps: a disc at every point.
    for (size_t i = 0; i < points.size(); ++i)
        discOutput(toOutput(points[i].position), half, col(i));
    shapeDone();
}

// Made on first use and kept. A failure returns null and is tried again on the next call.
SDL_Texture* Painter::discTexture() {
    if (disc_) return disc_;
    constexpr int kSize = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - kSize * 0.5f, dy = y + 0.5f - kSize * 0.5f;
            // Alpha is full inside and drops to zero over the last pixel before the radius of 32.
            // The colour is white throughout, so the vertex colour alone tints it.
            const float a = std::clamp(kSize * 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            px[y * (s->pitch / 4) + x] = (static_cast<Uint32>(a * 255) << 24) | 0xFFFFFFu;
        }
    }
    disc_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (disc_) {
        SDL_SetTextureBlendMode(disc_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(disc_, SDL_ScaleModeLinear);
    }
    return disc_;
}

// Draws the whole span in one call with one texture, rasterised for the largest particle and
// scaled down for the rest. A missing sprite or image falls back to the disc.
void Painter::drawParticles(std::span<const Particle> particles, SpriteId sprite) {
    if (particles.empty()) return;
    SDL_Texture* texture = nullptr;
    if (sprite && images_) {
        float largest = 0;
        for (const Particle& p : particles) largest = std::max(largest, p.size);
        const float px = largest * full_.maxScale();
        texture = images_->texture(sprite, px, px);
    }
    if (!texture) texture = discTexture();
    // Pending shapes are untextured, so they must be sent before particle vertices join the list.
    flush();
    vertices_.reserve(particles.size() * 4);
    indices_.reserve(particles.size() * 6);
    for (const Particle& p : particles) {
        const Color c = apply(p.color);
        if (c.a <= 0 || p.size <= 0) continue;
        const float r = glm::radians(p.rotation);
        const float h = p.size * 0.5f;
        // Rotated half-axes, counter-clockwise on screen as Affine2::rotation.
        const Vec2 ax = Vec2{std::cos(r), -std::sin(r)} * h;
        // At 90 degrees the picture's right side points up and its top points left, a
        // counter-clockwise quarter turn.
        const Vec2 ay = Vec2{std::sin(r), std::cos(r)} * h;
        const int base = static_cast<int>(vertices_.size());
        addVertex(toOutput(p.position - ax - ay), c, {0, 0});
        addVertex(toOutput(p.position + ax - ay), c, {1, 0});
        addVertex(toOutput(p.position + ax + ay), c, {1, 1});
        addVertex(toOutput(p.position - ax + ay), c, {0, 1});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    flush(texture);
}

}  // namespace lp
