/*
 * Plays the part of an advertising SDK in memory: it records the calls made on it and lets its
 * driver decide how loads end and when a shown ad closes. Every object it makes has an Entry in
 * entries_. A call on the object changes that entry's state at once, while the matching event
 * waits in events_ until a scripted action or pump() runs deliver(). An ad goes from Idle to
 * Loading to Loaded, a full-screen one on to Showing and back to Idle; Destroyed is final.
 */
#include "platform/ads_sdk.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "platform/ad_events.h"

namespace lp {

const char* toString(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "?";
}

std::string Reward::toString() const {
    std::ostringstream out;
    out << "Reward(type: " << type << ", amount: " << amount << ")";
    return out.str();
}

// ---------------------------------------------------------------------------------------
// ScriptedAdsSdk

namespace {

// A banner gets no further than Loaded, since its show() is only recorded. Showing belongs to the
// full-screen ads, and showing() relies on that.
enum class State { Idle, Loading, Loaded, Showing, Destroyed };

using Hooks = AdEventRaiser;

}  // namespace

// Lives on the heap and stays in entries_ as long as the SDK, so the references in the scripted
// objects and the raw pointers in queued events stay valid when the vector grows.
struct ScriptedAdsSdk::Entry {
    AdFormat format;
    std::string name;  // "banner#1", "interstitial#2", "rewarded"
    std::string adUnitId;
    State state = State::Idle;
    std::uint64_t loadOrder = 0;  // when the pending load was made
    std::shared_ptr<AdObject> object;
    Hooks* hooks = nullptr;
};

// The objects reach into the SDK through this one friend.
struct ScriptedAccess {
    static void record(ScriptedAdsSdk& sdk, const ScriptedAdsSdk::Entry& e, const std::string& op) {
        sdk.calls_.push_back(e.name + " " + op);
    }
    // A new load on a Loading or Loaded entry puts it back to Loading with a fresh number, so it
    // goes to the end of the line. With banner#1 loading as 1 and banner#2 as 2, a second load of
    // banner#1 makes it 3, and banner#2 becomes the oldest.
    static void load(ScriptedAdsSdk& sdk, ScriptedAdsSdk::Entry& e) {
        if (e.state == State::Destroyed || e.state == State::Showing) return;
        e.state = State::Loading;
        e.loadOrder = ++sdk.loadCounter_;
    }
    static void show(ScriptedAdsSdk& sdk, ScriptedAdsSdk::Entry& e) {
        // One full-screen ad at a time, and only a loaded one.
        if (e.state != State::Loaded || sdk.showing()) return;
        // The state changes before the event is queued, so isLoaded() is false as soon as show()
        // returns, though no handler has heard of the opening yet.
        e.state = State::Showing;
        event(sdk, &e, [](Hooks& h) { h.raiseOpening(); });
    }
    // Queues an event of `e`. It keeps the object alive until raised, and a destroyed
    // object raises nothing more.
    static void event(ScriptedAdsSdk& sdk, ScriptedAdsSdk::Entry* e,
                      std::function<void(Hooks&)> raise) {
        // The state is tested when the event is raised, not when it is queued: if an earlier
        // handler destroys the object, its waiting events are dropped.
        sdk.queue([e, keep = e->object, raise = std::move(raise)] {
            if (e->state != State::Destroyed) raise(*e->hooks);
        });
    }
};

namespace {

using Access = ScriptedAccess;

// What every scripted object shares: its entry, and the record of each call with what it does.
template <class Ad>
class Scripted : public RaisingAd<Ad, Hooks> {
  public:
    Scripted(ScriptedAdsSdk& sdk, ScriptedAdsSdk::Entry& e) : sdk_(sdk), e_(e) {}
    const std::string& adUnitId() const override { return e_.adUnitId; }

  protected:
    void record(const std::string& op) { Access::record(sdk_, e_, op); }
    void recordLoad() {
        record("load");
        Access::load(sdk_, e_);
    }
    void recordShow() {
        record("show");
        Access::show(sdk_, e_);
    }
    // A pending load is dropped too, as oldestPending() looks only for Loading. An ad destroyed
    // while showing frees the screen for another without a closed event.
    void recordDestroy() {
        record("destroy");
        e_.state = State::Destroyed;
    }

