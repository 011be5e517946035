#pragma once
// Tuning numbers of the game, read from assets/config/game.json at start. These are the
// values a level designer would set in the editor; code never hard-codes them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

// The range of every number in the config file; a value outside stops the start with the
// file, the field and the value.
//   startCoins, hintPrice, dailyPuzzleReward, chapterReward, ads.freeCoinsReward, each of
//   dailyReward.choices: 0 to kMaxCoins
//   showAdsOnEveryLevelCompl: 1 to kMaxLevelsBetweenAds
//   wheel.radius: kMinWheelRadius to kMaxWheelRadius (canvas units); wheel.scaleDelta: 0 to 1
//   dailyReward.choices: 1 to kMaxRewardChoices amounts (one gift each)
//   ads.fillRate: 0 to 1; ads.*Seconds: 0 to kMaxAdSeconds
//   bonusWordsPerReward: 1 to kMaxBonusWordsPerReward; bonusReward: 0 to kMaxCoins
namespace config_ranges {
inline constexpr int kMaxCoins = 1000000;
inline constexpr int kMaxLevelsBetweenAds = 1000;
inline constexpr double kMinWheelRadius = 50.0;
inline constexpr double kMaxWheelRadius = 540.0;  // half the canvas width
inline constexpr std::size_t kMaxRewardChoices = 4;
inline constexpr double kMaxAdSeconds = 600.0;
inline constexpr int kMaxBonusWordsPerReward = 1000;
// The file itself and its texts, in bytes.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxEmailBytes = 254;  // supportEmail, the longest address mail allows
inline constexpr std::size_t kMaxIdBytes = 128;     // ads.appId and the ad-unit ids
}  // namespace config_ranges

struct AdsConfig {
    std::string appId;
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::string bannerUnit;
    int freeCoinsReward = 20;
    // Our local ad layer: how long a request takes, how often it fills, how long the
    // interstitial waits before its close button shows, how long a rewarded video runs.
    float loadDelaySeconds = 1.5f;
    float fillRate = 1.0f;
    float interstitialCloseAfterSeconds = 3.0f;
    float rewardedSeconds = 5.0f;
};

struct GameConfig {
    int startCoins = 100;
    int hintPrice = 25;
    int showAdsOnEveryLevelCompl = 2;
    // Coins for finishing a chapter's last level for the first time.
    int chapterReward = 50;
    std::string supportEmail;
    float wheelRadius = 250.0f;
    float wheelScaleDelta = 0.1f;
    std::vector<int> dailyRewardChoices{25, 50, 100};
    int dailyPuzzleReward = 50;  // coins for finishing the daily puzzle, once per date
    // Bonus words: off, a word the level does not list is simply wrong and no jar is shown.
    bool bonusWords = true;
    int bonusWordsPerReward = 10;
    int bonusReward = 25;
    AdsConfig ads;
};

// Reads the config file. On a missing or malformed file, returns false with a message naming
// the file and what is wrong; `out` then keeps the defaults above.
bool LoadGameConfig(const std::string& path, GameConfig& out, std::string& error);
// The same for the file's text, named "game.json" in the message.
bool ParseGameConfig(std::string_view text, GameConfig& out, std::string& error);

}  // namespace lp
