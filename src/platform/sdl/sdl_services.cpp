#include "platform/sdl/sdl_services.h"

#include <vector>

#include <SDL.h>

#include <spdlog/spdlog.h>

namespace lp {

bool SdlUrlOpener::open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    debugLog().warn("cannot open '{}': {}", url, SDL_GetError());
    return false;
}

bool LoggingUrlOpener::open(const std::string& url) {
    debugLog().info("open url: {}", url);
    return true;
}

std::filesystem::path defaultDataDir() {
    char* path = SDL_GetPrefPath("lumopath", "lumopath");
    if (!path) return {};
    std::filesystem::path out(path);
    SDL_free(path);
    return out;
}

std::filesystem::path defaultAssetsDir() {
    namespace fs = std::filesystem;
    char* base = SDL_GetBasePath();
    const fs::path here = base ? fs::path(base) : fs::current_path();
    if (base) SDL_free(base);
    // A build tree keeps them beside the program; an install under the same prefix as the
    // program (wherever that prefix was moved to), else where the build said it would be.
    std::vector<fs::path> candidates{here / "assets"};
#ifdef LP_DATA_FROM_BIN
    candidates.push_back((here / LP_DATA_FROM_BIN).lexically_normal());
#endif
#ifdef LP_DATA_DIR
    candidates.emplace_back(LP_DATA_DIR);
#endif
    for (const fs::path& dir : candidates) {
        std::error_code ec;
        if (fs::is_directory(dir / "levels", ec)) return dir;
    }
    return candidates.front();  // the error then names the first place looked at
}

}  // namespace lp
