#include "platform/sdl/tree_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/ui.h"

#include <spdlog/spdlog.h>

namespace lp {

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

LayerPath layerPathFor(std::string_view renderer, std::string_view glRenderer) {
    if (!renderer.starts_with("opengl")) return LayerPath::ReadBack;  // SDL's software one
    std::string name(glRenderer);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Unknown (no context to ask): reading back is right everywhere, only slower on a GPU.
    if (name.empty()) return LayerPath::ReadBack;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software"})
        if (name.find(software) != std::string::npos) return LayerPath::ReadBack;
    return LayerPath::Premultiplied;
}

LayerPath layerPathOf(SDL_Renderer* renderer) {
#ifdef __EMSCRIPTEN__
    (void)renderer;
    return LayerPath::Premultiplied;
#else
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return LayerPath::ReadBack;
    const std::string_view name = info.name;
    std::string_view gl;
    // The GL renderer's context is the current one once it is made.
    using GetString = const unsigned char* (*)(unsigned);
    if (name.starts_with("opengl") && SDL_GL_GetCurrentContext()) {
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* s = get(kGlRenderer)) gl = reinterpret_cast<const char*>(s);
    }
    return layerPathFor(name, gl);
#endif
}

TreeRenderer::TreeRenderer(Painter& painter, ImageLibrary& images, TextRenderer& text,
                           std::filesystem::path imagesDir)
    : painter_(painter),
      images_(images),
      text_(text),
      imagesDir_(std::move(imagesDir)),
      path_(layerPathOf(painter.renderer())) {
    SDL_RendererInfo info;
    bandedReadBack_ = painter.renderer() && SDL_GetRendererInfo(painter.renderer(), &info) == 0 &&
                      std::string_view(info.name) != "software";
}

void TreeRenderer::setLayerPath(LayerPath path) {
    if (path == path_) return;
    dropLayers();
    path_ = path;
}

void TreeRenderer::dropLayers() {
    dropScratch();
    for (auto& [look, layer] : layers_)
        if (layer.texture) SDL_DestroyTexture(layer.texture);
    layers_.clear();
    layerViews_.clear();
}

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

SDL_Rect pixelRect(const Rect& p) {
    return SDL_Rect{
        static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
        std::max(0, static_cast<int>(std::ceil(p.x + p.width)) - static_cast<int>(std::floor(p.x))),
        std::max(0,
                 static_cast<int>(std::ceil(p.y + p.height)) - static_cast<int>(std::floor(p.y)))};
}

}  // namespace

TreeRenderer::~TreeRenderer() {
    dropScratch();
    for (auto& [look, layer] : layers_)
        if (layer.texture) SDL_DestroyTexture(layer.texture);
}

void TreeRenderer::dropTextures() {
    text_.clearCache();
    images_.dropTextures();
    dropLayers();
}

std::size_t TreeRenderer::layerBytes() const {
    std::size_t bytes = 0;
    for (const auto& [look, layer] : layers_)
        if (layer.texture) bytes += layer.bytes();
    return bytes;
}

void TreeRenderer::setClip() {
    SDL_Renderer* renderer = painter_.renderer();
    painter_.submit();    // what is batched belongs to the old clip
    if (noClip_) return;  // a layer's texture has no clip of its own
    if (clips_.empty()) {
        const SDL_Rect canvasClip = pixelRect(viewport_);
        SDL_RenderSetClipRect(renderer, &canvasClip);
        return;
    }
    if (unclipped_.back()) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    const SDL_Rect rect = pixelRect(clips_.back());
    SDL_RenderSetClipRect(renderer, &rect);
}

