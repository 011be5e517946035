#pragma once
// Draws a runtime's view tree with the painter: every active view in draw order under its
// world transform and effective opacity. Images, text, polylines and particle bursts are
// what shows; rect masks clip their children. Also the real-font TextMeasurer for layouts.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

#include "platform/sdl/affine.h"
#include "platform/sdl/image.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/text.h"
#include "platform/ui_layout.h"

namespace lp {

class Runtime;
class Image;
class Text;
class PolylineRenderer;
class ParticleBurst;
struct DrawVisit;

// The painter transform (local units, y down) of a view with this world matrix. The view's
// local rectangle (y up) then lies at localBox(rect).
Affine2 canvasTransform(const Mat4& world);
Rect localBox(const Rect& localRect);

// The face a Text asks for: "display", "text", or "text-bold" for bold body text.
TextStyle styleOf(const Text& text);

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
    int drawnViews() const { return drawn_; }
    // Images and texts skipped in the last render: outside the viewport or their mask.
    int culledComponents() const { return culled_; }

    // Cached layers (views with a CachedLayer): drawn once into a texture, composited while
    // unchanged. Off draws them directly, in the same place, to the same pixels.
    void setLayerCaching(bool on) { layerCaching_ = on; }
    // Layers composited from their texture, and redrawn into one, in the last render.
    int layersReused() const { return layersReused_; }
    int layersRedrawn() const { return layersRedrawn_; }
    std::size_t layerTextures() const { return layers_.size(); }
    // Drops every texture drawing uses (layers, text blocks, images); each is made again when
    // next drawn. The one call for a lost graphics context.
    void dropTextures();
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

  private:
    struct Deferred {
        int order;
        const Component* component;
        float opacity;
    };
    // `shade` darkens the colour (a held button).
    void drawImage(const Image& image, const Rect& rect, float shade = 1.0f);
    void drawText(const Text& text, const Rect& rect, float shade = 1.0f);
    void drawFocus(const Runtime& runtime);
    void drawPolyline(const PolylineRenderer& line, float opacity);
    void drawParticles(const ParticleBurst& burst, float opacity);
    // One view of the walk: its clip, its images, texts, lines and bursts, its mask.
    void drawVisit(const DrawVisit& d);
    void setClip();
    Rect visibleArea() const;
    // The recorded layer: from its texture, redrawn into it, or directly.
    void finishLayer();
    struct LayerTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t key = 0;
        int width = 0, height = 0;
        Vec2 linear[2] = {{0, 0}, {0, 0}};  // the layer's axes in output pixels, last drawn
        SDL_Rect opaque{0, 0, 0, 0};        // copied without blending
        std::uint64_t used = 0;
    };

    Painter& painter_;
    ImageLibrary& images_;
    TextRenderer& text_;
    std::filesystem::path imagesDir_;
    std::map<std::string, SpriteId> sprites_;  // invalid ids remember failures
    std::vector<Deferred> deferred_;
    struct Clip {
        int depth;
        Rect pixels;  // output pixels, top-left origin
    };
    std::vector<Clip> clips_;
    int drawn_ = 0;
    int culled_ = 0;
    Rect viewport_{0, 0, 0, 0};
    bool noCull_ = false;
    bool inLayer_ = false;  // drawing into a layer's texture: its own bounds hold everything
    Color clear_;
    bool layerCaching_ = true;
    bool recording_ = false;
    int layerDepth_ = 0;
    std::vector<DrawVisit> layerVisits_;
    std::unordered_map<const View*, LayerTexture> layers_;
    SDL_Texture* scratch_ = nullptr;  // render target the layers are drawn into
    int scratchW_ = 0, scratchH_ = 0;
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
