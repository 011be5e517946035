#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "audio/sound_manager.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "support/game_fixture.h"

namespace lp {
namespace {

TEST(Managers, SingletonsSurviveASceneReloadAndDuplicatesGo) {
    testing::GameFixture f;
    auto* settings = LPGameSettings::instance;
    auto* manager = LPGameManager::instance;
    auto* sounds = LPSoundManager::instance;
    auto* ads = LPAdMobManager::instance;
    ASSERT_TRUE(settings && manager && sounds && ads);
    EXPECT_EQ(settings->coins(), f.content().config.startCoins);
    EXPECT_EQ(manager->levelCount, 4);
    // The level sequence reads the content's own chapters: the level data is held once.
    EXPECT_TRUE(manager->chapters.sharesWith(f.content().chapters));
    // Every sound but the wheel letters' own, in load order.
    std::vector<std::string> names;
    for (const Sound& s : sounds->sounds) names.push_back(s.name());
    std::vector<std::string> expected = SoundNames();
    std::erase(expected, kWheelLetterSound);
    EXPECT_EQ(names, expected);

    f.rt().registerScene("Again", [&](Runtime& rt) { BuildManagers(rt, f.content()); });
    f.rt().loadScene("Again");
    f.game().run(0.1);
    EXPECT_EQ(LPGameSettings::instance, settings);
    EXPECT_EQ(LPGameManager::instance, manager);
    EXPECT_EQ(LPSoundManager::instance, sounds);
    EXPECT_EQ(LPAdMobManager::instance, ads);
    EXPECT_EQ(f.rt().roots().size(), 4u);
    // The SDK was started once, by the first ad manager only.
    int inits = 0;
    for (const auto& call : f.game().ads().calls()) inits += call.rfind("initialize", 0) == 0;
    EXPECT_EQ(inits, 1);
}

TEST(Managers, MusicLoopsWhileMusicAndSoundAreOnAndStopsOtherwise) {
    testing::GameFixture f;
    LPGameSettings& settings = *LPGameSettings::instance;
    Sound* music = nullptr;
    LPSoundManager::instance->ClipForName("music", [&](Sound& s) { music = &s; });
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->isPlaying()) << "a fresh game starts with its music";
    auto starts = [&] {
        int n = 0;
        for (const auto& p : f.game().audio().plays()) n += p.clip == "music";
        return n;
    };
    EXPECT_EQ(starts(), 1);

    struct Case {
        bool music, sound, playing;
        int starts;  // since the game began
    };
    const Case cases[] = {{false, true, false, 1},  {true, true, true, 2},
                          {true, false, false, 2},  {true, true, true, 3},
                          {false, false, false, 3}, {true, false, false, 3},
                          {true, true, true, 4}};
    for (const Case& c : cases) {
        settings.setMusic(c.music);
        settings.setSound(c.sound);
        f.game().frame();
        EXPECT_EQ(music->isPlaying(), c.playing) << c.music << c.sound;
        EXPECT_EQ(starts(), c.starts) << c.music << c.sound;
    }
    // Other switches and a new scene leave the playing loop alone.
    settings.setAds(!settings.ads());
    f.rt().registerScene("Again", [&](Runtime& rt) { BuildManagers(rt, f.content()); });
    f.rt().loadScene("Again");
    f.game().run(0.5);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(starts(), 4);
}

TEST(Managers, ClearedWhenTheRuntimeGoes) {
    { testing::GameFixture f; }
    EXPECT_EQ(LPGameSettings::instance, nullptr);
    EXPECT_EQ(LPSoundManager::instance, nullptr);
    EXPECT_EQ(LPAdMobManager::instance, nullptr);
    EXPECT_EQ(LPGameManager::instance, nullptr);
}

}  // namespace
}  // namespace lp
