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
// cannot name one.
std::filesystem::path defaultDataDir();
// "assets" next to the program; the working directory's "assets" when SDL cannot tell.
std::filesystem::path defaultAssetsDir();

}  // namespace lp
