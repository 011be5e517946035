#ifdef __EMSCRIPTEN__

#include "platform/sdl/web_assets.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include "platform/device.h"

extern "C" void lp_web_wake();

namespace lp {

namespace {

struct Pending {
    std::size_t maxBytes;
    AssetRequests::Done done;
};

void loaded(void* arg, void* data, int size) {
    auto* p = static_cast<Pending*>(arg);
    if (size < 0 || static_cast<std::size_t>(size) > p->maxBytes)
        p->done(std::nullopt);
    else
        p->done(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    delete p;
    lp_web_wake();  // an idle loop draws what the answer changed
}

void failed(void* arg) {
    auto* p = static_cast<Pending*>(arg);
    debugLog().warn("an asset could not be fetched; the game goes on without it");
    p->done(std::nullopt);
    delete p;
    lp_web_wake();
}

}  // namespace

void WebAssetRequests::request(const std::string& path, std::size_t maxBytes, Done done) {
    if (!done) return;
    if (path.find("..") != std::string::npos) {
        done(std::nullopt);
        return;
    }
    // Relative to the page, so the site works from any folder of a server.
    const std::string url = "assets/" + path;
    emscripten_async_wget_data(url.c_str(), new Pending{maxBytes, std::move(done)}, loaded, failed);
}

}  // namespace lp

#endif
