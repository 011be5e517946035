#pragma once
// The browser's data directory: every file of it in Emscripten's in-memory file system, which
// the page mirrors into IndexedDB (web/pre.js). Every change asks the page to store the
// directory at once; the game never waits for that write, and the page tells the player when
// storing fails and stores memory again once it can.

#ifdef __EMSCRIPTEN__

#include <filesystem>

#include "platform/device.h"

namespace lp {

class WebFileSystem final : public FileSystem {
  public:
    // The IndexedDB mount the page set up before the program started.
    explicit WebFileSystem(std::filesystem::path dataDir) : disk_(std::move(dataDir)) {}

    std::filesystem::path dataDirectory() const override { return disk_.dataDirectory(); }
    bool exists(const std::filesystem::path& path) override { return disk_.exists(path); }
    FileRead read(const std::filesystem::path& path) override { return disk_.read(path); }
    FileStatus remove(const std::filesystem::path& path) override;
    FileStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    FileStatus atomicReplace(const std::filesystem::path& path,
                             std::span<const std::uint8_t> bytes) override;

  private:
    DiskFileSystem disk_;
};

}  // namespace lp

#endif
