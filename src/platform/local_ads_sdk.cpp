/*
 * Plays the part of an ad network by drawing banners, interstitials and rewarded videos as views,
 * timed by the runtime's clock. The ad objects are thin: loadAd() and show() go to one shared
 * Core, which holds the load timers, the single full-screen slot and the event queue. pump()
 * drives it: it answers loads that are due, moves the ad on screen along, then raises the queued
 * events, so handlers run inside pump() and not inside a click. No load is answered and no ad
 * appears until attach() has supplied a runtime.
 */
#include "platform/local_ads_sdk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include "platform/ad_events.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace lp {

namespace {

// loadAd() leads to Loading, then to Loaded, or back to Idle when there is no fill. A full-screen
// ad goes from Loaded to Showing and ends Idle, so each showing needs a new load. Destroyed is
// final.
enum class State { Idle, Loading, Loaded, Showing, Destroyed };

constexpr const char* kNoFill = "No fill";
// Frame times are sums of floats: a deadline met to within this counts as met.
constexpr double kTimeSlack = 1e-6;

const Color kBackdrop{0.03f, 0.04f, 0.09f, 0.82f};
const Color kVideoBackdrop{0.04f, 0.05f, 0.11f, 1.0f};
const Color kCard{0.98f, 0.97f, 0.94f, 1.0f};
const Color kInk{0.12f, 0.13f, 0.2f, 1.0f};
// Quieter text, one shade for each ground so that both still read.
const Color kMutedOnCard{0.38f, 0.40f, 0.47f, 1.0f};
const Color kMutedOnDark{0.55f, 0.57f, 0.65f, 1.0f};
const Color kLight{0.95f, 0.96f, 1.0f, 1.0f};
const Color kAccent{0.98f, 0.7f, 0.2f, 1.0f};

// What the core needs from every ad object: its load state and a way to raise its events.
class Hooks : public AdEventRaiser {
  public:
    State state = State::Idle;
    double due = 0;           // when the pending load answers
    std::uint64_t order = 0;  // load order, for ties
    virtual AdFormat format() const = 0;
    virtual void loadAnswered() {}  // the banner shows itself here when asked to
};

// Lets go of the SDK when the runtime tears its views down.
class LocalAdsAnchor : public Component {
  public:
    std::function<void()> onGone;

  protected:
    void onDestroy() override {
        if (onGone) onGone();
    }
};

Text& addText(View& parent, const std::string& name, const std::string& text, Vec3 position,
              Vec2 size, float fontSize, Color color, const char* font = "text") {
    View& v = parent.createChild(name);
    v.setLocalPosition(position);
    v.setSize(size);
    Text& t = v.addComponent<Text>(text, color);
    t.setFontSize(fontSize);
    t.setFont(font);
    return t;
}

Image& addImage(View& parent, const std::string& name, Vec3 position, Vec2 size, Color color) {
    View& v = parent.createChild(name);
    v.setLocalPosition(position);
    v.setSize(size);
    return v.addComponent<Image>(color);
}

}  // namespace

// Owned by the SDK; ads and button callbacks hold weak pointers, so an ad the game keeps longer
// than the SDK finds no core, and its loads and shows do nothing.
struct LocalAdsSdk::Core {
    LocalAdsOptions options;
    Runtime* runtime = nullptr;
    ViewHandle anchor;
    std::string appId;

    struct Tracked {
        std::weak_ptr<AdObject> object;
        // Points into the object, so it may be followed only while the weak pointer has not
        // expired.
        Hooks* hooks;
    };
    std::vector<Tracked> ads;
    std::shared_ptr<AdObject> rewarded;  // the shared rewarded video, for the SDK's life
    std::uint64_t loadCounter = 0;
    std::deque<std::function<void()>> events;

    // The full-screen ad on screen, if any.
    struct Shown {
        // A strong pointer: the ad stays alive on screen even if the game drops its own.
        std::shared_ptr<AdObject> object;
        Hooks* hooks = nullptr;
        ViewHandle root;
        ViewHandle close;
        ViewHandle countdown;
        double closeAt = 0;  // interstitial: when its close button shows
        double endAt = 0;    // rewarded video: when it pays
        bool paid = false;
        bool video = false;
    } shown;

