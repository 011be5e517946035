#include "progress/save_notice.h"

#include "platform/local_ads_sdk.h"
#include "platform/runtime.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace lp {

namespace {
// Along the bottom edge, in the banner ad's place: no control of any screen sits there. It
// covers the banner's whole strip, or the banner would hide what the player must read.
constexpr float kBandHeight =
    static_cast<float>(AdSize::banner().height) * LocalAdsSdk::kUnitsPerDp;
constexpr int kAboveEverything = LocalAdsSdk::kOverBannerSortOrder;
}  // namespace

namespace {
void ExpireAfter(Runtime& runtime, View& notice, float seconds) {
    runtime.tweens().cancelAll(notice);
    if (seconds > 0.0f)
        runtime.tweens().delayedCall(notice, seconds, [&notice] { notice.destroy(); });
}
}  // namespace

void ShowSaveNotice(Runtime& runtime, const std::string& text, float seconds) {
    View* existing = nullptr;
    for (const auto& root : runtime.roots())
        if (root->name() == kSaveNoticeName && !root->destroyPending()) existing = root.get();
    if (text.empty()) {
        if (existing) existing->destroy();
        return;
    }
    if (existing) {
        if (View* label = existing->findChild(kSaveNoticeTextName))
            if (Text* t = label->getComponent<Text>()) t->setText(text);
        ExpireAfter(runtime, *existing, seconds);
        return;
    }
    View& canvas = runtime.createCanvas(kSaveNoticeName);
    canvas.markPersistent();
    canvas.setSortOrder(kAboveEverything);
    // Never in the way of a tap: the game goes on under it.
    canvas.addComponent<GroupFader>(1.0f, true, false);
    View& band = canvas.createChild("Band");
    band.setLocalPosition({0.0f, -(kCanvasHeight - kBandHeight) / 2.0f, 0.0f});
    band.setSize({kCanvasWidth, kBandHeight});
    band.addComponent<Image>(Color::hex(0x5a1a1aee)).setRaycastTarget(false);
    View& label = band.createChild(kSaveNoticeTextName);
    label.setSize({kCanvasWidth - 60.0f, kBandHeight});
    Text& t = label.addComponent<Text>(text, Color::hex(0xffffffff));
    t.setFontSize(34.0f);
    t.setWrap(true);
    t.setRaycastTarget(false);
    ExpireAfter(runtime, canvas, seconds);
}

}  // namespace lp
