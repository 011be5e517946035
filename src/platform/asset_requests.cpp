/*
 * Reads one file under root_ in full and hands its bytes to `done` before request() returns, or
 * std::nullopt when it cannot be had.
 */
#include "platform/asset_requests.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace lp {

void FolderAssetRequests::request(const std::string& path, std::size_t maxBytes, Done done) {
    if (!done) return;
    const std::filesystem::path file = root_ / path;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Refused before it is read: no asset of ours is that large.
    if (ec || size > maxBytes || path.find("..") != std::string::npos) {
        done(std::nullopt);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's state alone, so this catches a
    // file that did not open.
    if (!in && !in.eof()) {
        done(std::nullopt);
        return;
    }
    done(std::move(bytes));
}

}  // namespace lp