SDL_Texture* TreeRenderer::scratchTarget(int width, int height) {
    if (scratch_ && (scratchWidth_ < width || scratchHeight_ < height)) {
        width = std::max(width, scratchWidth_);
        height = std::max(height, scratchHeight_);
        dropScratch();
    }
    if (!scratch_) {
        scratch_ = SDL_CreateTexture(painter_.renderer(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_TARGET, width, height);
        scratchWidth_ = width;
        scratchHeight_ = height;
    }
    scratchUsed_ = frame_;
    return scratch_;
}

void TreeRenderer::dropScratch() {
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchWidth_ = scratchHeight_ = 0;
}

void TreeRenderer::render(const Runtime& runtime) {
    layersReused_ = layersRedrawn_ = 0;
    ++frame_;
    moving_ = runtime.moving();
    clips_.clear();
    unclipped_.clear();
    DrawListOptions options;
    options.letterbox = painter_.letterbox();
    options.clear = runtime.camera().clearColor();
    options.layerCaching = layerCaching_;
    options.occlusion = occlusion_;
    emitter_.build(runtime, options, list_);

    SDL_Renderer* renderer = painter_.renderer();
    painter_.setBatching(true);
    // Nothing draws outside the canvas: the bars keep the clear colour.
    viewport_ = painter_.letterbox().viewport();
    const SDL_Rect canvasClip = pixelRect(viewport_);
    SDL_RenderSetClipRect(renderer, &canvasClip);
    play(0, list_.items.size());
    // Layers come into sight a few at a time: the target is kept while they do, not made and
    // dropped each time (a driver may hold a dropped one for a while), and goes with the rest.
    if (frame_ - scratchUsed_ > 120) dropScratch();
    clips_.clear();
    unclipped_.clear();
    setClip();
    // Layers not drawn for a while let their textures go. Those on the screen stay; the rest
    // (just scrolled off, likely back soon) share one window's worth of pixels, the least
    // recently drawn going first.
    const Vec2 out = painter_.letterbox().output;
    const std::size_t spare = static_cast<std::size_t>(std::max(0.0f, out.x)) *
                              static_cast<std::size_t>(std::max(0.0f, out.y)) * 4;
    std::size_t kept = 0;
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (frame_ - it->second.used > 120) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = layers_.erase(it);
            continue;
        }
        if (it->second.used != frame_) kept += it->second.bytes();
        ++it;
    }
    std::erase_if(layerViews_, [&](const auto& v) { return frame_ - v.second.seen > 120; });
    while (kept > spare) {
        auto oldest = layers_.end();
        for (auto it = layers_.begin(); it != layers_.end(); ++it)
            if (it->second.used != frame_ &&
                (oldest == layers_.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == layers_.end()) break;
        kept -= oldest->second.bytes();
        if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
        layers_.erase(oldest);
    }

    painter_.endFrame();
    painter_.setBatching(false);
    SDL_RenderSetClipRect(renderer, nullptr);
    painter_.setTransform(Affine2::identity());
    painter_.setOpacity(1);
}

void TreeRenderer::play(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const DrawItem& item = list_.items[i];
        // A band of a layer gets only what reaches into it, not the whole layer's shapes once
        // per band (the driver holds every shape of a batch until it is drawn).
        if (banded_ && item.kind != DrawKind::PushClip && item.kind != DrawKind::PopClip &&
            (item.bounds.hi.y < bandTop_ || item.bounds.lo.y > bandBottom_))
            continue;
        switch (item.kind) {
            case DrawKind::Image:
                // Shapes of a layer are kept in its texture, not as geometry.
                painter_.cacheNextShape(item.cacheShape ? item.source : nullptr);
                drawImage(item);
                painter_.cacheNextShape(nullptr);
                break;
            case DrawKind::Text:
                drawText(item);
                break;
            case DrawKind::Ring:
                painter_.setTransform(item.transform);
                painter_.setOpacity(item.opacity);
                painter_.ring(item.centre, item.radius, item.inner, item.color);
                break;
            case DrawKind::Polyline:
                drawPolyline(item);
                break;
            case DrawKind::Particles:
                drawParticles(item);
                break;
            case DrawKind::PushClip:
                clips_.push_back(item.bounds.rect());
                unclipped_.push_back(item.unclipped);
                setClip();
                break;
            case DrawKind::PopClip:
                for (std::uint32_t k = 0; k < item.count && !clips_.empty(); ++k) {
                    clips_.pop_back();
                    unclipped_.pop_back();
                }
                setClip();
                break;
            case DrawKind::BeginLayer:
                playLayer(i);
                i = item.end;
                break;
            case DrawKind::EndLayer:
                break;
        }
    }
}