    // Without a runtime the clock reads 0. A load asked for before attach() with a delay of 0.5 is
    // due at 0.5, so it answers at the first pump if the runtime's clock is already past that.
    double now() const { return runtime ? runtime->time() : 0.0; }
    View* resolve(ViewHandle h) const { return runtime && h ? runtime->resolve(h) : nullptr; }

    void track(const std::shared_ptr<AdObject>& object, Hooks* hooks) {
        ads.push_back({object, hooks});
    }

    // Loading again restarts the wait and takes a later place among ties; an ad already loaded
    // cannot be shown until the new answer. An ad on screen or destroyed ignores the call.
    void load(Hooks& h) {
        if (h.state == State::Destroyed || h.state == State::Showing) return;
        h.state = State::Loading;
        h.due = now() + std::max(0.0f, options.loadDelaySeconds);
        h.order = ++loadCounter;
    }

    // Queues an event of an object; it stays alive until raised, and a destroyed object
    // raises nothing more.
    void queue(std::shared_ptr<AdObject> object, Hooks* h, std::function<void(Hooks&)> raise) {
        events.push_back([object = std::move(object), h, raise = std::move(raise)] {
            // Checked when raised, not when queued, so a destroy() in an earlier handler silences
            // the events behind it. The captured pointer keeps h valid.
            if (h->state != State::Destroyed) raise(*h);
        });
    }

    std::shared_ptr<AdObject> lockOf(const Hooks* h) const {
        for (const Tracked& t : ads) {
            if (t.hooks == h) return t.object.lock();
        }
        return nullptr;
    }

    bool filled() const {
        // Certain outcomes draw nothing, so ads leave the game's random sequence alone.
        if (options.fillRate >= 1.0f) return true;
        if (options.fillRate <= 0.0f) return false;
        Random* random = runtime ? runtime->services().random : nullptr;
        // With a rate of 0.25 a draw of 0.1 fills and 0.4 does not. Without a random source the
        // draw is 0, which is below any rate that gets here, so the load fills.
        const float draw = random ? random->value() : 0.0f;
        return draw < options.fillRate;
    }

