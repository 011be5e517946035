#include <gtest/gtest.h>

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
    EXPECT_EQ(sounds->sounds.size(), SoundNames().size());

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

TEST(Managers, ClearedWhenTheRuntimeGoes) {
    { testing::GameFixture f; }
    EXPECT_EQ(LPGameSettings::instance, nullptr);
    EXPECT_EQ(LPSoundManager::instance, nullptr);
    EXPECT_EQ(LPAdMobManager::instance, nullptr);
    EXPECT_EQ(LPGameManager::instance, nullptr);
}

}  // namespace
}  // namespace lp
