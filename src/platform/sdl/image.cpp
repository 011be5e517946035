#include "platform/sdl/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/device.h"

namespace lp {

namespace {

bool isSvgPath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ext == ".svg";
}

// Limits on what an image may cost before it is drawn: the rasteriser's time grows with the
// file (a 1 MB path took 13 s) and its memory with the size the document declares.
constexpr std::size_t kMaxImageFileBytes = 64 * 1024;
constexpr double kMaxRasterSide = 4096;

Result<std::vector<char>> readFile(const std::string& path) {
    // Through the file services, which open without waiting: a FIFO in place of an image
    // would otherwise hold the start for a writer that never comes.
    const FileRead read = ReadRegularFile(path, kMaxImageFileBytes);
    if (read.problem == FileProblem::TooLarge) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return Result<std::vector<char>>::failure(
            "'" + path + "' is " + (ec ? std::string("larger") : std::to_string(size) + " bytes") +
            ", more than the " + std::to_string(kMaxImageFileBytes) + " an image may have");
    }
    if (!read) return Result<std::vector<char>>::failure(read.error);
    return std::vector<char>(read.bytes.begin(), read.bytes.end());
}

// SDL_image's SVG reader accepts nearly anything and hands back an empty picture, so a
// file without an <svg> element is refused here, with its name.
// An SVG document that opens and closes its root element. A cut-off or garbled file fails
// here with a clear message, before the rasteriser (which leaks on some broken input) sees it.
bool looksLikeSvg(const std::vector<char>& bytes) {
    std::string_view text(bytes.data(), bytes.size());
    const auto open = text.find("<svg");
    if (open == std::string_view::npos) return false;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text.size() >= open + 6 && text.substr(text.size() - 6) == "</svg>";
}

// The largest number among the root element's width, height and viewBox: the size the
// rasteriser would make at the document's own size. 0 when it names none.
double declaredSide(const std::vector<char>& bytes) {
    const std::string_view text(bytes.data(), bytes.size());
    const auto open = text.find("<svg");
    if (open == std::string_view::npos) return 0;
    const auto close = text.find('>', open);
    const std::string_view tag =
        text.substr(open, close == std::string_view::npos ? text.npos : close - open);
    double largest = 0;
    for (const char* attribute : {" width=", " height=", " viewBox="}) {
        const auto at = tag.find(attribute);
        if (at == std::string_view::npos) continue;
        std::string value(tag.substr(at + std::strlen(attribute), 64));
        for (char& c : value)
            if (c == '"' || c == '\'' || c == ',') c = ' ';
        const char* p = value.c_str();
        char* end = nullptr;
        for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
            largest = std::max(largest, std::fabs(v));
            p = end;
        }
    }
    return largest;
}

// The size the rasteriser gives a document at its own scale, read from the root's width and
// height when both are plain pixel numbers (as the game's images have): {0, 0} otherwise,
// and the caller rasterises once to learn it.
Vec2 plainSize(const std::vector<char>& bytes) {
    const std::string_view text(bytes.data(), bytes.size());
    const auto open = text.find("<svg");
    if (open == std::string_view::npos) return {0, 0};
    const auto close = text.find('>', open);
    if (close == std::string_view::npos) return {0, 0};
    const std::string_view tag = text.substr(open, close - open);
    float side[2] = {0, 0};
    const char* names[2] = {" width=", " height="};
    for (int i = 0; i < 2; ++i) {
        const auto at = tag.find(names[i]);
        if (at == std::string_view::npos) return {0, 0};
        std::string_view value = tag.substr(at + std::strlen(names[i]));
        if (value.empty() || (value[0] != '"' && value[0] != '\'')) return {0, 0};
        const char quote = value[0];
        value.remove_prefix(1);
        const auto end = value.find(quote);
        if (end == std::string_view::npos) return {0, 0};
        std::string number(value.substr(0, end));
        if (number.ends_with("px")) number.resize(number.size() - 2);
        if (number.empty() || number.size() > 16) return {0, 0};
        char* stop = nullptr;
        const double v = std::strtod(number.c_str(), &stop);
        if (stop != number.c_str() + number.size() || !(v > 0) || v > kMaxRasterSide) return {0, 0};
        side[i] = std::ceil(static_cast<float>(v));
    }
    return {side[0], side[1]};
}