    // Collects before acting, with strong pointers that keep the ads alive through the loop. The
    // sort fixes which ad takes which random draw: of two due at 2.0, the one asked for first goes
    // first, wherever it stands in ads.
    void answerDueLoads() {
        const double t = now() + kTimeSlack;
        std::vector<std::pair<std::shared_ptr<AdObject>, Hooks*>> due;
        for (const Tracked& tr : ads) {
            auto object = tr.object.lock();
            if (object && tr.hooks->state == State::Loading && tr.hooks->due <= t) {
                due.emplace_back(std::move(object), tr.hooks);
            }
        }
        std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a.second->due != b.second->due ? a.second->due < b.second->due
                                                  : a.second->order < b.second->order;
        });
        for (auto& [object, h] : due) {
            if (filled()) {
                h->state = State::Loaded;
                h->loadAnswered();
                queue(object, h, [](Hooks& x) { x.raiseLoaded(); });
            } else {
                h->state = State::Idle;
                queue(object, h, [](Hooks& x) { x.raiseFailed(kNoFill); });
            }
        }
    }

    void deliver() {
        // Each event leaves the queue before it runs, because its handler may queue more: show()
        // from a loaded handler adds the opening event, raised in this same loop. A loadAd() there
        // only sets a due time, so even with no delay its answer waits for the next pump.
        while (!events.empty()) {
            auto event = std::move(events.front());
            events.pop_front();
            event();
        }
    }

    void prune() {
        std::erase_if(ads, [](const Tracked& t) { return t.object.expired(); });
    }

    // --- full-screen ads ---------------------------------------------------------------

    bool showingFullScreen() const { return shown.object != nullptr; }

    View& makeRoot(const std::string& name, int sortOrder) {
        View& root = runtime->createCanvas(name);
        root.setSortOrder(sortOrder);
        root.markPersistent();
        return root;
    }

    // The close button; a click takes the ad off screen and reports the close.
    View& addCloseButton(View& parent, Vec3 position, std::weak_ptr<Core> self) {
        Image& disc = addImage(parent, "Close", position, {120, 120}, kInk.withAlpha(0.85f));
        disc.setShape(ImageShape::Circle);
        View& button = disc.view();
        Image& icon = addImage(button, "Icon", {0, 0, 0}, {56, 56}, kLight);
        icon.setSprite("close");
        // Leaves clicks on the icon to the disc around it, which has the button.
        icon.setRaycastTarget(false);
        button.keep(button.addComponent<Button>().onClick.subscribe([self] {
            if (auto core = self.lock()) core->closeShown();
        }));
        return button;
    }

    // top is the height of the icon's centre; the headline sits 250 below it and the body 450
    // below. The interstitial's 290 puts them at 40 and -160.
    void houseAd(View& parent, float top, Color headline, Color body) {
        Image& icon = addImage(parent, "Icon", {0, top, 0}, {260, 260}, Color{});
        icon.setSprite("icon");
        addText(parent, "Headline", options.headline, {0, top - 250, 0}, {760, 120}, 84, headline,
                "display")
            .setBold(true);
        Text& text = addText(parent, "Body", options.body, {0, top - 450, 0}, {740, 240}, 44, body);
        text.setWrap(true);
    }

    void presentInterstitial(View& root, const std::weak_ptr<Core>& self) {
        addImage(root, "Backdrop", {0, 0, 0}, {kCanvasWidth, kCanvasHeight}, kBackdrop)
            .view()
            .addComponent<WindowFill>();  // the whole screen, not only the canvas
        Image& card = addImage(root, "Card", {0, 0, 0}, {860, 1180}, kCard);
        card.setShape(ImageShape::RoundedRectangle);
        card.setCornerRadius(48);
        addText(card.view(), "Label", "Advertisement", {0, 530, 0}, {700, 60}, 36, kMutedOnCard);
        houseAd(card.view(), 290, kInk, kMutedOnCard);
        View& close = addCloseButton(root, {380, 640, 0}, self);
        close.setActive(false);  // shows after interstitialCloseAfterSeconds
        shown.close = close.handle();
        shown.closeAt = now() + std::max(0.0f, options.interstitialCloseAfterSeconds);
    }

    void presentVideo(View& root, const std::weak_ptr<Core>& self) {
        addImage(root, "Backdrop", {0, 0, 0}, {kCanvasWidth, kCanvasHeight}, kVideoBackdrop)
            .view()
            .addComponent<WindowFill>();
        addText(root, "Label", "Advertisement", {-300, 860, 0}, {420, 60}, 36, kMutedOnDark);
        houseAd(root, 330, kLight, kLight.withAlpha(0.8f));
        // Must come before countdownText(), which reads it; with endAt still 0 the first text
        // could say 0 seconds.
        shown.endAt = now() + std::max(0.0f, options.rewardedSeconds);
        Text& countdown = addText(root, "Countdown", countdownText(), {0, -620, 0}, {800, 100}, 64,
                                  kAccent, "display");
        shown.countdown = countdown.view().handle();
        shown.close = addCloseButton(root, {440, 860, 0}, self).handle();  // early: no reward
    }

    std::string countdownText() const {
        if (shown.paid) return "Reward earned";
        const double left = std::max(0.0, shown.endAt - now());
        // Rounded up, so 4.2 seconds left reads 5 and the number reaches 0 only at the end. The
        // slack makes 4.0000005 read 4 rather than 5.
        return "Reward in " + std::to_string(static_cast<int>(std::ceil(left - kTimeSlack)));
    }

    // Refuses, changing nothing, unless the ad is loaded and the screen slot is free, so a second
    // ad shown meanwhile stays loaded for later. On success the ad is Showing at once, while its
    // opening event waits in the queue.
    bool present(Hooks& h, bool video, const std::weak_ptr<Core>& self) {
        if (!runtime || h.state != State::Loaded || showingFullScreen()) return false;
        auto object = lockOf(&h);
        if (!object) return false;
        h.state = State::Showing;
        shown = {};
        shown.object = object;
        shown.hooks = &h;
        shown.video = video;
        runtime->beginBatch();
        View& root = makeRoot(video ? "AdRewardedVideo" : "AdInterstitial", kFullScreenSortOrder);
        shown.root = root.handle();
        if (video) {
            presentVideo(root, self);
        } else {
            presentInterstitial(root, self);
        }
        runtime->endBatch();
        queue(object, &h, [](Hooks& x) { x.raiseOpening(); });
        return true;
    }

    // Queues nothing and leaves the ad's state alone, so the caller decides what the game hears.
    // It also drops the slot's strong pointer, which is why closeShown() copies what it needs
    // first.
    void takeDown() {
        if (View* root = resolve(shown.root)) root->destroy();
        shown = {};
    }

    // The player closed the ad: a shown ad is used up.
    void closeShown() {
        if (!showingFullScreen()) return;
        auto object = shown.object;
        Hooks* h = shown.hooks;
        takeDown();
        if (h->state == State::Showing) h->state = State::Idle;
        queue(object, h, [](Hooks& x) { x.raiseClosed(); });
    }

    void updateShown() {
        if (!showingFullScreen()) return;
        if (shown.hooks->state == State::Destroyed) {  // destroyed while on screen
            takeDown();
            return;
        }
        const double t = now() + kTimeSlack;
        if (!shown.video) {
            if (t >= shown.closeAt) {
                if (View* close = resolve(shown.close)) close->setActive(true);
            }
            return;
        }
        // paid limits the reward to one event per showing. It is queued ahead of the automatic
        // close below, so when both fall in the same pump the game hears of the reward first.
        if (!shown.paid && t >= shown.endAt) {
            shown.paid = true;
            queue(shown.object, shown.hooks,
                  [reward = options.reward](Hooks& x) { x.raiseRewarded(reward); });
        }
        if (View* v = resolve(shown.countdown)) {
            if (Text* text = v->getComponent<Text>()) text->setText(countdownText());
        }
        // Nobody is left waiting on a finished ad.
        if (shown.paid && t >= autoCloseAt()) closeShown();
    }

    // Counted from the payout's due time, not from the pump that noticed it: endAt 15 with 3
    // seconds more closes at 18 even if the payout came late.
    double autoCloseAt() const {
        return shown.endAt + std::max(0.0f, options.rewardedCloseAfterRewardSeconds);
    }

    // The soonest moment, on the runtime's clock, at which pump() changes something.
    double nextDeadline() const {
        double when = std::numeric_limits<double>::infinity();
        if (!events.empty()) return now();
        for (const Tracked& tr : ads) {
            if (!tr.object.expired() && tr.hooks->state == State::Loading)
                when = std::min(when, tr.hooks->due);
        }
        if (!showingFullScreen()) return when;
        if (shown.hooks->state == State::Destroyed) return now();
        if (!shown.video) {
            const View* close = resolve(shown.close);
            // Once the button is visible the interstitial has no deadline left; it waits for the
            // player.
            if (close && !close->activeSelf()) when = std::min(when, shown.closeAt);
            return when;
        }
        if (!shown.paid) {
            // The countdown's next whole second, then the payout.
            const double left = shown.endAt - now();
            // With endAt 10 at time 6.5 the countdown reads 4; 3.5 - 1 rounds up to 3, so the tick
            // is 10 - 3 = 7, when the text turns to 3. At 7 itself the slack moves the tick on to
            // 8 instead of naming the present moment again.
            const double tick = shown.endAt - std::ceil(left - kTimeSlack - 1.0);
            when = std::min(when, std::min(tick, shown.endAt));
        } else {
            when = std::min(when, autoCloseAt());
        }
        return when;
    }

    // The runtime is ending: its views are gone and nobody is left to hear a close.
    void detach() {
        runtime = nullptr;
        anchor = {};
        // load() refuses a Showing ad, so leaving that state here is what lets the ad load again
        // under a later runtime.
        if (showingFullScreen() && shown.hooks->state == State::Showing) {
            shown.hooks->state = State::Idle;
        }
        shown = {};
    }
};

