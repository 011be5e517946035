// The line that says progress is not being saved: it must stay readable over the banner ad,
// which takes the same strip along the bottom edge, and give way only to a full-screen ad.
#include "progress/save_notice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/draw_list.h"
#include "platform/headless.h"
#include "platform/local_ads_sdk.h"
#include "platform/ui.h"

namespace lp {
namespace {

class SaveNoticeOverAds : public ::testing::Test {
  protected:
    SaveNoticeOverAds() {
        LocalAdsOptions o;
        o.bannerText = "House ad banner";
        o.headline = "House Ad";
        sdk = std::make_unique<LocalAdsSdk>(o);
        sdk->attach(game.runtime());
        game.runtime().services().ads = sdk.get();
    }

    // The root whose image is drawn last over an output pixel of the frame.
    std::string topmostImageAt(Vec2 pixel) {
        game.frame();
        DrawListOptions options;
        list.clear();
        emitter.build(game.runtime(), options, list);
        const void* top = nullptr;
        for (const DrawItem& item : list.items)
            if (item.kind == DrawKind::Image && item.bounds.lo.x <= pixel.x &&
                item.bounds.hi.x >= pixel.x && item.bounds.lo.y <= pixel.y &&
                item.bounds.hi.y >= pixel.y)
                top = item.source;
        if (!top) return "<none>";
        const View* v = &static_cast<const Component*>(top)->view();
        while (v->parent()) v = v->parent();
        return v->name();
    }

    // The SDK outlives the runtime, as every service does.
    std::unique_ptr<LocalAdsSdk> sdk;
    HeadlessRuntime game;
    DrawEmitter emitter;
    DrawList list;
};

TEST_F(SaveNoticeOverAds, TheNoticeCoversTheBannersStripAndAFullScreenAdCoversTheNotice) {
    // Shown at the start, before the banner has loaded and built its strip.
    ShowSaveNotice(game.runtime(), "Progress is not being saved: another copy is open.");
    auto banner = sdk->createBannerView("unit-b", AdSize::banner(), AdPosition::Bottom);
    banner->loadAd({});
    banner->show();
    game.run(1.6);
    ASSERT_NE(game.runtime().find("AdBanner"), nullptr);
    // Over the whole strip: its middle, its top row and its ends.
    const float strip = static_cast<float>(AdSize::banner().height) * LocalAdsSdk::kUnitsPerDp;
    for (Vec2 p : {Vec2{540, kCanvasHeight - strip / 2}, Vec2{540, kCanvasHeight - strip + 2},
                   Vec2{70, kCanvasHeight - 20}, Vec2{1010, kCanvasHeight - 20}}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(topmostImageAt(p), kSaveNoticeName);
    }

    sdk->rewardBasedVideo().loadAd({}, "unit-r");
    game.run(1.6);
    sdk->rewardBasedVideo().show();
    EXPECT_EQ(topmostImageAt({540, kCanvasHeight - strip / 2}), "AdRewardedVideo");
}

}  // namespace
}  // namespace lp