namespace {

// The smallest rectangle holding every pixel that is not fully clear; empty when none is.
SDL_Rect shownPart(const std::vector<std::uint8_t>& alpha, int w, int h) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row =
            alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        int first = 0;
        while (first < w && row[first] == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (row[last] == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The largest fully opaque rectangle about the middle of a layer's pixels (a card's body
// inside its rounded rim), found by insetting the middle row's and column's opaque spans until
// everything inside is opaque; empty when there is none worth copying on its own.
SDL_Rect opaqueInside(const std::vector<std::uint8_t>& alpha, int w, int h) {
    auto opaque = [&](int x, int y) {
        return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)] == 255;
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

}  // namespace

namespace {

// Rows of a layer drawn and read back at a time on the read-back path. What the GL driver
// holds while a layer is drawn and read grows with the band (a level list's peak was 2 MiB
// higher at 128 rows than at 64, no lower below); each band draws only what reaches into it.
constexpr int kLayerBandRows = 64;

// Pixels drawn onto clear ones hold their colour times their alpha: composited as such.
SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

}  // namespace

void TreeRenderer::playIntoTarget(std::size_t begin, int top, int rows) {
    const DrawItem& item = list_.items[begin];
    SDL_Renderer* renderer = painter_.renderer();
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);

    const Letterbox box = painter_.letterbox();
    Letterbox inTexture = box;
    const Vec2 move = item.shift - item.at - Vec2{0, static_cast<float>(top)};
    inTexture.offset += move;
    painter_.setLetterbox(inTexture);
    noClip_ = true;
    if (rows > 0) {
        // The band's rows where the items' bounds are (the frame's pixels), a pixel over.
        banded_ = true;
        bandTop_ = -move.y - 1.0f;
        bandBottom_ = -move.y + static_cast<float>(rows) + 1.0f;
    }
    play(begin + 1, item.end);
    banded_ = false;
    painter_.submit();
    noClip_ = false;
    painter_.setLetterbox(box);
}

TreeRenderer::LayerTexture* TreeRenderer::drawLayerInPlace(std::size_t begin, SDL_Texture* reuse) {
    const DrawItem& item = list_.items[begin];
    const int width = item.pixelsWide, height = item.pixelsHigh;
    SDL_Renderer* renderer = painter_.renderer();
    painter_.submit();
    LayerTexture layer;
    layer.width = width;
    layer.height = height;
    layer.texture = reuse;
    if (!layer.texture) {
        layer.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
        if (!layer.texture) return nullptr;
        if (SDL_SetTextureBlendMode(layer.texture, premultipliedBlend()) != 0) {
            // This renderer blends only straight alpha: the layers are read back from now on.
            SDL_DestroyTexture(layer.texture);
            path_ = LayerPath::ReadBack;
            return redrawLayer(begin, nullptr);
        }
        SDL_SetTextureScaleMode(layer.texture, SDL_ScaleModeNearest);
    }
    if (SDL_SetRenderTarget(renderer, layer.texture) != 0) {
        SDL_DestroyTexture(layer.texture);
        setClip();
        return nullptr;
    }
    playIntoTarget(begin);
    SDL_SetRenderTarget(renderer, nullptr);
    setClip();
    // Its pixels stay on the GPU: it is blended whole.
    layer.opaque = {0, 0, 0, 0};
    layer.shown = {0, 0, width, height};
    layer.held = layer.shown;
    ++layersRedrawn_;
    return &layers_.emplace(item.key, layer).first->second;
}

TreeRenderer::LayerTexture* TreeRenderer::redrawLayer(std::size_t begin, SDL_Texture* reuse) {
    if (path_ == LayerPath::Premultiplied) return drawLayerInPlace(begin, reuse);
    const DrawItem& item = list_.items[begin];
    const int width = item.pixelsWide, height = item.pixelsHigh;
    SDL_Renderer* renderer = painter_.renderer();
    // Drawn into the frame's scratch target with the layer's shift, read back and put
    // with straight alpha (which every renderer composites alike) into the layer's own
    // texture, which is never drawn into: a software GL driver that samples a texture it
    // once rendered to finishes the frame drawn so far first, every frame.
    painter_.submit();
    LayerTexture layer;
    layer.width = width;
    layer.height = height;
    // On GL the layer is drawn a band of rows at a time, each read back before the next: the
    // scratch target is a band, not a second layer as big as the largest one. SDL's software
    // rasteriser cuts shapes that cross its target's top edge wrongly: it draws them whole.
    const int bandRows = std::min(height, bandedReadBack_ ? kLayerBandRows : height);
    SDL_Texture* target = scratchTarget(width, bandRows);
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<std::uint32_t> strip(target ? w * static_cast<std::size_t>(bandRows) : 0);
    int drawn = -1;  // the band the scratch target holds
    auto drawBand = [&](int top) {
        if (drawn == top) return true;
        if (SDL_SetRenderTarget(renderer, target) != 0) return false;
        // A band of a taller layer: only what reaches into it.
        playIntoTarget(begin, top, bandRows < height ? bandRows : 0);
        drawn = top;
        return true;
    };
    // First its alpha, whole: the part that is not clear (all the texture keeps) and the opaque
    // middle (copied without blending).
    bool read = target != nullptr;
    std::vector<std::uint8_t> alpha(read ? w * static_cast<std::size_t>(height) : 0);
    for (int top = 0; top < height && read; top += bandRows) {
        const SDL_Rect band{0, 0, width, std::min(bandRows, height - top)};
        read = drawBand(top) && SDL_RenderReadPixels(renderer, &band, SDL_PIXELFORMAT_ARGB8888,
                                                     strip.data(), width * 4) == 0;
        if (!read) break;
        std::uint8_t* a = alpha.data() + static_cast<std::size_t>(top) * w;
        for (std::size_t i = 0; i < w * static_cast<std::size_t>(band.h); ++i)
            a[i] = static_cast<std::uint8_t>(strip[i] >> 24);
    }
    if (read) {
        layer.opaque = opaqueInside(alpha, width, height);
        layer.shown = shownPart(alpha, width, height);
        layer.held = layer.shown;
    }
    alpha = {};
    const SDL_Rect& held = layer.held;
    // Then the pixels of that part, into a texture of its size (none when all is clear), the
    // band still in the target first.
    if (read && held.w > 0 && held.h > 0) {
        int tw = 0, th = 0;
        if (reuse && (SDL_QueryTexture(reuse, nullptr, nullptr, &tw, &th) != 0 || tw != held.w ||
                      th != held.h)) {
            SDL_DestroyTexture(reuse);
            reuse = nullptr;
        }
        layer.texture = reuse;
        reuse = nullptr;
        if (!layer.texture) {
            layer.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, held.w, held.h);
            if (layer.texture) {
                SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_BLEND);
                // Composited pixel for pixel: nearest sampling is exact, and cheapest.
                SDL_SetTextureScaleMode(layer.texture, SDL_ScaleModeNearest);
            }
        }
        read = layer.texture != nullptr;
        std::vector<int> tops;
        for (int top = 0; top < height; top += bandRows)
            if (top < held.y + held.h && top + bandRows > held.y) tops.push_back(top);
        std::stable_partition(tops.begin(), tops.end(), [&](int top) { return top == drawn; });
        for (int top : tops) {
            if (!read) break;
            const int y0 = std::max(top, held.y);
            const int y1 = std::min({top + bandRows, height, held.y + held.h});
            const SDL_Rect part{held.x, y0 - top, held.w, y1 - y0};
            read = drawBand(top) && SDL_RenderReadPixels(renderer, &part, SDL_PIXELFORMAT_ARGB8888,
                                                         strip.data(), held.w * 4) == 0;
            if (!read) break;
            // Blending onto clear pixels leaves colour times alpha: divide it out.
            for (std::size_t i = 0; i < static_cast<std::size_t>(part.w) * part.h; ++i) {
                std::uint32_t& px = strip[i];
                const std::uint32_t al = px >> 24;
                if (al == 0 || al == 255) continue;
                auto un = [al](std::uint32_t c) {
                    return std::min<std::uint32_t>(255, (c * 255 + al / 2) / al);
                };
                px = (al << 24) | (un((px >> 16) & 255) << 16) | (un((px >> 8) & 255) << 8) |
                     un(px & 255);
            }
            const SDL_Rect into{0, y0 - held.y, held.w, part.h};
            SDL_UpdateTexture(layer.texture, &into, strip.data(), held.w * 4);
        }
    }
    if (reuse) SDL_DestroyTexture(reuse);
    if (target) {
        SDL_SetRenderTarget(renderer, nullptr);
        setClip();
    }
    if (!read) {
        if (layer.texture) SDL_DestroyTexture(layer.texture);
        return nullptr;
    }
    ++layersRedrawn_;
    return &layers_.emplace(item.key, layer).first->second;
}

