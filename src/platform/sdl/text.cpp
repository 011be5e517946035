/*
 * Draws styled text, with coin icons inside it, as textures that are cached between frames. The
 * font library keeps the bytes of each font file and a limited set of open sizes; the text
 * renderer breaks lines at the canvas size, renders them at an output pixel size and lets the
 * painter scale the result into its box. Finished blocks sit in a map with a recency list beside
 * it, and the oldest are dropped once their bytes pass a budget. Cached textures belong to the SDL
 * renderer, so the cache must be cleared before that renderer is destroyed.
 */
#include "platform/sdl/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <spdlog/logger.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/device.h"
#include "platform/sdl/painter.h"

namespace lp {

namespace {

constexpr std::string_view kCoinTag = "<sprite=0>";
// The coin's advance in line heights: the icon and a small gap, so the number after it never
// touches it.
constexpr float kCoinAdvance = 1.12f;

// Straight-alpha "over": lines and icons of a block may overlap by a few pixels (descenders
// reach into the next line), so a plain copy would cut glyphs.
void compositeOver(SDL_Surface* dst, SDL_Surface* src, int dx, int dy) {
    // The loop reads pixels as 32-bit ARGB, so a source in another format is converted first. The
    // destination is not converted and must already be ARGB8888, as the one made in block() is.
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? src
                         : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= dst->h) continue;
        const auto* in =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + ty * dst->pitch);
        for (int x = 0; x < s->w; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= dst->w) continue;
            const Uint32 sp = in[x], dp = out[tx];
            const float sa = (sp >> 24) / 255.0f, da = (dp >> 24) / 255.0f;
            if (sa <= 0) continue;
            // Dividing by the combined alpha keeps the colour straight. Value 200 at half alpha
            // over an opaque 100 gives alpha 1 and 150; over an empty pixel it stays 200 at half
            // alpha, without darkening towards black. The divisor cannot be zero, because sources
            // with no alpha were skipped above.
            const float oa = sa + da * (1 - sa);
            auto ch = [&](int shift) {
                const float sc = ((sp >> shift) & 0xFF), dc = ((dp >> shift) & 0xFF);
                return static_cast<Uint32>(std::lround((sc * sa + dc * da * (1 - sa)) / oa))
                       << shift;
            };
            out[tx] = (static_cast<Uint32>(std::lround(oa * 255)) << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    SDL_UnlockSurface(s);
    // Frees just the converted copy; the caller still owns the surface it passed in.
    if (s != src) SDL_FreeSurface(s);
}

// The caller owns the returned surface, which is null when SDL cannot make one.
SDL_Surface* drawnCoin(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const float c = size * 0.5f, r = size * 0.48f, inner = size * 0.36f;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // Coverage falls from 1 to 0 over one pixel around the radius, which smooths the edge:
            // it is 0.5 exactly on the radius and 0 half a pixel outside it.
            const float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            const bool face = d < inner;  // lighter face inside a darker rim
            const Uint32 rgb = face ? 0xFFD23Fu : 0xE0A21Bu;
            row[x] = (static_cast<Uint32>(a * 255) << 24) | rgb;
        }
    }
    return s;
}

}  // namespace

// ---- fonts ----

void FontLibrary::close(Face& face) {
    // The fonts read from the face's bytes, so they are closed before those bytes may go. The
    // lists are left empty, and closing the face again does nothing.
    for (auto& open : face.sizes) TTF_CloseFont(open.font);
    face.sizes.clear();
    if (face.spare.font) TTF_CloseFont(face.spare.font);
    face.spare = {};
}

// Fonts must be closed before SDL_ttf shuts down, which the window's destructor does, so the
// library has to be destroyed before the window.
FontLibrary::~FontLibrary() {
    for (auto& [name, face] : faces_) close(face);
}

