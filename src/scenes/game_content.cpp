#include "scenes/game_content.h"

#include <algorithm>

#include "ads/ad_manager.h"
#include "audio/sound_manager.h"
#include "core/level_loader.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "scenes/templates.h"
#include "screens/meaning_card.h"

namespace lp {

GameContentLoader::GameContentLoader(const std::filesystem::path& assetsDir)
    : content_(std::make_shared<GameContent>()) {
    content_->assetsDir = assetsDir;
    if (!LoadGameConfig((assetsDir / "config" / "game.json").string(), content_->config, error_))
        return;
    chapters_.emplace(assetsDir / "levels");
}

bool GameContentLoader::done() const {
    return !chapters_ || chapters_->done();
}

void GameContentLoader::step() {
    if (chapters_) chapters_->readNext();
}

std::shared_ptr<const GameContent> GameContentLoader::finish(std::string& error) {
    if (!chapters_) {
        error = error_;
        return nullptr;
    }
    ChapterLoad load = chapters_->finish(ChapterTemplateMaker());
    chapters_.reset();
    if (!load) {
        error = load.error->describe();
        return nullptr;
    }
    const std::filesystem::path& assetsDir = content_->assetsDir;
    content_->chapters = std::move(load.chapters);
    // The daily pool is large and only the Daily button needs it: read when first played.
    content_->dailyPool = LevelPool::FromFile(assetsDir / "levels" / "daily.json");
    // A sound that cannot play is as broken as a missing one, with or without a device. Only
    // the headers are read here: the samples are decoded later, by the audio device.
    for (const std::string& name : SoundNames()) {
        if (!probeSoundFile(SoundPath(assetsDir, name).string(), error)) return nullptr;
    }
    return std::move(content_);
}

std::shared_ptr<const GameContent> LoadGameContent(const std::filesystem::path& assetsDir,
                                                   std::string& error) {
    return GameContentLoader(assetsDir).finish(error);
}

const std::vector<std::string>& SoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all{"tap",   "correct", "wrong_1", "wrong_2", "hint",
                                     "swipe", "shuffle", "coin",    "letter",  "bonus"};
        all.insert(all.end(), MusicNames().begin(), MusicNames().end());
        return all;
    }();
    return names;
}

const std::vector<std::string>& MusicNames() {
    static const std::vector<std::string> names{"music_1", "music_2", "music_3"};
    return names;
}

std::filesystem::path SoundPath(const std::filesystem::path& assetsDir, const std::string& name) {
    return assetsDir / "sounds" / (name + ".ogg");
}

const std::vector<std::string>& ImageNames() {
    static const std::vector<std::string> names{"back",     "check",   "close", "coin", "gift",
                                                "hand",     "hint",    "icon",  "lock", "play",
                                                "settings", "shuffle", "star",  "wave", "jar"};
    return names;
}

void BuildManagers(Runtime& rt, const GameContent& content) {
    const GameConfig& cfg = content.config;

    auto& manager = rt.createRoot("GameManager").addComponent<LPGameManager>();
    // A duplicate removes itself at awake; it needs no chapters. The first shares the content's
    // chapters (one copy of the level data for the sequence, the level list and the levels).
    if (!LPGameManager::instance) {
        if (auto owner = content.weak_from_this().lock())
            manager.chapters = ChapterList(
                std::shared_ptr<const std::vector<LPChapterData>>(owner, &owner->chapters));
        else
            manager.chapters = content.chapters;
        manager.dailyPool = content.dailyPool;
        manager.dailyPuzzleReward = cfg.dailyPuzzleReward;
    }

    auto& settings = rt.createRoot("GameSettings").addComponent<LPGameSettings>();
    settings.defaultCoinsAmount = cfg.startCoins;
    settings.hintPrice = cfg.hintPrice;
    settings.supportEmail = cfg.supportEmail;
    settings.showAdsOnEveryLevelCompl = cfg.showAdsOnEveryLevelCompl;
    settings.levelFont = "display";

    auto& sounds = rt.createRoot("SoundManager").addComponent<LPSoundManager>();
    if (!LPSoundManager::instance) {
        for (const std::string& name : SoundNames()) {
            Sound s;
            s.clip = rt.audio().registerClip(name, SoundPath(content.assetsDir, name).string());
            if (name == kWheelLetterSound) continue;
            // The background loops; every other entry is an effect.
            s.loop =
                std::find(MusicNames().begin(), MusicNames().end(), name) != MusicNames().end();
            sounds.sounds.push_back(s);
        }
        sounds.view().addComponent<LPMusicSwitch>().musics = MusicNames();
    } else if (auto* music = LPSoundManager::instance->view().getComponent<LPMusicSwitch>()) {
        music->Follow();  // a new scene may be in another chapter
    }

    // The word meanings load with the first card and stay for the run.
    rt.createRoot("WordMeanings").addComponent<LPWordMeanings>();

    auto& ads = rt.createRoot("AdMobManager").addComponent<LPAdMobManager>();
    ads.adMobAppIdAndroid = cfg.ads.appId;
    ads.adMobAppInterstitialAndroid = cfg.ads.interstitialUnit;
    ads.adMobAppRewardAndroid = cfg.ads.rewardedUnit;
    ads.adMobAppBannerAndroid = cfg.ads.bannerUnit;
    ads.freeCoinsReward = cfg.ads.freeCoinsReward;
}

}  // namespace lp
