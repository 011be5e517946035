#include "scenes/game_config.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace lp {

namespace {

template <class T>
void read(const nlohmann::json& j, const char* key, T& field) {
    if (auto it = j.find(key); it != j.end()) field = it->get<T>();
}

}  // namespace

bool LoadGameConfig(const std::string& path, GameConfig& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the config file";
        return false;
    }
    GameConfig c;
    try {
        const auto j = nlohmann::json::parse(in);
        if (!j.is_object()) throw std::runtime_error("the top level must be an object");
        read(j, "startCoins", c.startCoins);
        read(j, "hintPrice", c.hintPrice);
        read(j, "showAdsOnEveryLevelCompl", c.showAdsOnEveryLevelCompl);
        read(j, "supportEmail", c.supportEmail);
        if (auto w = j.find("wheel"); w != j.end()) {
            read(*w, "radius", c.wheelRadius);
            read(*w, "scaleDelta", c.wheelScaleDelta);
        }
        if (auto d = j.find("dailyReward"); d != j.end()) read(*d, "choices", c.dailyRewardChoices);
        if (auto a = j.find("ads"); a != j.end()) {
            read(*a, "appId", c.ads.appId);
            read(*a, "interstitialUnit", c.ads.interstitialUnit);
            read(*a, "rewardedUnit", c.ads.rewardedUnit);
            read(*a, "bannerUnit", c.ads.bannerUnit);
            read(*a, "freeCoinsReward", c.ads.freeCoinsReward);
            read(*a, "loadDelaySeconds", c.ads.loadDelaySeconds);
            read(*a, "fillRate", c.ads.fillRate);
            read(*a, "interstitialCloseAfterSeconds", c.ads.interstitialCloseAfterSeconds);
            read(*a, "rewardedSeconds", c.ads.rewardedSeconds);
        }
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    if (c.hintPrice < 0 || c.startCoins < 0) {
        error = path + ": startCoins and hintPrice must not be negative";
        return false;
    }
    if (c.dailyRewardChoices.empty()) {
        error = path + ": dailyReward.choices must list at least one amount";
        return false;
    }
    out = c;
    return true;
}

}  // namespace lp