Status FontLibrary::addFace(const std::string& name, const std::string& path) {
    // Through the file services: a FIFO in place of a font must not hold the start waiting
    // for a writer, nor a huge file take the memory (the game's fonts are a few hundred KiB).
    constexpr std::size_t kMaxFontBytes = std::size_t{32} << 20;
    FileRead read = ReadRegularFile(path, kMaxFontBytes);
    if (!read) return Status::failure("the font '" + path + "' cannot be used: " + read.error);
    Face face;
    face.bytes.assign(read.bytes.begin(), read.bytes.end());
    if (face.bytes.empty()) return Status::failure("cannot read the font '" + path + "'");
#ifdef __EMSCRIPTEN__
    // The browser's fonts come in the program's own package: a font file's tag is enough
    // here. Opening each face only to close it again held the start (the first size drawn
    // opens it anyway, and a face that does not open then draws no text).
    const std::string_view tag(face.bytes.data(), std::min<std::size_t>(face.bytes.size(), 4));
    // The length 4 is spelled out because this tag begins with a zero byte, where a plain literal
    // would end at once and compare as empty.
    if (tag != std::string_view("\0\1\0\0", 4) && tag != "OTTO" && tag != "true" && tag != "ttcf")
        return Status::failure("the font '" + path + "' is broken: not a font file");
#else
    SDL_RWops* mem = SDL_RWFromConstMem(face.bytes.data(), static_cast<int>(face.bytes.size()));
    // The argument 1 hands the stream to SDL_ttf, which frees it whether or not the font opens.
    TTF_Font* probe = mem ? TTF_OpenFontRW(mem, 1, 16) : nullptr;
    if (!probe) return Status::failure("the font '" + path + "' is broken: " + TTF_GetError());
    // Each open size holds its own face and shaping tables (150-300 KiB): the probe goes.
    TTF_CloseFont(probe);
#endif
    // An old face of this name is replaced only after the new file has passed its checks, so a
    // failure leaves the old one usable. Font pointers handed out for the old face are invalid
    // from here on.
    if (auto old = faces_.find(name); old != faces_.end()) {
        close(old->second);
        faces_.erase(old);
    }
    faces_.emplace(name, std::move(face));
    return {};
}

// Stops at the first font that fails and returns its message; faces added before it stay.
Status FontLibrary::addDefaultFaces(const std::string& fontsDir) {
    const std::pair<const char*, const char*> defaults[] = {
        {"display", "Quicksand-Bold.ttf"},
        {"text", "OpenSans-Regular.ttf"},
        {"text-bold", "OpenSans-Bold.ttf"},
    };
    for (auto [name, file] : defaults) {
        Status s = addFace(name, fontsDir + "/" + file);
        if (!s) return s;
    }
    return {};
}

// The memory stream does not copy, so the face's bytes must stay in place and unchanged for as
// long as the font is open.
TTF_Font* FontLibrary::openAt(Face& face, int pixels) {
    SDL_RWops* mem = SDL_RWFromConstMem(face.bytes.data(), static_cast<int>(face.bytes.size()));
    return mem ? TTF_OpenFontRW(mem, 1, pixels) : nullptr;
}

// On failure the recorded size stays as it was, and font() closes the font and opens a fresh one.
bool FontLibrary::resize(Open& open, int pixels) {
    if (TTF_SetFontSize(open.font, pixels) != 0) return false;
    open.pixels = pixels;
    ++resizes_;
    return true;
}

// Returns a font that the library still owns, or null for an unknown name or a failed open. Use
// the pointer before asking for another size: a later call may resize the very same font or close
// it.
TTF_Font* FontLibrary::font(const std::string& name, int pixels, bool passing) {
    auto it = faces_.find(name);
    if (it == faces_.end()) return nullptr;
    pixels = std::clamp(pixels, 1, 1000);
    Face& face = it->second;
    for (auto f = face.sizes.begin(); f != face.sizes.end(); ++f) {
        if (f->pixels != pixels) continue;
        // Moving a hit to the front keeps the list in order of use, so the back is the size to
        // give up first.
        face.sizes.splice(face.sizes.begin(), face.sizes, f);
        return f->font;
    }
    // Sizes needed just during an animation share one spare font, so a run of them does not push
    // out the sizes that steady text uses.
    if (passing) {
        if (face.spare.font && face.spare.pixels == pixels) return face.spare.font;
        if (face.spare.font && resize(face.spare, pixels)) return face.spare.font;
        if (face.spare.font) TTF_CloseFont(face.spare.font);
        face.spare = {openAt(face, pixels), pixels};
        return face.spare.font;
    }
    if (face.sizes.size() >= kOpenSizes) {
        // The least recently used size makes way; its bytes and tables are reused.
        face.sizes.splice(face.sizes.begin(), face.sizes, std::prev(face.sizes.end()));
        if (resize(face.sizes.front(), pixels)) return face.sizes.front().font;
        TTF_CloseFont(face.sizes.front().font);
        face.sizes.pop_front();
    }
    TTF_Font* font = openAt(face, pixels);
    // A failed open is not stored, so the next call for this size tries again.
    if (font) face.sizes.push_front({font, pixels});
    return font;
}

std::size_t FontLibrary::openFonts() const {
    std::size_t n = 0;
    for (const auto& [name, face] : faces_) n += face.sizes.size() + (face.spare.font ? 1 : 0);
    return n;
}

