#include "platform/sdl/sdl_services.h"

#include <vector>

#include <SDL.h>

#include <cstdlib>
#include <string>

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
    // No organisation folder: the game's files sit in one folder named after the game.
    char* path = SDL_GetPrefPath("", "lumopath");
    if (!path) return {};
    std::filesystem::path out(path);
    SDL_free(path);
    const std::string moved = MoveLegacySave(out / kLegacyDataFolder, out);
    if (!moved.empty()) debugLog().info("{}", moved);
    return out;
}

std::string MoveLegacySave(const std::filesystem::path& legacy, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(legacy, ec))) return {};
    if (!fs::exists(legacy / "settings.dat", ec)) return {};
    if (fs::exists(fs::symlink_status(dir / "settings.dat", ec))) return {};
    std::string failed;
    for (const auto& entry : fs::directory_iterator(legacy, ec)) {
        const fs::path to = dir / entry.path().filename();
        std::error_code one;
        if (fs::exists(fs::symlink_status(to, one))) continue;  // never over a file of ours
        fs::rename(entry.path(), to, one);
        if (one) failed += " " + entry.path().filename().string() + " (" + one.message() + ")";
    }
    if (ec) return "cannot list the old save folder '" + legacy.string() + "': " + ec.message();
    fs::remove(legacy, ec);  // only when empty
    if (!failed.empty())
        return "moved the save from '" + legacy.string() + "' to '" + dir.string() +
               "' except:" + failed;
    return "moved the save from '" + legacy.string() + "' to '" + dir.string() + "'";
}

std::filesystem::path makeScratchDataDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "lumopath-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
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