void TreeRenderer::playLayer(std::size_t begin) {
    const DrawItem& item = list_.items[begin];
    const std::size_t first = begin + 1, last = item.end;
    const Letterbox box = painter_.letterbox();
    const Vec2 shift = item.shift;
    const Vec2 at = item.at;
    const int width = item.pixelsWide, height = item.pixelsHigh;
    const Affine2 full{item.axisX, item.axisY, {0, 0}};
    SDL_Renderer* renderer = painter_.renderer();
    // A layer changing size or turning (growing with the list's wave) would need a new texture
    // every frame: it is drawn directly until it keeps its size for a frame.
    LayerView& seen = layerViews_[item.source];
    const Vec2 place = at + item.fraction;
    // Sliding this frame, and further on the next: a still layer shows the texture it has at
    // the nearest whole pixel rather than being drawn again at each fraction on its way. Once
    // it stops (or nothing moves any more, the last frame of a slide) it is drawn exactly.
    const bool sliding = moving_ && seen.seen + 1 == frame_ && !(seen.place == place);
    seen.seen = frame_;
    seen.place = place;
    const bool steady = seen.linear[0] == full.x && seen.linear[1] == full.y;
    seen.linear[0] = full.x;
    seen.linear[1] = full.y;
    // A look the view showed for a frame only (a still bar sliding in, a fraction of a pixel
    // further each frame) is not worth keeping: its texture takes the new look.
    std::uint64_t passing = 0;
    if (seen.key != item.key) {
        if (frame_ - seen.since <= 1) passing = seen.key;
        seen.key = item.key;
        seen.since = frame_;
    }
    // Caching off draws the same snapped layer directly: the two look alike.
    const bool fits =
        layerCaching_ && steady && width > 0 && height > 0 && width <= 4096 && height <= 4096;
    // Textures are found by what they show: a view the list reuses for another chapter, or a
    // chapter scrolled back into sight on another view, finds the pixels drawn for it before.
    LayerTexture* layer = nullptr;
    // The texture this view showed last, if it holds the same look at another fraction.
    auto before = layers_.find(seen.composited);
    if (before != layers_.end() && before->second.lookKey != item.lookKey) before = layers_.end();
    bool slid = false;
    if (fits) {
        if (auto kept = layers_.find(item.key); kept != layers_.end()) {
            layer = &kept->second;
            ++layersReused_;
        } else if (sliding && before != layers_.end()) {
            layer = &before->second;
            slid = true;
            ++layersReused_;
        } else {
            SDL_Texture* reuse = nullptr;
            auto old = layers_.find(passing);
            if (passing == 0 || old == layers_.end()) old = before;
            // A card shrinking, or come to rest after growing, is drawn into the texture it
            // showed last: one texture each all the way.
            if (old == layers_.end()) {
                old = layers_.find(seen.composited);
                if (old != layers_.end() && !old->second.shrunk && item.scale == 1.0f)
                    old = layers_.end();
            }
            if (old != layers_.end() && old->second.used != frame_ && old->second.width == width &&
                old->second.height == height) {
                reuse = old->second.texture;
                if (old->second.filtered) {
                    SDL_RenderFlush(painter_.renderer());
                    SDL_SetTextureScaleMode(reuse, SDL_ScaleModeNearest);
                }
                layers_.erase(old);
            }
            layer = redrawLayer(begin, reuse);
            if (layer) {
                layer->lookKey = item.lookKey;
                layer->fraction = item.fraction;
                layer->shrunk = item.scale != 1.0f;
            }
        }
    }
    if (!layer) {
        // No texture to be had: the same pixels, drawn directly.
        Letterbox moved = box;
        moved.offset += shift;
        if (item.scale != 1.0f) {
            // Its items are at full size: shrunk about the pivot.
            moved.scale *= item.scale;
            moved.offset = item.pivot + (moved.offset - item.pivot) * item.scale;
        }
        painter_.setLetterbox(moved);
        play(first, last);
        painter_.submit();
        painter_.setLetterbox(box);
        return;
    }
    layer->used = frame_;
    if (!slid) seen.composited = item.key;
    painter_.submit();
    // A texture drawn at another fraction of a pixel goes to the whole pixel nearest its place.
    const Vec2 off = item.fraction - layer->fraction;
    const int x = static_cast<int>(at.x + std::round(off.x)),
              y = static_cast<int>(at.y + std::round(off.y));
    const SDL_Rect& o = layer->opaque;
    // Clear pixels around what the layer shows would blend to nothing: left out.
    const SDL_Rect& c = layer->shown;
    if (c.w <= 0 || c.h <= 0 || !layer->texture) return;
    const bool shrunk = item.scale != 1.0f;
    if (layer->filtered != shrunk) {
        // The filter is the texture's own state: what is queued with the old one goes first.
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(layer->texture,
                                shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        layer->filtered = shrunk;
    }
    if (shrunk) {
        // The full-size texture, smaller about the pivot, smoothly: a card on its way in.
        const float s = item.scale;
        const Vec2 p = item.pivot;
        const SDL_Rect src{c.x - layer->held.x, c.y - layer->held.y, c.w, c.h};
        const SDL_FRect dst{p.x + (static_cast<float>(x + c.x) - p.x) * s,
                            p.y + (static_cast<float>(y + c.y) - p.y) * s,
                            static_cast<float>(c.w) * s, static_cast<float>(c.h) * s};
        SDL_RenderCopyF(renderer, layer->texture, &src, &dst);
        return;
    }
    // A part of the layer, from where the texture holds it.
    const SDL_Point from{layer->held.x, layer->held.y};
    auto copy = [&](const SDL_Rect& part) {
        const SDL_Rect src{part.x - from.x, part.y - from.y, part.w, part.h};
        const SDL_Rect dst{x + part.x, y + part.y, part.w, part.h};
        SDL_RenderCopy(renderer, layer->texture, &src, &dst);
    };
    if (o.w <= 0 || o.h <= 0) {
        copy(c);
    } else {
        // The opaque middle is copied, only the rim around it blends.
        SDL_SetTextureBlendMode(layer->texture, SDL_BLENDMODE_NONE);
        copy(o);
        SDL_SetTextureBlendMode(layer->texture, SDL_BLENDMODE_BLEND);
        const SDL_Rect rims[4] = {{c.x, c.y, c.w, o.y - c.y},
                                  {c.x, o.y + o.h, c.w, c.y + c.h - o.y - o.h},
                                  {c.x, o.y, o.x - c.x, o.h},
                                  {o.x + o.w, o.y, c.x + c.w - o.x - o.w, o.h}};
        for (const SDL_Rect& r : rims)
            if (r.w > 0 && r.h > 0) copy(r);
    }
}

void TreeRenderer::drawImage(const DrawItem& item) {
    const Color color = item.color;
    const float fill = item.fill;
    Rect box = item.box;
    if (color.a <= 0 || fill <= 0 || box.width == 0 || box.height == 0) return;
    painter_.setTransform(item.transform);
    painter_.setOpacity(item.opacity);
    const Vec2 centre = box.center();
    const float radius = std::min(std::fabs(box.width), std::fabs(box.height)) * 0.5f;
    if (item.preserveAspect) box = {centre.x - radius, centre.y - radius, radius * 2, radius * 2};
    const float inner =
        item.shape == ImageShape::Ring ? std::max(0.0f, radius - item.ringThickness) : 0.0f;
    if (fill < 1.0f) {
        // A partial fill is a sector of the image's disc (or ring), from the top, clockwise.
        painter_.radialFill(centre, radius, inner, fill, color);
        return;
    }
    if (!item.name->empty()) {
        if (SpriteId id = sprite(*item.name)) {
            painter_.drawSprite(id, box, color);
            return;
        }
    }
    switch (item.shape) {
        case ImageShape::Rectangle:
            painter_.fillRect(box, color);
            break;
        case ImageShape::RoundedRectangle:
            painter_.fillRoundedRect(box, item.cornerRadius, color);
            break;
        case ImageShape::Circle:
            painter_.fillCircle(centre, radius, color);
            break;
        case ImageShape::Ring:
            painter_.ring(centre, radius, inner, color);
            break;
    }
}

void TreeRenderer::drawText(const DrawItem& item) {
    if (item.name->empty()) return;
    painter_.setTransform(item.transform);
    painter_.setOpacity(item.opacity);
    TextStyle style;
    style.font = *item.font;
    if (style.font == "text" && item.bold) style.font = "text-bold";
    style.size = item.fontSize;
    style.color = item.color;
    style.halign = item.halign;
    style.valign = item.valign;
    style.wrap = item.wrap;
    text_.draw(painter_, *item.name, item.box, style);
}

void TreeRenderer::drawPolyline(const DrawItem& item) {
    std::vector<LinePoint> points;
    points.reserve(item.count);
    for (std::uint32_t i = item.first; i < item.first + item.count; ++i)
        points.push_back({list_.points[i].position, list_.points[i].color});
    painter_.setTransform(Affine2::identity());
    painter_.setOpacity(item.opacity);
    painter_.polyline(points, item.width);
}

void TreeRenderer::drawParticles(const DrawItem& item) {
    painter_.setTransform(Affine2::identity());
    painter_.setOpacity(item.opacity);
    const DrawPoint* live = list_.points.data() + item.first;
    if (item.particleShape == ParticleShape::Square) {
        for (std::uint32_t i = 0; i < item.count; ++i) {
            const Vec2 c = live[i].position;
            const float s = live[i].size;
            painter_.fillRect({c.x - s * 0.5f, c.y - s * 0.5f, s, s}, live[i].color);
        }
        return;
    }
    std::vector<Particle> quads;
    quads.reserve(item.count);
    for (std::uint32_t i = 0; i < item.count; ++i)
        quads.push_back({live[i].position, live[i].size, 0, live[i].color});
    SpriteId id;
    if (item.particleShape == ParticleShape::Sprite && !item.name->empty()) id = sprite(*item.name);
    painter_.drawParticles(quads, id);
}

Vec2 FontTextMeasurer::measure(const Text& text, float maxWidth) const {
    TextStyle style = styleOf(text);
    if (maxWidth > 0) style.wrap = true;
    return text_->measure(text.text(), style, maxWidth > 0 ? maxWidth : 1e9f);
}

}  // namespace lp
