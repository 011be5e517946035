#pragma once
// Device services on the desktop: URL opening through SDL, and where the data and the assets
// live by default.

#include <filesystem>
#include <string>

#include "platform/device.h"

namespace lp {

// Hands URLs (https:, mailto:) to the desktop's default program.
class SdlUrlOpener final : public UrlOpener {
  public:
    bool open(const std::string& url) override;
};

// A headless run never starts a browser: the URL goes to the debug log instead.
class LoggingUrlOpener final : public UrlOpener {
  public:
    bool open(const std::string& url) override;
};

// The per-user data directory SDL picks ("~/.local/share/lumopath/" on Linux); empty when SDL
// cannot name one. A save left in the folder earlier versions used is moved in first.
std::filesystem::path defaultDataDir();
// Where earlier versions kept their files, below the per-user data directory.
inline constexpr const char* kLegacyDataFolder = "lumopath";
// Moves the files of `legacy` into `dir` when `dir` holds no save file yet, then removes
// `legacy` once it is empty. Returns what it did for the log (empty: nothing to do).
std::string MoveLegacySave(const std::filesystem::path& legacy, const std::filesystem::path& dir);
// A new private folder for one headless run's save file.
std::filesystem::path makeScratchDataDir();
// "assets" next to the program; the working directory's "assets" when SDL cannot tell.
std::filesystem::path defaultAssetsDir();

}  // namespace lp
