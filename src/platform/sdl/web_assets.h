#pragma once
// The browser's on-demand assets: fetched from the site beside the page (assets/PATH) the
// first time they are asked for. The page's first download leaves them out; the service
// worker keeps a fetched one for offline play.

#ifdef __EMSCRIPTEN__

#include "platform/asset_requests.h"

namespace lp {

class WebAssetRequests final : public AssetRequests {
  public:
    void request(const std::string& path, std::size_t maxBytes, Done done) override;
};

}  // namespace lp

#endif