namespace {

using Core = LocalAdsSdk::Core;

// refresh() puts the banner on screen when two things hold: the game asked for it and an ad is
// loaded. Either may come first, since show(), hide() and a filled load all end there. The view is
// built on first need and then only switched on and off until it is removed.
class LocalBanner final : public RaisingAd<BannerView, Hooks> {
  public:
    LocalBanner(std::weak_ptr<Core> core, std::string unit, AdSize size, AdPosition position)
        : core_(std::move(core)), unit_(std::move(unit)), size_(size), position_(position) {}
    ~LocalBanner() override { removeView(); }

    const std::string& adUnitId() const override { return unit_; }
    AdFormat format() const override { return AdFormat::Banner; }
    void loadAd(const AdRequest&) override {
        if (auto core = core_.lock()) core->load(*this);
    }
    void show() override {
        if (state == State::Destroyed) return;
        wanted_ = true;
        refresh();
    }
    void hide() override {
        if (state == State::Destroyed) return;
        wanted_ = false;
        refresh();
    }
    void destroy() override {
        state = State::Destroyed;
        removeView();
    }
    void loadAnswered() override { refresh(); }

  private:
    // Shown once it has an ad and was asked to show; hidden otherwise.
    void refresh() {
        auto core = core_.lock();
        // Without a runtime only wanted_ is kept; a load filled after attach() then brings the
        // banner up.
        if (!core || !core->runtime) return;
        View* root = core->resolve(root_);
        const bool visible = wanted_ && state == State::Loaded;
        if (!root && visible) root = &build(*core);
        if (root) root->setActive(visible);
    }