SDL_Surface* rasteriseSvg(const std::vector<char>& source, int width, int height) {
    width = std::min(width, static_cast<int>(kMaxRasterSide));
    height = std::min(height, static_cast<int>(kMaxRasterSide));
    SDL_RWops* rw = SDL_RWFromConstMem(source.data(), static_cast<int>(source.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return s;
}

// The rows and columns of a surface holding any pixel that is not fully clear, as fractions
// of its size.
Rect shownFraction(SDL_Surface* s) {
    const Rect all{0, 0, 1, 1};
    if (!s || s->format->BytesPerPixel != 4 || s->format->Amask == 0 || s->w <= 0 || s->h <= 0)
        return all;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return all;
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & s->format->Amask) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = y;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (x1 < 0) return {0, 0, 0, 0};
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
    return {static_cast<float>(x0) / w, static_cast<float>(y0) / h,
            static_cast<float>(x1 + 1 - x0) / w, static_cast<float>(y1 + 1 - y0) / h};
}

}  // namespace

Rect ImageLibrary::shownPart(SDL_Texture* texture) const {
    const auto it = shown_.find(texture);
    return it == shown_.end() ? Rect{0, 0, 1, 1} : it->second;
}

int sizeBucket(float pixels) {
    if (!(pixels > 8)) return 8;  // also catches NaN
    // 2^(1/4) steps: 8, 10, 12, 14, 16, 20, 23, 27, 32, ...
    const float steps = std::ceil(std::log2(pixels / 8.0f) * 4.0f - 1e-4f);
    return static_cast<int>(std::ceil(8.0f * std::exp2(steps / 4.0f) - 1e-3f));
}

Result<SDL_Surface*> loadImageSurface(const std::string& path, int width, int height) {
    auto bytes = readFile(path);
    if (!bytes) return bytes.status();
    if (isSvgPath(path)) {
        if (!looksLikeSvg(*bytes))
            return Result<SDL_Surface*>::failure("'" + path + "' is not an SVG image");
        if (!(declaredSide(*bytes) <= kMaxRasterSide))
            return Result<SDL_Surface*>::failure("'" + path + "' declares a size over " +
                                                 std::to_string(static_cast<int>(kMaxRasterSide)) +
                                                 " pixels");
        SDL_Surface* s = rasteriseSvg(*bytes, width, height);
        if (!s || s->w <= 0 || s->h <= 0) {
            if (s) SDL_FreeSurface(s);
            return Result<SDL_Surface*>::failure("cannot read the SVG image '" + path + "'");
        }
        return s;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s)
        return Result<SDL_Surface*>::failure("cannot read the image '" + path +
                                             "': " + IMG_GetError());
    return s;
}

ImageLibrary::~ImageLibrary() {
    for (auto& [key, raster] : rasters_) SDL_DestroyTexture(raster.texture);
    for (auto& s : sprites_) {
        if (s.bitmap) SDL_FreeSurface(s.bitmap);
        if (s.fixed) SDL_DestroyTexture(s.fixed);
    }
}