// ---- text ----

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts, std::string coinImage)
    : renderer_(renderer), fonts_(fonts), coinImage_(std::move(coinImage)) {}

TextRenderer::~TextRenderer() {
    clearCache();
}

// Drops all blocks, so pointers returned by block() are dead afterwards. Call it while the
// renderer that made the textures still exists.
void TextRenderer::clearCache() {
    for (auto& [key, b] : cache_) SDL_DestroyTexture(b.texture);
    cache_.clear();
    lru_.clear();
    cacheBytes_ = 0;
}

// Measures in the pixels of the font's current size. A coin counts 1.12 font heights, 56 pixels at
// a height of 50, and block() moves its pen by the same amounts, so the widths match what is
// drawn.
float TextRenderer::lineWidth(TTF_Font* font, const Line& line) {
    float w = 0;
    const float coin = static_cast<float>(TTF_FontHeight(font)) * kCoinAdvance;
    for (const Run& run : line) {
        if (run.coin) {
            w += coin;
        } else {
            int tw = 0, th = 0;
            if (!run.text.empty()) TTF_SizeUTF8(font, run.text.c_str(), &tw, &th);
            w += static_cast<float>(tw);
        }
    }
    return w;
}

// Splits at newlines, then fills each line with as many words as fit. The result is empty only
// when the font cannot be had; empty text still gives one empty line.
std::vector<TextRenderer::Line> TextRenderer::layout(const std::string& text,
                                                     const TextStyle& style, float wrapWidth) {
    std::vector<Line> lines;
    // Line breaks are chosen at the canvas size, so they match whatever the output is.
    TTF_Font* font = fonts_.font(style.font, static_cast<int>(std::lround(style.size)));
    if (!font) return lines;
    // Undoes the rounding to a whole font size: 18.4 is measured at 18 and scaled by about 1.022.
    // The clamp repeats the one in font(), so the divisor is the size really opened.
    const float toCanvas =
        style.size / static_cast<float>(std::clamp<long>(std::lround(style.size), 1, 1000));

    auto append = [](Line& line, const std::string& word) {
        // A word is text and coin tags glued together.
        size_t at = 0;
        // "5<sprite=0>x" becomes the text "5", a coin and the text "x"; the tag starts at 1 and
        // the search goes on at 11.
        while (at <= word.size()) {
            const size_t tag = word.find(kCoinTag, at);
            const std::string part =
                word.substr(at, tag == std::string::npos ? std::string::npos : tag - at);
            if (!part.empty()) {
                // Neighbouring text joins one run, so a phrase is measured and drawn as a whole;
                // after a coin a new run has to start.
                if (!line.empty() && !line.back().coin)
                    line.back().text += part;
                else
                    line.push_back({part, false});
            }
            if (tag == std::string::npos) break;
            line.push_back({{}, true});
            at = tag + kCoinTag.size();
        }
    };
    // Takes the line by value, so a word can be tried without changing the line that is pushed if
    // it does not fit.
    auto withSpace = [&](Line line, const std::string& word) {
        if (!line.empty()) append(line, " ");
        append(line, word);
        return line;
    };

    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        Line line;
        size_t w = 0;
        bool any = false;
        while (w <= paragraph.size()) {
            size_t sp = paragraph.find(' ', w);
            if (sp == std::string::npos) sp = paragraph.size();
            const std::string word = paragraph.substr(w, sp - w);
            w = sp + 1;
            // Repeated and leading spaces vanish: "a  b" comes out with a single space.
            if (word.empty() && sp < paragraph.size()) continue;  // runs of spaces
            if (word.empty()) break;
            Line tried = withSpace(line, word);
            // The first word is accepted however wide it is, so no empty line comes before it, and
            // words are not split: one wider than the box sticks out. The 0.01 absorbs float
            // rounding when a line fits exactly.
            if (style.wrap && any && lineWidth(font, tried) * toCanvas > wrapWidth + 0.01f) {
                lines.push_back(std::move(line));
                line.clear();
                append(line, word);
            } else {
                line = std::move(tried);
            }
            any = true;
        }
        lines.push_back(std::move(line));  // an empty paragraph is an empty line
        // A newline at the very end still starts another line: "a\n" gives "a" and an empty line.
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

// Gives the size in canvas units, from the same layout that drawing uses.
Vec2 TextRenderer::measure(const std::string& text, const TextStyle& style, float wrapWidth) {
    if (text.empty()) return {0, 0};
    const auto lines = layout(text, style, style.wrap ? wrapWidth : 1e9f);
    TTF_Font* font = fonts_.font(style.font, static_cast<int>(std::lround(style.size)));
    if (!font || lines.empty()) return {0, 0};
    const float toCanvas =
        style.size / static_cast<float>(std::clamp<long>(std::lround(style.size), 1, 1000));
    float width = 0;
    for (const Line& line : lines) width = std::max(width, lineWidth(font, line));
    const float skip = TTF_FontLineSkip(font) * style.lineSpacing;
    // Spacing applies between lines only: three lines take two skips plus one full font height, so
    // line spacing does not change the height of a single line.
    const float height = skip * static_cast<float>(lines.size() - 1) + TTF_FontHeight(font);
    return Vec2{width, height} * toCanvas;
}

// The caller frees the surface. A coin image that fails to load is tried again on each call, but
// the warning is logged once.
SDL_Surface* TextRenderer::coinSurface(int pixels) {
    pixels = std::max(pixels, 1);
    if (!coinImage_.empty()) {
        auto loaded = loadImageSurface(coinImage_, pixels, pixels);
        if (loaded) return *loaded;
        if (!coinWarned_) {
            debugLog().warn("{}; drawing a plain coin", loaded.error());
            coinWarned_ = true;
        }
    }
    return drawnCoin(pixels);
}

// Returns the cached block for this text and look, rendering it on a miss, or null on failure. The
// pointer belongs to the cache, and a later call may evict its block, so use it at once.
TextRenderer::Block* TextRenderer::block(const std::string& text, const TextStyle& style,
                                         float wrapWidth, int pixels, bool passing) {
    char tail[160];
    // The separators keep neighbouring fields from running together. Unwrapped text stores -1 for
    // its width, so boxes of different widths share one block. Vertical alignment is left out
    // because draw() applies it by moving the finished texture.
    std::snprintf(tail, sizeof tail, "\x1f%s\x1f%d\x1f%s\x1f%.2f\x1f%d\x1f%.3f", style.font.c_str(),
                  pixels, style.color.toHex().c_str(), style.wrap ? wrapWidth : -1.0f,
                  static_cast<int>(style.halign), style.lineSpacing);
    std::string key = text + tail;
    if (auto it = cache_.find(key); it != cache_.end()) {
        // Splicing moves the list node without invalidating its iterator, so the one stored in the
        // block stays good.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return &it->second;
    }

    // Lines first (at the canvas size), then the font at the output size.
    const auto lines = layout(text, style, wrapWidth);
    if (lines.empty()) return nullptr;
    // Fetched after the layout, since the layout asks for the canvas size and could recycle a font
    // taken earlier.
    TTF_Font* font = fonts_.font(style.font, pixels, passing);
    if (!font) return nullptr;
    const int height = TTF_FontHeight(font);
    const float skip = TTF_FontLineSkip(font) * style.lineSpacing;
    std::vector<float> widths;
    float widest = 0;
    for (const Line& line : lines) {
        widths.push_back(lineWidth(font, line));
        widest = std::max(widest, widths.back());
    }
    const int bw = std::max(1, static_cast<int>(std::ceil(widest)));
    // With a skip of 24.5 and a height of 30, three lines need 49 + 30 = 79 pixels. The minimum of
    // 1 in both directions keeps blank text from asking for an empty surface.
    const int bh = std::max(
        1, static_cast<int>(std::ceil(skip * static_cast<float>(lines.size() - 1))) + height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, 0);

    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    const SDL_Color ink{byte(style.color.r), byte(style.color.g), byte(style.color.b), 255};
    SDL_Surface* coin = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        float x = 0;
        // This aligns each line within the widest one; draw() then places the whole block in its
        // box.
        if (style.halign == HAlign::Center) x = (bw - widths[i]) * 0.5f;
        if (style.halign == HAlign::Right) x = bw - widths[i];
        const int y = static_cast<int>(std::lround(skip * static_cast<float>(i)));
        for (const Run& run : lines[i]) {
            if (run.coin) {
                // Loaded at the first coin and shared by the others in the block, so text without
                // coins never touches the image.
                if (!coin) coin = coinSurface(height);
                if (coin)
                    compositeOver(surface, coin, static_cast<int>(std::lround(x)),
                                  y + (height - coin->h) / 2);
                x += static_cast<float>(height) * kCoinAdvance;
                continue;
            }
            if (run.text.empty()) continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.text.c_str(), ink);
            int tw = 0, th = 0;
            // The pen moves by the measured width, not the surface's, to agree with lineWidth();
            // it moves even when the glyphs could not be rendered.
            TTF_SizeUTF8(font, run.text.c_str(), &tw, &th);
            if (glyphs) {
                compositeOver(surface, glyphs, static_cast<int>(std::lround(x)), y);
                SDL_FreeSurface(glyphs);
            }
            x += static_cast<float>(tw);
        }
    }
    if (coin) SDL_FreeSurface(coin);
    // Alpha carries the opacity; colour is already in the pixels.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);  // text between pixel sizes
    ++renderCount_;

    Block b;
    b.texture = texture;
    b.pixels = {static_cast<float>(bw), static_cast<float>(bh)};
    b.pixelSize = static_cast<float>(pixels);
    b.bytes = static_cast<size_t>(bw) * bh * 4;
    cacheBytes_ += b.bytes;
    // The list gets its copy of the key before the key is moved into the map, and the block must
    // hold its list position before it is stored.
    lru_.push_front(key);
    b.lru = lru_.begin();
    cache_.emplace(std::move(key), b);
    evict();
    // The key was moved away above, so the new block is found through the front of the list, which
    // evict() leaves in place.
    auto found = cache_.find(*lru_.begin());
    return found == cache_.end() ? nullptr : &found->second;
}

