// The whole game on the real scenes: from the main menu through the level select into the
// first level, on to the second, back to the menu from the settings popup; then the save file.

#include <gtest/gtest.h>

#include "gameplay/gameplay_rig.h"
#include "scenes/menu_scene.h"
#include "screens/level_select.h"
#include "screens/popups.h"

namespace lp {
namespace {

LPLevelButton* levelButton(Runtime& rt, LPSelectedLevel level) {
    View* menu = rt.find("Menu");
    if (!menu) return nullptr;
    for (LPLevelButton* b : menu->getComponentsInChildren<LPLevelButton>())
        if (b->level() == level) return b;
    return nullptr;
}

TEST(EndToEnd, MenuToTwoLevelsAndBack) {
    testing::GamePlayRig g;
    RegisterMenuScene(g.rt(), g.sharedContent());  // the real menu, not the rig's stand-in
    HeadlessRuntime& game = g.game();
    Runtime& rt = g.rt();
    rt.loadScene("Menu");
    game.run(3.0);  // the intro
    ASSERT_EQ(rt.sceneName(), "Menu");

    game.tap(*rt.find("Play"));
    game.run(1.5);
    LPLevelButton* second = levelButton(rt, {0, 1});
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->unlocked());
    game.tap(second->view());  // locked: nothing happens
    game.run(1.0);
    EXPECT_EQ(rt.sceneName(), "Menu");

    LPLevelButton* first = levelButton(rt, {0, 0});
    ASSERT_NE(first, nullptr);
    game.tap(first->view());
    game.run(0.7);
    EXPECT_EQ(rt.sceneName(), "Menu");  // the menu shrinks away first
    game.run(0.3);
    ASSERT_EQ(rt.sceneName(), "GamePlay");

    for (int level = 0; level < 2; ++level) {
        game.run(1.2);  // the entrance
        ASSERT_TRUE(g.play().enable()) << "level " << level + 1;
        EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, level}));
        g.solve();
        game.run(5.0);  // completion, exit wave, overlay
        game.tap(g.named("Next"));
        game.run(1.1);
        game.frame();
    }
    // On level 3 now; back to the menu through the settings popup.
    game.run(1.2);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 2}));
    game.tap(g.named("SettingsButton"));
    game.run(0.6);
    game.tap(*g.named("Settings").findPath("Board/Menu"));
    game.run(1.5);
    ASSERT_EQ(rt.sceneName(), "Menu");
    game.run(3.0);
    game.tap(*rt.find("Play"));
    game.run(1.5);
    ASSERT_NE(levelButton(rt, {0, 2}), nullptr);
    EXPECT_TRUE(levelButton(rt, {0, 2})->unlocked());

    const GameData saved = g.saved();
    EXPECT_EQ(saved.playcount, 2);
    EXPECT_EQ(saved.completedLevels.items, (std::vector<LPSelectedLevel>{{0, 0}, {0, 1}}));
    EXPECT_EQ(saved.unlockedLevels.items, (std::vector<LPSelectedLevel>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(saved.coins, LPGameSettings::instance->coins());
    EXPECT_GE(saved.coins, g.content().config.startCoins);  // coin tiles pay, nothing was spent
}

}  // namespace
}  // namespace lp
