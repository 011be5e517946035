#ifdef __EMSCRIPTEN__

#include "platform/sdl/web_storage.h"

extern "C" {
void lp_web_flush();
}

namespace lp {

namespace {
FileStatus stored(FileStatus status) {
    // Failed or not, the in-memory directory is what counts now: store it.
    lp_web_flush();
    return status;
}
}  // namespace

FileStatus WebFileSystem::remove(const std::filesystem::path& path) {
    return stored(disk_.remove(path));
}

FileStatus WebFileSystem::rename(const std::filesystem::path& from,
                                 const std::filesystem::path& to) {
    return stored(disk_.rename(from, to));
}

FileStatus WebFileSystem::atomicReplace(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) {
    return stored(disk_.atomicReplace(path, bytes));
}

}  // namespace lp

#endif