    View& build(Core& core) {
        core.runtime->beginBatch();
        View& root = core.makeRoot("AdBanner", LocalAdsSdk::kBannerSortOrder);
        const Vec2 size{static_cast<float>(size_.width) * LocalAdsSdk::kUnitsPerDp,
                        static_cast<float>(size_.height) * LocalAdsSdk::kUnitsPerDp};
        Image& strip = addImage(root, "Strip", place(size), size, kInk);
        strip.setShape(ImageShape::RoundedRectangle);
        strip.setCornerRadius(12);
        // The label's box spans 15 to 85 units from the strip's left edge; the text's runs from
        // 110 to 50 short of the right edge, so the boxes do not overlap.
        addText(strip.view(), "Label", "Ad", {-size.x * 0.5f + 50, 0, 0}, {70, 50}, 30, kAccent);
        addText(strip.view(), "Text", core.options.bannerText, {30, 0, 0}, {size.x - 160, size.y},
                40, kLight);
        // Never changes while shown: composited from one texture.
        strip.view().addComponent<CachedLayer>(true);
        core.runtime->endBatch();
        root_ = root.handle();
        return root;
    }

    // Positions are centres, measured from the middle of the 1080 x 1920 canvas with y up. A strip
    // of 640 x 100 gets -960 + 50 = -910 for the bottom and -540 + 320 = -220 for the left; top
    // and right mirror these. The bottom centre also serves a value outside the cases.
    Vec3 place(Vec2 size) const {
        const float bottom = -kCanvasHeight * 0.5f + size.y * 0.5f;
        const float top = -bottom;
        const float left = -kCanvasWidth * 0.5f + size.x * 0.5f;
        const float right = -left;
        switch (position_) {
            case AdPosition::Top:
                return {0, top, 0};
            case AdPosition::TopLeft:
                return {left, top, 0};
            case AdPosition::TopRight:
                return {right, top, 0};
            case AdPosition::BottomLeft:
                return {left, bottom, 0};
            case AdPosition::BottomRight:
                return {right, bottom, 0};
            case AdPosition::Center:
                return {0, 0, 0};
            case AdPosition::Bottom:
                break;
        }
        return {0, bottom, 0};
    }

    // May run twice, from destroy() and then from the destructor; the cleared handle makes the
    // second run do nothing.
    void removeView() {
        auto core = core_.lock();
        if (!core) return;
        if (View* root = core->resolve(root_)) root->destroy();
        root_ = {};
    }

    std::weak_ptr<Core> core_;
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool wanted_ = false;
    ViewHandle root_;
};

// Loading and showing happen in Core; this keeps the unit id and the state. isLoaded() turns false
// as soon as the ad shows, and show() without a loaded ad does nothing.
class LocalInterstitial final : public RaisingAd<InterstitialAd, Hooks> {
  public:
    LocalInterstitial(std::weak_ptr<Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    const std::string& adUnitId() const override { return unit_; }
    AdFormat format() const override { return AdFormat::Interstitial; }
    void loadAd(const AdRequest&) override {
        if (auto core = core_.lock()) core->load(*this);
    }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override {
        if (auto core = core_.lock()) core->present(*this, false, core_);
    }
    // A destroyed ad on screen is taken down at the next pump, without a closed event.
    void destroy() override { state = State::Destroyed; }

  private:
    std::weak_ptr<Core> core_;
    std::string unit_;
};

class LocalRewarded final : public RaisingAd<RewardBasedVideoAd, Hooks> {
  public:
    explicit LocalRewarded(std::weak_ptr<Core> core) : core_(std::move(core)) {}

