#pragma once
// Assets asked for while the game runs rather than loaded at start: on the desktop a file
// read, in the browser a fetch of a file the first download left out (the service worker
// keeps it for offline play once fetched).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lp {

class AssetRequests {
  public:
    using Done = std::function<void(std::optional<std::string> bytes)>;
    virtual ~AssetRequests() = default;
    // `path` is relative to the assets folder ("meanings/meanings.tsv"). `done` runs once on
    // the main loop, with the bytes or with nothing when the asset cannot be had or is larger
    // than `maxBytes`; it may run before request() returns.
    virtual void request(const std::string& path, std::size_t maxBytes, Done done) = 0;
};

// Reads the files of a folder at once: the desktop and tests.
class FolderAssetRequests final : public AssetRequests {
  public:
    explicit FolderAssetRequests(std::filesystem::path root) : root_(std::move(root)) {}
    void request(const std::string& path, std::size_t maxBytes, Done done) override;

  private:
    std::filesystem::path root_;
};

}  // namespace lp
