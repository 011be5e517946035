#pragma once
// The browser's data directory: files in Emscripten's in-memory file system, mounted on
// IndexedDB. Every change is written back to IndexedDB at once; the frame loop holds the game
// until that write has finished, so nothing goes on before the save is stored.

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

// True while a write to IndexedDB is under way.
bool webStorageBusy();

}  // namespace lp

#endif