    const std::string& adUnitId() const override { return unit_; }
    AdFormat format() const override { return AdFormat::RewardedVideo; }
    void loadAd(const AdRequest&, const std::string& adUnitId) override {
        // Tested here as well as in Core::load(), so that the ad on screen keeps its own unit id.
        if (state == State::Showing) return;
        unit_ = adUnitId;
        if (auto core = core_.lock()) core->load(*this);
    }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override {
        if (auto core = core_.lock()) core->present(*this, true, core_);
    }

  private:
    std::weak_ptr<Core> core_;
    std::string unit_;
};

}  // namespace

LocalAdsSdk::LocalAdsSdk(LocalAdsOptions options) : core_(std::make_shared<Core>()) {
    options.fillRate = std::clamp(options.fillRate, 0.0f, 1.0f);
    core_->options = std::move(options);
    auto rewarded = std::make_shared<LocalRewarded>(core_);
    // The raw pointer must be taken before the move below empties rewarded. Core owns this ad and
    // the ad holds Core weakly, so there is no ownership cycle.
    core_->track(rewarded, rewarded.get());
    core_->rewarded = std::move(rewarded);
}

LocalAdsSdk::~LocalAdsSdk() {
    // The runtime outlives us here: take our views off screen while it still can.
    if (core_->runtime) {
        if (View* root = core_->resolve(core_->shown.root)) root->destroy();
        if (View* anchor = core_->resolve(core_->anchor)) {
            // Without this, destroying the anchor would call detach() from within this teardown.
            if (auto* component = anchor->getComponent<LocalAdsAnchor>()) component->onGone = {};
            anchor->destroy();
        }
        core_->shown = {};
        core_->runtime = nullptr;
    }
    core_->events.clear();
}

// Attaching the same runtime again returns early, so it does not add a second anchor. The anchor's
// callback tells Core when the runtime takes its views down.
void LocalAdsSdk::attach(Runtime& runtime) {
    if (core_->runtime == &runtime) return;
    core_->runtime = &runtime;
    View& anchor = runtime.createRoot("LocalAds");
    anchor.markPersistent();
    auto& component = anchor.addComponent<LocalAdsAnchor>();
    std::weak_ptr<Core> weak = core_;
    component.onGone = [weak] {
        if (auto core = weak.lock()) core->detach();
    };
    core_->anchor = anchor.handle();
}

bool LocalAdsSdk::attached() const {
    return core_->runtime != nullptr;
}

const LocalAdsOptions& LocalAdsSdk::options() const {
    return core_->options;
}

bool LocalAdsSdk::showing() const {
    return core_->showingFullScreen();
}

void LocalAdsSdk::initialize(const std::string& appId) {
    core_->appId = appId;
}

// The caller owns the banner and tracking is weak: once the last pointer goes, its destructor
// takes the view off screen. A queued event can hold it a little longer.
std::shared_ptr<BannerView> LocalAdsSdk::createBannerView(const std::string& adUnitId, AdSize size,
                                                          AdPosition position) {
    auto banner = std::make_shared<LocalBanner>(core_, adUnitId, size, position);
    core_->track(banner, banner.get());
    return banner;
}

std::shared_ptr<InterstitialAd> LocalAdsSdk::createInterstitialAd(const std::string& adUnitId) {
    auto ad = std::make_shared<LocalInterstitial>(core_, adUnitId);
    core_->track(ad, ad.get());
    return ad;
}

RewardBasedVideoAd& LocalAdsSdk::rewardBasedVideo() {
    return static_cast<LocalRewarded&>(*core_->rewarded);
}

double LocalAdsSdk::secondsToNextEvent() const {
    const Core& core = *core_;
    // Without a runtime no load is answered, so only queued events matter: 0 if there are some,
    // otherwise infinity.
    if (!core.runtime) return core.events.empty() ? std::numeric_limits<double>::infinity() : 0;
    // A deadline already past counts as now: due at 4.0 with the clock at 4.3 gives 0, not -0.3.
    return std::max(0.0, core.nextDeadline() - core.now());
}

// Events come after the loads because handlers may create ads, which grows the list that
// answerDueLoads() walks; by then no loop over it is running. Pruning follows, since a delivered
// event may have held the last pointer to its ad.
void LocalAdsSdk::pump() {
    Core& core = *core_;
    if (core.runtime) {
        core.answerDueLoads();
        core.updateShown();
    }
    core.deliver();
    core.prune();
}

}  // namespace lp