void TextRenderer::evict() {
    // Keep the newest block even when it alone is over budget.
    while (cacheBytes_ > kCacheBudget && lru_.size() > 1) {
        // The back of the list is the block unused for longest; its bytes, texture, map entry and
        // list entry go together so that the total stays true.
        auto it = cache_.find(lru_.back());
        if (it != cache_.end()) {
            cacheBytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.texture);
            cache_.erase(it);
        }
        lru_.pop_back();
    }
}

void TextRenderer::draw(Painter& painter, const std::string& text, const Rect& box,
                        const TextStyle& style) {
    // Written as a negated comparison so that a size that is not a number is turned away too.
    if (text.empty() || !(style.size > 0) || painter.opacity() <= 0 || style.color.a <= 0) return;
    if (!fonts_.hasFace(style.font)) return;
    const float scale = painter.pixelScale();  // output pixels per local unit
    const float exact = style.size * scale;
    int pixels = static_cast<int>(std::lround(exact));
    // Under an animated scale, render at the next size step up instead of at every
    // in-between size, so a pop animation costs a handful of renders.
    const float viewScale = painter.transform().meanScale();
    // Text growing past its rest size is rounded up to eighths of an octave: an exact 50 pixels
    // renders at 54, and nearby sizes reuse that block.
    const bool animated = std::fabs(viewScale - 1.0f) > 1e-3f;
    // Text of 40 pixels at rest under a view scale of 0.3 has an exact size of 12. The scale
    // rounds up to one half, so it renders at 20 and is drawn at 60 percent. The small 1e-4 keeps
    // a scale of exactly one half from slipping up to the full size.
    if (viewScale < 1.0f - 1e-3f && viewScale > 1e-6f && exact > 1)
        // Smaller than at rest (a pop-in, a turn): its size at rest, or half that, a quarter...,
        // drawn smaller, so the whole way up from nothing costs a few renders (each a new
        // hinting of every glyph), none drawn at less than half its pixels.
        pixels = static_cast<int>(
            std::lround(exact / viewScale * std::exp2(std::ceil(std::log2(viewScale) - 1e-4f))));
    else if (animated && exact > 1)
        pixels = static_cast<int>(
            std::ceil(std::exp2(std::ceil(std::log2(exact) * 8.0f - 1e-4f) / 8.0f)));
    if (pixels < 1) return;
    // The cap of 1000 matches the clamp in font(), so the size recorded in the block is the one
    // really rendered. Animated text passes true here and so uses the spare font.
    Block* b = block(text, style, style.wrap ? box.width : 1e9f, std::min(pixels, 1000), animated);
    if (!b) return;
    // Converts texture pixels back to local units by the size really rendered: text of size 20
    // rendered at 40 has 2 pixels per unit, so a 300 pixel wide block covers 150 units. The layout
    // size therefore hardly moves when the render size steps.
    const float perUnit = b->pixelSize / style.size;
    const Vec2 size = b->pixels / perUnit;
    float x = box.x, y = box.y;
    // A block larger than its box gives a negative offset here, so centred text sticks out equally
    // on both sides.
    if (style.halign == HAlign::Center) x += (box.width - size.x) * 0.5f;
    if (style.halign == HAlign::Right) x += box.width - size.x;
    if (style.valign == VAlign::Middle) y += (box.height - size.y) * 0.5f;
    if (style.valign == VAlign::Bottom) y += box.height - size.y;
    // The tint is white because the ink is already in the pixels; the style's alpha is applied
    // here.
    painter.drawTexture(b->texture, {x, y, size.x, size.y}, {1, 1, 1, style.color.a});
}

}  // namespace lp
