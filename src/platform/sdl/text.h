#pragma once
// Text with SDL_ttf: named font faces, layout in canvas units (so line breaks never depend
// on the window size), glyphs rendered at output resolution, the inline coin icon for
// "<sprite=0>", and a cache so unchanged text is rendered once, not every frame.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/image.h"
#include "platform/sdl/result.h"
#include "platform/types.h"
#include "platform/ui.h"  // HAlign, VAlign

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace lp {

class Painter;

// Faces by name. A face's file is read once; every size of it is opened over those bytes.
// Each open size costs its own FreeType face and shaping tables (100-300 KiB, whatever the
// size), so only a few stay open per face and the least recently used one is moved to a new
// size when another is asked for (a glyph cache flush, cheaper than opening one).
class FontLibrary {
  public:
    FontLibrary() = default;
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Reads and checks a font file; a missing or broken file is an error naming it.
    Status addFace(const std::string& name, const std::string& path);
    // "display" (Quicksand Bold), "text" (Open Sans) and "text-bold" from fontsDir.
    Status addDefaultFaces(const std::string& fontsDir);
    bool hasFace(const std::string& name) const { return faces_.count(name) != 0; }
    // Null for an unknown face. Sizes are clamped to 1..1000 pixels. The font stays at this
    // size until kOpenSizes other sizes of the same face have been asked for since. A
    // `passing` size (a step of a scale animation, drawn once) goes to the face's spare font,
    // so it never pushes out the sizes the screen keeps drawing at.
    TTF_Font* font(const std::string& name, int pixels, bool passing = false);
    // Fonts open now, and how many times one was moved to another size.
    std::size_t openFonts() const;
    int resizes() const { return resizes_; }

    // Sizes kept open per face, besides the spare.
    static constexpr std::size_t kOpenSizes = 4;

  private:
    struct Open {
        TTF_Font* font = nullptr;
        int pixels = 0;
    };
    struct Face {
        std::vector<char> bytes;
        std::list<Open> sizes;  // the most recently used first
        Open spare;
    };
    static void close(Face& face);
    TTF_Font* openAt(Face& face, int pixels);
    bool resize(Open& open, int pixels);
    std::map<std::string, Face> faces_;
    int resizes_ = 0;
};

struct TextStyle {
    std::string font = "text";
    float size = 48;  // canvas units: the em size
    Color color{1, 1, 1, 1};
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;  // break lines to fit the rectangle's width
    float lineSpacing = 1;
};

class TextRenderer {
  public:
    // coinImage: the "<sprite=0>" icon (SVG/PNG); empty or missing -> a drawn gold coin.
    TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts, std::string coinImage = {});
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Preferred size in canvas units; lines break at wrapWidth (infinite: only at "\n").
    Vec2 measure(const std::string& text, const TextStyle& style, float wrapWidth = 1e9f);
    // Draws text aligned inside box (canvas y-down, x/y top-left) under the painter's
    // transform and opacity.
    void draw(Painter& painter, const std::string& text, const Rect& box, const TextStyle& style);

    // How many times a text block was rendered: the cache's hit test.
    int renderCount() const { return renderCount_; }
    size_t cachedBlocks() const { return cache_.size(); }
    void clearCache();

  private:
    struct Run {
        std::string text;  // unused for the coin icon
        bool coin = false;
    };
    using Line = std::vector<Run>;
    struct Block {
        SDL_Texture* texture = nullptr;
        Vec2 pixels{0, 0};
        float pixelSize = 0;  // font pixel size it was rendered at
        size_t bytes = 0;
        std::list<std::string>::iterator lru;
    };

    std::vector<Line> layout(const std::string& text, const TextStyle& style, float wrapWidth);
    static float lineWidth(TTF_Font* font, const Line& line);
    // passing: a size only a scale animation draws at (see FontLibrary::font).
    Block* block(const std::string& text, const TextStyle& style, float wrapWidth, int pixels,
                 bool passing);
    SDL_Surface* coinSurface(int pixels);
    void evict();

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    std::string coinImage_;
    bool coinWarned_ = false;
    std::unordered_map<std::string, Block> cache_;
    std::list<std::string> lru_;
    size_t cacheBytes_ = 0;
    int renderCount_ = 0;
    // Bytes of texture: a screen's texts several times over (a level list holds a few hundred
    // small blocks); beyond it the least recently drawn go.
    static constexpr size_t kCacheBudget = 8u << 20;
};

}  // namespace lp
