/*
 * Builds the menu scene in a headless runtime and checks it through its views: how they start,
 * what takes presses once the intro has run, and how the scene copes with a leftover camera colour
 * or empty content. Tests that need the raw starting state register the scene, load it and run a
 * single frame themselves. The others go through MenuFixture and let time pass, so that animations
 * finish before they look or tap. The last one builds the settings popup in a second scene and
 * follows its button back to the menu.
 */
#include "scenes/menu_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/camera.h"
#include "platform/ui.h"
#include "screens/level_select.h"
#include "screens/menu_fixture.h"
#include "screens/popups.h"

namespace lp {
namespace {

using testing::MenuFixture;

// What the scene data must start with, because the setters that would change it do nothing
// when written with their starting value.
TEST(MenuScene, BuildsEveryViewInItsStartingState) {
    auto content = testing::SampleContent();
    HeadlessRuntime game;
    RegisterMenuScene(game.runtime(), content);
    game.runtime().loadScene(kMenuSceneName);
    game.frame();  // built, awake and started; no time has passed for it yet
    Runtime& rt = game.runtime();

    // A popup already reports enable() as false, so writing false again would not repair a visible
    // board or a fader that blocks input; each part has to start closed by itself.
    for (const char* name : {"Store", "Settings", "DailyReward"}) {
        SCOPED_TRACE(name);
        View* popup = rt.find(name);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getComponent<Image>()->color().a, 0.0f);
        EXPECT_EQ(popup->findChild("Board")->localScale(), Vec3(0.0f));
        const auto* fader = popup->getComponent<GroupFader>();
        EXPECT_FALSE(fader->blocksInput());
        EXPECT_FALSE(fader->interactable());
        EXPECT_FALSE(popup->getComponent<LPPopup>()->enable());
    }
    View* back = rt.find("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->localScale(), Vec3(0.0f));
    EXPECT_FALSE(back->getComponent<Button>()->interactable());

    // A level button fresh from its template is in the locked look.
    auto* select = rt.find("LevelSelect")->getComponent<LPLevelSelect>();
    // No level is given to this button, so what it shows comes from the templates: the chapter's
    // first, then the button that chapter refers to.
    View& probe = rt.createCanvas("Probe");
    View& chapter = rt.instantiate(*select->chapterTemplate, &probe);
    View& button = rt.instantiate(*chapter.getComponent<LPChapter>()->levelButton, &probe);
    EXPECT_TRUE(button.getComponent<LPLevelButton>()->lockedImage->enabled());
    EXPECT_FALSE(button.getComponent<Button>()->interactable());
    EXPECT_FALSE(button.child(0)->getComponent<Text>()->enabled());
    EXPECT_EQ(button.getComponent<LPLevelButton>()->lockedImage->sprite(), "lock");
}

TEST(MenuScene, AfterTheIntroOnlyTheMenuTakesPresses) {
    MenuFixture f;
    f.runUntil(2.0);
    const auto dump = f.game().dump();
    int popupViews = 0;
    for (const auto& v : dump["views"]) {
        const std::string path = v["path"];
        // Matches only at position 0, so "Popups/Store" counts and "Menu/Popups" would not.
        if (path.rfind("Popups/", 0) == 0) {
            ++popupViews;
            EXPECT_FALSE(v["interactable"].get<bool>()) << path;
        }
        if (path == "Menu/Play" || path == "Menu/FreeCoins" || path == "Menu/Gear") {
            EXPECT_TRUE(v["interactable"].get<bool>()) << path;
        }
        if (path == "Menu/Title") {
            EXPECT_EQ(v["text"], "Lumo Path");
        }
    }
    // Without this, a dump with no popup paths would pass with nothing checked.
    EXPECT_GT(popupViews, 0);
}

TEST(MenuScene, LoadingItResetsTheLetterboxColour) {
    auto content = testing::SampleContent();
    HeadlessRuntime game;
    RegisterMenuScene(game.runtime(), content);
    const Color lastLevel{0.9f, 0.2f, 0.1f};
    // Set before the load, so the bars can match the background only if loading changes the
    // camera.
    game.runtime().camera().setClearColor(lastLevel);
    game.runtime().loadScene(kMenuSceneName);
    game.frame();
    const Color bars = game.runtime().camera().clearColor();
    const Color background = game.runtime().find("background")->getComponent<Image>()->color();
    EXPECT_EQ(bars, background);
}

TEST(MenuScene, ABuildWithoutChaptersStillOpens) {
    auto content = testing::SampleContent();
    // Emptied before the fixture receives it, so the scene is built with no chapters.
    content->chapters.clear();
    MenuFixture f(content);
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(1.5);
    EXPECT_EQ(f.get<LPLevelSelect>("Menu/LevelSelect").chapterCount(), 0);
    EXPECT_TRUE(f.get<LPLevelSelect>("Menu/LevelSelect").backButtonEnable());
}

TEST(SettingsPopup, AnotherSceneReusesItAndItsMenuButtonLoadsTheMenu) {
    MenuFixture f;
    f.rt().registerScene("Other", [&](Runtime& rt) {
        BuildManagers(rt, f.content());
        BuildSettingsPopup(rt.createCanvas("Overlay"));
    });
    f.rt().loadScene("Other");
    f.game().run(0.1);
    View* settings = f.rt().find("Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->getComponent<GroupFader>()->blocksInput());
    settings->getComponent<LPPopup>()->Appear();
    // The board starts at zero scale, so it needs time to grow before its button can be tapped.
    f.game().run(0.6);
    View* menuButton = settings->findPath("Board/Menu");
    ASSERT_NE(menuButton, nullptr);
    f.game().tap(*menuButton);
    EXPECT_EQ(f.rt().sceneName(), "Menu");
    // The other scene builds no level select, so finding one shows the menu was really built.
    EXPECT_NE(f.rt().find("LevelSelect"), nullptr);
}

}  // namespace
}  // namespace lp
