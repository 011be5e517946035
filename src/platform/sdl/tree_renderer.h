#pragma once
// Plays a runtime's draw list back with the painter: the tree lists itself (images, texts,
// lines, bursts, clips, cached layers, all placed and culled); this only draws the items and
// keeps the cached layers' textures. Also the real-font TextMeasurer for layouts.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

#include "platform/draw_list.h"
#include "platform/sdl/image.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/text.h"
#include "platform/ui_layout.h"

namespace lp {

class Runtime;

// The face a Text asks for: "display", "text", or "text-bold" for bold body text.
TextStyle styleOf(const Text& text);

// How a cached layer's pixels get into the texture it is composited from.
enum class LayerPath {
    // Drawn into a scratch target, read back and put, un-premultiplied, into a texture that is
    // never drawn into: a software GL driver that samples a texture it once rendered to
    // finishes the frame drawn so far first, every frame. The pixels read give the layer's
    // opaque middle (copied without blending) and the part that is not clear.
    ReadBack,
    // Drawn into its own target texture and composited as drawn, premultiplied: on a GPU a
    // read back stalls the frame until everything before it is drawn.
    Premultiplied,
};

// The path for a renderer, by SDL's name for it and, for OpenGL, the driver's GL_RENDERER:
// software rasterisers read back, GPUs composite premultiplied.
LayerPath layerPathFor(std::string_view renderer, std::string_view glRenderer);
// The same for a renderer in use (a WebGL one is always a GPU's).
LayerPath layerPathOf(SDL_Renderer* renderer);

class TreeRenderer {
  public:
    // Sprites are looked up as imagesDir/NAME.svg, then NAME.png.
    TreeRenderer(Painter& painter, ImageLibrary& images, TextRenderer& text,
                 std::filesystem::path imagesDir);

    // Draws the whole tree onto the current frame (the caller clears and presents).
    void render(const Runtime& runtime);

    // The sprite for a name; an invalid id when no file loads (logged once per name).
    SpriteId sprite(const std::string& name);

    // Views that drew something in the last render (for tests and benchmarks).
    int drawnViews() const { return list_.drawnViews; }
    // Items and layers left out of the last render: outside the viewport or their mask, or
    // under an opaque one.
    int culledComponents() const { return list_.culled; }
    // The last frame's list.
    const DrawList& drawList() const { return list_; }
    // Off lists what lies under opaque items too (for comparing).
    void setOcclusion(bool on) { occlusion_ = on; }

    // Cached layers (views with a CachedLayer): drawn once into a texture, composited while
    // unchanged. Off draws them directly, in the same place, to the same pixels.
    void setLayerCaching(bool on) { layerCaching_ = on; }
    // Layers composited from their texture, and redrawn into one, in the last render.
    int layersReused() const { return layersReused_; }
    int layersRedrawn() const { return layersRedrawn_; }
    std::size_t layerTextures() const { return layers_.size(); }
    // Chosen for the painter's renderer (layerPathOf); setting it drops the kept layers. A
    // renderer that cannot blend premultiplied pixels falls back to reading back.
    LayerPath layerPath() const { return path_; }
    void setLayerPath(LayerPath path);
    // The pixels the layer textures hold, in bytes.
    std::size_t layerBytes() const;
    // Drops every texture drawing uses (layers, text blocks, images); each is made again when
    // next drawn. The one call for a lost graphics context.
    void dropTextures();
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

  private:
    void play(std::size_t from, std::size_t to);
    void drawImage(const DrawItem& item);
    void drawText(const DrawItem& item);
    void drawPolyline(const DrawItem& item);
    void drawParticles(const DrawItem& item);
    void setClip();
    // A cached layer, items begin..end: from its texture, redrawn into it, or directly.
    void playLayer(std::size_t begin);
    // The target layers are read back from, at least width x height; kept while layers are
    // being drawn, dropped a while after the last.
    SDL_Texture* scratchTarget(int width, int height);
    void dropScratch();
    struct LayerTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        // In the layer's pixels: what is copied without blending, all that is not clear, and
        // the part the texture holds (its top-left is the texture's).
        SDL_Rect opaque{0, 0, 0, 0};
        SDL_Rect shown{0, 0, 0, 0};
        SDL_Rect held{0, 0, 0, 0};
        std::uint64_t used = 0;
        // The look apart from the fraction of a pixel, and that fraction (a still layer's).
        std::uint64_t lookKey = 0;
        Vec2 fraction{0, 0};
        bool filtered = false;  // sampled smoothly (composited shrunk), not pixel for pixel
        bool shrunk = false;    // drawn for a layer shrunk by its own scale
        std::size_t bytes() const {
            return texture ? static_cast<std::size_t>(held.w) * static_cast<std::size_t>(held.h) * 4
                           : 0;
        }
    };
    // A layer's view as last listed: its axes in output pixels, its look and since when.
    struct LayerView {
        Vec2 linear[2] = {{0, 0}, {0, 0}};
        std::uint64_t seen = 0;
        std::uint64_t key = 0;
        std::uint64_t since = 0;
        Vec2 place{0, 0};              // its top-left in output pixels, to the fraction
        std::uint64_t composited = 0;  // the key of the texture it last showed
    };
    // Draws the layer at items[begin] into a texture (`reuse` where it fits, or a new one), kept
    // under its key; null when none can be had. `reuse` is taken either way.
    LayerTexture* redrawLayer(std::size_t begin, SDL_Texture* reuse);
    // The same by drawing straight into the layer's own target texture.
    LayerTexture* drawLayerInPlace(std::size_t begin, SDL_Texture* reuse);
    // Plays the layer at items[begin] into the current target, its row `top` at the origin;
    // with `rows`, only the items reaching into that many rows from there.
    void playIntoTarget(std::size_t begin, int top = 0, int rows = 0);
    void dropLayers();

    Painter& painter_;
    ImageLibrary& images_;
    TextRenderer& text_;
    std::filesystem::path imagesDir_;
    std::map<std::string, SpriteId> sprites_;  // invalid ids remember failures
    DrawEmitter emitter_;
    DrawList list_;
    std::vector<Rect> clips_;  // output pixels; unclipped ones are the whole output
    std::vector<bool> unclipped_;
    Rect viewport_{0, 0, 0, 0};
    bool noClip_ = false;  // drawing into a layer's texture: its own bounds hold everything
    // Drawing a band of a layer: the output rows it holds; items wholly outside are left out.
    bool banded_ = false;
    float bandTop_ = 0, bandBottom_ = 0;
    bool layerCaching_ = true;
    bool occlusion_ = true;
    bool moving_ = false;  // something moves on its own this frame: more frames follow
    LayerPath path_ = LayerPath::ReadBack;
    bool bandedReadBack_ = false;  // a band of a layer at a time (not on the software renderer)
    std::unordered_map<std::uint64_t, LayerTexture> layers_;  // by the look they hold
    std::unordered_map<const void*, LayerView> layerViews_;
    SDL_Texture* scratch_ = nullptr;
    int scratchWidth_ = 0, scratchHeight_ = 0;
    std::uint64_t scratchUsed_ = 0;
    std::uint64_t frame_ = 0;
    int layersReused_ = 0;
    int layersRedrawn_ = 0;
};

// Text measuring with the fonts the renderer draws with.
class FontTextMeasurer : public TextMeasurer {
  public:
    explicit FontTextMeasurer(TextRenderer& text) : text_(&text) {}
    Vec2 measure(const Text& text, float maxWidth) const override;

  private:
    TextRenderer* text_;
};

}  // namespace lp
