#pragma once
// Draws a runtime's view tree with the painter: every active view in draw order under its
// world transform and effective opacity. Images, text, polylines and particle bursts are
// what shows; rect masks clip their children. Also the real-font TextMeasurer for layouts.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