    ScriptedAdsSdk& sdk_;
    ScriptedAdsSdk::Entry& e_;
};

class ScriptedBanner : public Scripted<BannerView> {
  public:
    using Scripted::Scripted;
    void loadAd(const AdRequest&) override { recordLoad(); }
    void show() override { record("show"); }
    void hide() override { record("hide"); }
    void destroy() override { recordDestroy(); }
};

class ScriptedInterstitial : public Scripted<InterstitialAd> {
  public:
    using Scripted::Scripted;
    void loadAd(const AdRequest&) override { recordLoad(); }
    bool isLoaded() const override { return e_.state == State::Loaded; }
    void show() override { recordShow(); }
    void destroy() override { recordDestroy(); }
};

class ScriptedRewarded : public Scripted<RewardBasedVideoAd> {
  public:
    using Scripted::Scripted;
    void loadAd(const AdRequest&, const std::string& adUnitId) override {
        record("load " + adUnitId);
        // Tested here as well as in Access::load(), so that adUnitId() keeps naming the ad on
        // screen when the load is refused.
        if (e_.state == State::Showing) return;
        e_.adUnitId = adUnitId;
        Access::load(sdk_, e_);
    }
    bool isLoaded() const override { return e_.state == State::Loaded; }
    void show() override { recordShow(); }
};

int index(AdFormat f) {
    return static_cast<int>(f);
}

}  // namespace

ScriptedAdsSdk::ScriptedAdsSdk() {
    auto e = std::make_unique<Entry>();
    e->format = AdFormat::RewardedVideo;
    e->name = "rewarded";
    auto obj = std::make_shared<ScriptedRewarded>(*this, *e);
    // Taken before the move on the next line, which leaves obj empty.
    e->hooks = obj.get();
    e->object = std::move(obj);
    rewarded_ = e.get();
    entries_.push_back(std::move(e));
}

// Defined here because the unique_ptrs in entries_ need the full Entry to delete it, and the
// header only declares it.
ScriptedAdsSdk::~ScriptedAdsSdk() = default;

void ScriptedAdsSdk::initialize(const std::string& appId) {
    appId_ = appId;
    calls_.push_back("initialize " + appId);
}

std::shared_ptr<BannerView> ScriptedAdsSdk::createBannerView(const std::string& adUnitId,
                                                             AdSize size, AdPosition position) {
    auto e = std::make_unique<Entry>();
    e->format = AdFormat::Banner;
    // Counted before the entry is added, hence the + 1: the first is banner#1. Entries are not
    // removed, so a destroyed banner keeps its number and none is used twice.
    e->name = "banner#" + std::to_string(bannerCount() + 1);
    e->adUnitId = adUnitId;
    calls_.push_back(e->name + " create " + adUnitId + " " + std::to_string(size.width) + "x" +
                     std::to_string(size.height) + " " + toString(position));
    auto obj = std::make_shared<ScriptedBanner>(*this, *e);
    e->hooks = obj.get();
    e->object = obj;
    entries_.push_back(std::move(e));
    return obj;
}

std::shared_ptr<InterstitialAd> ScriptedAdsSdk::createInterstitialAd(const std::string& adUnitId) {
    auto e = std::make_unique<Entry>();
    e->format = AdFormat::Interstitial;
    e->name = "interstitial#" + std::to_string(interstitialCount() + 1);
    e->adUnitId = adUnitId;
    calls_.push_back(e->name + " create " + adUnitId);
    auto obj = std::make_shared<ScriptedInterstitial>(*this, *e);
    e->hooks = obj.get();
    e->object = obj;
    entries_.push_back(std::move(e));
    return obj;
}

RewardBasedVideoAd& ScriptedAdsSdk::rewardBasedVideo() {
    return static_cast<ScriptedRewarded&>(*rewarded_->object);
}

std::size_t ScriptedAdsSdk::bannerCount() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](auto& e) { return e->format == AdFormat::Banner; }));
}

std::size_t ScriptedAdsSdk::interstitialCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) {
        return e->format == AdFormat::Interstitial;
    }));
}

// Searches for the smallest loadOrder, because entries_ is in order of creation, which differs
// from load order when an older object loads later.
ScriptedAdsSdk::Entry* ScriptedAdsSdk::oldestPending(AdFormat format) const {
    Entry* best = nullptr;
    for (const auto& e : entries_) {
        if (e->format != format || e->state != State::Loading) continue;
        if (!best || e->loadOrder < best->loadOrder) best = e.get();
    }
    return best;
}

