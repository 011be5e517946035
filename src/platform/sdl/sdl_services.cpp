#include "platform/sdl/sdl_services.h"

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
    char* base = SDL_GetBasePath();
    if (!base) return std::filesystem::current_path() / "assets";
    std::filesystem::path out = std::filesystem::path(base) / "assets";
    SDL_free(base);
    return out;
}

}  // namespace lp
