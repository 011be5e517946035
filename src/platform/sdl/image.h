#pragma once
// Sprites from SVG and PNG files. An SVG is kept as its source and rasterised at the size
// it is drawn in output pixels, rounded up to a size bucket, so it stays crisp at any
// window size without re-rasterising for every small change of scale.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/sdl/result.h"
#include "platform/types.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace lp {

// Loads an SVG (rasterised at width x height) or any other image SDL_image reads (then the
// size is ignored). The caller frees the surface. Errors name the file.
Result<SDL_Surface*> loadImageSurface(const std::string& path, int width, int height);

// Rounds a pixel length up to the next size bucket (steps of about 19%, never below 8).
int sizeBucket(float pixels);

struct SpriteId {
    int index = -1;
    explicit operator bool() const { return index >= 0; }
    bool operator==(const SpriteId&) const = default;
};

class ImageLibrary {
  public:
    explicit ImageLibrary(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // Loads a file once; loading the same path again returns the same id.
    Result<SpriteId> load(const std::string& path);
    // The image's own size in pixels (an SVG's document size).
    Vec2 naturalSize(SpriteId id) const;
    // A texture for drawing id at about width x height output pixels; null for a bad id.
    SDL_Texture* texture(SpriteId id, float width, float height);

    // The part of a texture from texture() that is not fully clear, as fractions of its size
    // ({0, 0, 1, 1} when unknown): drawing may leave the rest out, it blends to nothing.
    Rect shownPart(SDL_Texture* texture) const;
    // Rasterisations done so far (SVG sizes and PNG uploads): for cache tests and benches.
    int rasterCount() const { return rasterCount_; }
    // Destroys every texture (a lost graphics context); each is made again when next drawn,
    // from the SVG source kept in memory or the PNG file read again.
    void dropTextures();

  private:
    struct Sprite {
        std::string path;
        bool svg = false;
        std::vector<char> source;       // SVG text
        SDL_Surface* bitmap = nullptr;  // PNG pixels until uploaded
        SDL_Texture* fixed = nullptr;   // PNG texture
        Vec2 natural{0, 0};
    };
    using Key = std::tuple<int, int, int>;  // sprite, bucket width, bucket height
    struct Raster {
        SDL_Texture* texture = nullptr;
        std::list<Key>::iterator lru;
    };

    void evictIfFull();

    SDL_Renderer* renderer_;
    std::vector<Sprite> sprites_;
    std::map<std::string, int> byPath_;
    std::map<Key, Raster> rasters_;
    std::list<Key> lru_;  // front: most recently used
    std::unordered_map<SDL_Texture*, Rect> shown_;
    int rasterCount_ = 0;
    static constexpr size_t kMaxRasters = 256;
};

}  // namespace lp