std::size_t ScriptedAdsSdk::pendingLoads(AdFormat format) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](auto& e) {
        return e->format == format && e->state == State::Loading;
    }));
}

bool ScriptedAdsSdk::showing() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](auto& e) { return e->state == State::Showing; });
}

void ScriptedAdsSdk::queue(std::function<void()> event) {
    events_.push_back(std::move(event));
}

// The flag makes a nested call return at once: when a handler calls closeAd(), the closed event
// joins the queue and the outer loop raises it after the current handler ends.
void ScriptedAdsSdk::deliver() {
    // A handler may cause more events (a show from a closed handler): they follow in order.
    if (delivering_) return;
    delivering_ = true;
    while (!events_.empty()) {
        // Moved out and popped before it runs, since the handler may add to events_.
        auto event = std::move(events_.front());
        events_.pop_front();
        event();
    }
    delivering_ = false;
}

bool ScriptedAdsSdk::finishLoad(AdFormat format) {
    Entry* e = oldestPending(format);
    if (!e) return false;
    // Set before handlers run, so isLoaded() is already true in a loaded handler, which may show
    // the ad there.
    e->state = State::Loaded;
    Access::event(*this, e, [](Hooks& h) { h.raiseLoaded(); });
    deliver();
    return true;
}

bool ScriptedAdsSdk::failLoad(AdFormat format, const std::string& message) {
    Entry* e = oldestPending(format);
    if (!e) return false;
    e->state = State::Idle;
    // The message is captured by value: when called from a handler, this returns before the event
    // is raised, and the caller's string may be gone by then.
    Access::event(*this, e, [message](Hooks& h) { h.raiseFailed(message); });
    deliver();
    return true;
}

bool ScriptedAdsSdk::closeAd() {
    for (auto& e : entries_) {
        if (e->state != State::Showing) continue;
        Entry* shown = e.get();
        // Idle is set first, so a closed handler may load the same ad again at once. An opening
        // event still waiting is raised before the closed one.
        shown->state = State::Idle;
        Access::event(*this, shown, [](Hooks& h) { h.raiseClosed(); });
        deliver();
        return true;
    }
    return false;
}

// The ad stays Showing, so the reward has to come before closeAd(); after closing this returns
// false.
bool ScriptedAdsSdk::earnReward(Reward reward) {
    if (rewarded_->state != State::Showing) return false;
    Access::event(*this, rewarded_, [reward](Hooks& h) { h.raiseRewarded(reward); });
    deliver();
    return true;
}

void ScriptedAdsSdk::autoAnswer(AdFormat format, std::string failMessage) {
    auto_[index(format)] = {true, std::move(failMessage)};
}

void ScriptedAdsSdk::autoAnswerAll() {
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo})
        autoAnswer(f);
}

void ScriptedAdsSdk::manual(AdFormat format) {
    auto_[index(format)] = {};
}

double AdsSdk::secondsToNextEvent() const {
    return std::numeric_limits<double>::infinity();
}

// Zero when an event waits or pump() would answer a load. Loads of a format under manual answers
// do not count, as pump() skips them.
double ScriptedAdsSdk::secondsToNextEvent() const {
    if (!events_.empty()) return 0;
    for (const auto& e : entries_) {
        if (e->state == State::Loading && auto_[index(e->format)].on) return 0;
    }
    return std::numeric_limits<double>::infinity();
}

void ScriptedAdsSdk::pump() {
    // Answer only the loads made before this pump: a load made by a handler waits a frame.
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo}) {
        // No handler runs inside these loops, since deliver() comes after them, so neither
        // entries_ nor this answer can change meanwhile.
        const Auto& a = auto_[index(f)];
        if (!a.on) continue;
        std::vector<Entry*> due;
        for (auto& e : entries_) {
            if (e->format == f && e->state == State::Loading) due.push_back(e.get());
        }
        std::sort(due.begin(), due.end(),
                  [](Entry* x, Entry* y) { return x->loadOrder < y->loadOrder; });
        for (Entry* e : due) {
            if (a.failMessage.empty()) {
                e->state = State::Loaded;
                Access::event(*this, e, [](Hooks& h) { h.raiseLoaded(); });
            } else {
                e->state = State::Idle;
                Access::event(*this, e, [m = a.failMessage](Hooks& h) { h.raiseFailed(m); });
            }
        }
    }
    deliver();
}

}  // namespace lp