Result<SpriteId> ImageLibrary::load(const std::string& path) {
    if (auto it = byPath_.find(path); it != byPath_.end()) return SpriteId{it->second};
    Sprite sprite;
    sprite.path = path;
    sprite.svg = isSvgPath(path);
    if (sprite.svg) {
        auto bytes = readFile(path);
        if (!bytes) return bytes.status();
        if (!looksLikeSvg(*bytes))
            return Result<SpriteId>::failure("'" + path + "' is not an SVG image");
        if (!(declaredSide(*bytes) <= kMaxRasterSide))
            return Result<SpriteId>::failure("'" + path + "' declares a size over " +
                                             std::to_string(static_cast<int>(kMaxRasterSide)) +
                                             " pixels");
        // The natural size from the root's own numbers where it states them plainly; else
        // rasterised once at the document size, which also checks the file. (Each raster of
        // the start's images held its first frame for a while.)
        sprite.natural = plainSize(*bytes);
        if (sprite.natural.x <= 0) {
            SDL_Surface* probe = rasteriseSvg(*bytes, 0, 0);
            if (!probe || probe->w <= 0 || probe->h <= 0) {
                if (probe) SDL_FreeSurface(probe);
                return Result<SpriteId>::failure("cannot read the SVG image '" + path + "'");
            }
            sprite.natural = {static_cast<float>(probe->w), static_cast<float>(probe->h)};
            SDL_FreeSurface(probe);
        }
        sprite.source = std::move(*bytes);
    } else {
        auto surface = loadImageSurface(path, 0, 0);
        if (!surface) return surface.status();
        sprite.bitmap = *surface;
        sprite.natural = {static_cast<float>(sprite.bitmap->w),
                          static_cast<float>(sprite.bitmap->h)};
    }
    const int index = static_cast<int>(sprites_.size());
    sprites_.push_back(std::move(sprite));
    byPath_[path] = index;
    return SpriteId{index};
}

Vec2 ImageLibrary::naturalSize(SpriteId id) const {
    if (id.index < 0 || id.index >= static_cast<int>(sprites_.size())) return {0, 0};
    return sprites_[id.index].natural;
}

SDL_Texture* ImageLibrary::texture(SpriteId id, float width, float height) {
    if (id.index < 0 || id.index >= static_cast<int>(sprites_.size())) return nullptr;
    Sprite& s = sprites_[id.index];
    if (!s.svg) {
        if (!s.fixed && s.bitmap) {
            s.fixed = SDL_CreateTextureFromSurface(renderer_, s.bitmap);
            SDL_FreeSurface(s.bitmap);
            s.bitmap = nullptr;
            if (s.fixed) {
                SDL_SetTextureBlendMode(s.fixed, SDL_BLENDMODE_BLEND);
                // Scaled sprites are filtered, not blocky.
                SDL_SetTextureScaleMode(s.fixed, SDL_ScaleModeLinear);
            }
            ++rasterCount_;
        }
        return s.fixed;
    }
    const Key key{id.index, sizeBucket(std::fabs(width)), sizeBucket(std::fabs(height))};
    if (auto it = rasters_.find(key); it != rasters_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return it->second.texture;
    }
    SDL_Surface* surface = rasteriseSvg(s.source, std::get<1>(key), std::get<2>(key));
    if (!surface) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    const Rect shown = shownFraction(surface);
    SDL_FreeSurface(surface);
    if (!tex) return nullptr;
    shown_[tex] = shown;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    ++rasterCount_;
    evictIfFull();
    lru_.push_front(key);
    rasters_[key] = {tex, lru_.begin()};
    return tex;
}

void ImageLibrary::dropTextures() {
    for (auto& [key, raster] : rasters_) SDL_DestroyTexture(raster.texture);
    rasters_.clear();
    shown_.clear();
    lru_.clear();
    for (Sprite& s : sprites_) {
        if (!s.fixed) continue;
        SDL_DestroyTexture(s.fixed);
        s.fixed = nullptr;
        if (!s.bitmap) {
            auto surface = loadImageSurface(s.path, 0, 0);
            if (surface) s.bitmap = *surface;
        }
    }
}

void ImageLibrary::evictIfFull() {
    while (rasters_.size() >= kMaxRasters && !lru_.empty()) {
        auto it = rasters_.find(lru_.back());
        if (it != rasters_.end()) {
            shown_.erase(it->second.texture);
            SDL_DestroyTexture(it->second.texture);
            rasters_.erase(it);
        }
        lru_.pop_back();
    }
}

}  // namespace lp
