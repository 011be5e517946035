#pragma once
// The advertising SDK as the ad manager uses it: initialisation, ad requests, a banner view,
// interstitials and the one shared rewarded-video object, with their events.
//
// Threading: events always arrive on the main loop. An implementation never calls back from
// another thread; it raises events from its own pump(), which the frame loop calls once per
// frame, or from calls made on the main loop. While an object's event is raised the
// implementation keeps that object alive, so a handler may drop its last reference to it
// (the ad manager replaces its interstitial from the closed handler).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"

namespace lp {

// A request for an ad. The default one has no options.
struct AdRequest {
    std::vector<std::string> keywords;
    bool operator==(const AdRequest&) const = default;
};

struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize banner() { return {320, 50}; }  // the standard banner
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* toString(AdPosition position);

// Arguments of the plain events; their text form goes to the debug log.
struct AdEventArgs {
    std::string toString() const { return "AdEventArgs"; }
};
struct AdFailedToLoadEventArgs {
    std::string message;
    std::string toString() const { return "AdFailedToLoadEventArgs: " + message; }
};
// What a rewarded video grants, as the network describes it.
struct Reward {
    std::string type;
    double amount = 0;
    std::string toString() const;  // "Reward(type: TYPE, amount: N)"
};

class AdObject {
  public:
    virtual ~AdObject() = default;
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;
    // The ad-unit ID it was made for (the rewarded video: the one of its last load).
    virtual const std::string& adUnitId() const = 0;

  protected:
    AdObject() = default;
};

class BannerView : public AdObject {
  public:
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;  // the object stays; every later call is ignored

    Event<BannerView&, const AdEventArgs&> onAdLoaded;
    Event<BannerView&, const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    Event<BannerView&, const AdEventArgs&> onAdOpening;
    Event<BannerView&, const AdEventArgs&> onAdClosed;
};

class InterstitialAd : public AdObject {
  public:
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;     // nothing when not loaded; a shown ad is used up
    virtual void destroy() = 0;  // the object stays; every later call is ignored

    Event<InterstitialAd&, const AdEventArgs&> onAdLoaded;
    Event<InterstitialAd&, const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    Event<InterstitialAd&, const AdEventArgs&> onAdOpening;
    Event<InterstitialAd&, const AdEventArgs&> onAdClosed;
};

class RewardBasedVideoAd : public AdObject {
  public:
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // nothing when not loaded; a shown ad is used up

    Event<RewardBasedVideoAd&, const AdEventArgs&> onAdLoaded;
    Event<RewardBasedVideoAd&, const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    Event<RewardBasedVideoAd&, const AdEventArgs&> onAdOpening;
    Event<RewardBasedVideoAd&, const AdEventArgs&> onAdClosed;
    Event<RewardBasedVideoAd&, const Reward&> onAdRewarded;  // watched to the end
};

class AdsSdk {
  public:
    virtual ~AdsSdk() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) = 0;
    // The one shared rewarded-video object; the same for the SDK's whole life.
    virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
    // Delivers what has happened since the last frame. Main loop only.
    virtual void pump() {}
    // Seconds until pump() next has something to do (a load answering, a timer of a shown
    // ad); infinity when nothing waits. The frame loop sleeps no longer than this.
    virtual double secondsToNextEvent() const;
};

enum class AdFormat { Banner, Interstitial, RewardedVideo };

// An SDK whose test decides everything: when each load succeeds or fails, when the player
// closes the shown ad or earns a reward. Every call made to it is recorded in order.
//
// Events caused by the game's calls (the opening of a shown ad) wait for the next pump() or
// the next scripted action, so a caller never sees a handler run inside its own call.
// Scripted actions deliver everything waiting, then their own event, at once.
// Objects it hands out must not be used after the SDK itself is gone.
class ScriptedAdsSdk : public AdsSdk {
  public:
    ScriptedAdsSdk();
    ~ScriptedAdsSdk() override;

    // The record, one line per call, for example:
    //   "initialize app-id"
    //   "banner#1 create unit-b 320x50 bottom", "banner#1 load", "banner#1 show"
    //   "interstitial#1 create unit-i", "interstitial#1 load", "interstitial#1 show"
    //   "rewarded load unit-r", "rewarded show"
    // Loads, shows, hides and destroys are recorded even when they are ignored.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Answer the oldest pending load of a format. False when none is pending.
    bool finishLoad(AdFormat format);
    bool failLoad(AdFormat format, const std::string& message);
    // The player closes the full-screen ad on screen / watches the rewarded video to the
    // end. False when no such ad is showing.
    bool closeAd();
    bool earnReward(Reward reward = {});

    // Answer every load of a format on the next pump() by itself (a failure when
    // `failMessage` is not empty); manual() takes the format back to scripted answers.
    void autoAnswer(AdFormat format, std::string failMessage = {});
    // Every format answers by itself with a fill: headless runs and whole-game plays.
    void autoAnswerAll();
    void manual(AdFormat format);

    std::size_t pendingLoads(AdFormat format) const;
    bool showing() const;  // a full-screen ad is on screen
    const std::string& appId() const { return appId_; }
    std::size_t bannerCount() const;
    std::size_t interstitialCount() const;

    void initialize(const std::string& appId) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) override;
    RewardBasedVideoAd& rewardBasedVideo() override;
    void pump() override;
    double secondsToNextEvent() const override;

    struct Entry;  // one object the SDK made, with its scripted state

  private:
    friend struct ScriptedAccess;
    Entry* oldestPending(AdFormat format) const;
    void queue(std::function<void()> event);
    void deliver();

    std::vector<std::unique_ptr<Entry>> entries_;
    Entry* rewarded_ = nullptr;
    std::vector<std::string> calls_;
    std::deque<std::function<void()>> events_;
    std::string appId_;
    std::uint64_t loadCounter_ = 0;
    bool delivering_ = false;
    struct Auto {
        bool on = false;
        std::string failMessage;
    } auto_[3];
};

}  // namespace lp
