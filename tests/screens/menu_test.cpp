#include "screens/menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "ads/ad_manager.h"
#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/level_select.h"
#include "screens/menu_fixture.h"
#include "screens/popups.h"

namespace lp {
namespace {

using testing::MenuFixture;

constexpr Vec3 kTitle{0, 480, 0};           // as the scene lays it out
constexpr Vec3 kTitlePosition{0, 1560, 0};  // the scene's marker: above the canvas
constexpr Vec3 kPlay{0, -170, 0};
constexpr Vec3 kFreeCoins{0, -520, 0};

void expectNear(Vec3 got, Vec3 want, float tolerance = 0.5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(MainMenu, IntroTimeline) {
    MenuFixture f;
    View& title = f.at("Menu/Title");
    View& play = f.at("Menu/Play");
    View& coins = f.at("Menu/FreeCoins");
    View& wave = f.at("Wave");

    // One frame in: buttons half a screen (of 1920) below, title at the origin, tiny.
    expectNear(play.localPosition(), {0, -170 - 960, 0}, 2.0f);
    expectNear(coins.localPosition(), {0, -520 - 960, 0}, 2.0f);
    expectNear(title.localPosition(), {0, 0, 0}, 2.0f);
    EXPECT_LT(title.localScale().x, 0.05f);
    // The wave sits on the title's laid-out place, on the plane z = 90.
    expectNear(wave.localPosition(), {0, 4.8f, 90}, 1e-3f);

    // Half-way through the turn the title faces away; the rise overshoots past 1.5 x.
    f.runUntil(0.5);
    EXPECT_NEAR(title.localEulerAngles().x, 180.0f, 0.5f);

    // At 1.2 s: title one and a half times as high, full size; buttons in place.
    f.runUntil(1.2);
    expectNear(title.localPosition(), {0, 720, 0}, 1.0f);
    EXPECT_NEAR(title.localScale().x, 1.0f, 1e-4f);
    expectNear(play.localPosition(), kPlay);
    expectNear(coins.localPosition(), kFreeCoins);
    EXPECT_NEAR(play.localScale().x, 1.0f, 1e-4f);

    // The bounce lands it on its place at 1.7 s, after one whole turn.
    f.runUntil(1.7);
    expectNear(title.localPosition(), kTitle);
    EXPECT_NEAR(title.localEulerAngles().x, 360.0f, 1e-3f);
    EXPECT_FALSE(f.rt().tweens().hasTweens(title));
}

TEST(MainMenu, PlayThenBack) {
    MenuFixture f;
    f.runUntil(2.0);
    View& title = f.at("Menu/Title");
    View& play = f.at("Menu/Play");
    View& screen = f.at("Menu/LevelSelect");
    View& back = f.at("Menu/LevelSelect/Back");
    auto& backButton = f.get<Button>("Menu/LevelSelect/Back");
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    expectNear(screen.localPosition(), {0, -1920, 0});
    EXPECT_FALSE(backButton.interactable());

    f.game().tap(play);
    // Interactable at once; the scale follows in 0.3 s.
    EXPECT_TRUE(backButton.interactable());
    f.game().run(0.5);
    expectNear(title.localPosition(), kTitlePosition);
    expectNear(back.localScale(), Vec3(1.0f), 1e-4f);
    // The wave follows the title to the marker.
    expectNear(f.at("Wave").localPosition(), {0, 15.6f, 90}, 1e-3f);
    f.game().run(0.3);
    expectNear(screen.localPosition(), {0, 0, 0});
    EXPECT_NEAR(select.block(0)->view().localScale().x, 1.0f, 1e-4f);
    f.game().run(0.4);
    expectNear(play.localPosition(), {0, -1130, 0});
    EXPECT_NEAR(play.localScale().x, 0.0f, 1e-4f);

    // Play again while the level select is up: the buttons stay down (no new button tween).
    f.get<LPGameMenu>("Menu").OnPlay();
    EXPECT_FALSE(f.rt().tweens().hasTweens(play));

    f.game().tap(back);
    EXPECT_FALSE(backButton.interactable());
    f.game().run(1.25);
    expectNear(title.localPosition(), kTitle);
    expectNear(screen.localPosition(), {0, -1920, 0});
    expectNear(play.localPosition(), kPlay);
    EXPECT_NEAR(play.localScale().x, 1.0f, 1e-4f);
    expectNear(back.localScale(), Vec3(0.0f), 1e-4f);
    expectNear(f.at("Wave").localPosition(), {0, 4.8f, 90}, 1e-3f);
}

// The wave's images that reach into a window of this output size.
int waveItemsInSight(MenuFixture& f, Vec2 output) {
    DrawEmitter emitter;
    DrawList list;
    DrawListOptions options;
    options.letterbox = Letterbox::fit(output);
    emitter.build(f.rt(), options, list);
    int seen = 0;
    for (const DrawItem& item : list.items) {
        if (item.kind != DrawKind::Image || !item.source) continue;
        const View* v = &static_cast<const Component*>(item.source)->view();
        while (v->parent()) v = v->parent();
        seen += v->name() == "Wave" && item.bounds.overlaps({0, 0, output.x, output.y});
    }
    return seen;
}

TEST(MainMenu, TheWaveLeavesEveryWindowShapeForTheLevelList) {
    // A window as tall as a phone of 20:9 and one taller still: the band above the canvas
    // shows, and the wave parked over the level list must not.
    for (Vec2 output : {Vec2{1080, 1920}, Vec2{1080, 2400}, Vec2{900, 2600}}) {
        SCOPED_TRACE(::testing::Message() << output.x << " x " << output.y);
        MenuFixture f;
        f.rt().camera().setScreenSize(static_cast<int>(output.x), static_cast<int>(output.y));
        f.runUntil(2.0);
        EXPECT_GT(waveItemsInSight(f, output), 0);  // on the menu it is in sight
        f.game().tap(f.at("Menu/Play"));
        f.game().run(1.0);
        EXPECT_EQ(waveItemsInSight(f, output), 0);
        f.game().tap(f.at("Menu/LevelSelect/Back"));
        f.game().run(1.25);
        EXPECT_GT(waveItemsInSight(f, output), 0);  // and back under the title
    }
}

TEST(MainMenu, LeavingOrReturningDuringTheIntroEndsOnTheNewPlace) {
    // The intro's bounce ends last; it must not put the title back over the level list.
    const struct {
        double play, back;  // seconds after the menu started; back < 0: never
        Vec3 title;
    } cases[] = {
        {0.2, -1, kTitlePosition}, {0.6, -1, kTitlePosition}, {1.0, -1, kTitlePosition},
        {1.2, -1, kTitlePosition}, {1.5, -1, kTitlePosition}, {0.3, 0.6, kTitle},
        {0.3, 1.1, kTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "play " << c.play << " back " << c.back);
        MenuFixture f;
        View& title = f.at("Menu/Title");
        f.runUntil(c.play);
        f.get<LPGameMenu>("Menu").OnPlay();
        if (c.back >= 0) {
            f.runUntil(c.back);
            f.get<LPMenuAction>("Menu").OnBackToMenu();
        }
        f.runUntil(3.0);
        expectNear(title.localPosition(), c.title);
        EXPECT_NEAR(title.localScale().x, 1.0f, 1e-4f);
        EXPECT_FALSE(f.rt().tweens().hasTweens(title));
    }
}

TEST(MainMenu, ChoosingALevelShrinksTheMenuAndLoadsGamePlayAfterEightTenths) {
    MenuFixture f;
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(1.5);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    View& first = select.button({0, 0})->view();
    View& wave = f.at("Wave");

    f.game().tap(first);  // the press frame, then the release (click) frame
    const double clicked = f.game().time();
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 0}));
    f.game().run(0.8 - 1.0 / 60 - 1e-3);
    EXPECT_EQ(f.gamePlayLoads, 0);
    EXPECT_LT(f.at("Menu/Title").localScale().x, 0.05f);
    EXPECT_LT(wave.localScale().x, 0.05f);
    EXPECT_LT(wave.child(0)->localScale().x, 0.05f);
    f.game().run(clicked + 0.8 + 1.0 / 60 - f.game().time());
    EXPECT_EQ(f.gamePlayLoads, 1);
    EXPECT_EQ(f.rt().find("Menu"), nullptr);
    EXPECT_NE(f.rt().find("GamePlayScene"), nullptr);
}

TEST(MainMenu, OnlyTheFirstLevelPressCountsWhileTheMenuLeaves) {
    MenuFixture f;
    LPGameSettings::instance->UnlockNextLevel({0, 1});
    f.loadMenu();
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(1.5);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    View& first = select.button({0, 0})->view();
    View& second = select.button({0, 1})->view();
    ASSERT_TRUE(second.getComponent<Button>()->interactable());

    f.game().tap(first);
    const double clicked = f.game().time();
    f.game().run(0.1);
    const float shrinking = f.at("Menu/Title").localScale().x;
    f.game().tap(second);
    // Neither the level nor the menu's exit changed: the title keeps shrinking.
    EXPECT_LT(f.at("Menu/Title").localScale().x, shrinking);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 0}));
    // The exit was not restarted: the level loads 0.8 s after the first press.
    f.game().run(clicked + 0.8 + 1.0 / 60 - f.game().time());
    EXPECT_EQ(f.gamePlayLoads, 1);
    f.game().run(1.0);
    EXPECT_EQ(f.gamePlayLoads, 1);
}

// Under Play, the level it leads to: the player's level, named as the game names levels.
TEST(MainMenu, PlayNamesTheLevelItLeadsTo) {
    MenuFixture f;
    const Text& label = *f.at("Menu/Play/Level").getComponent<Text>();
    EXPECT_EQ(label.text(), "Level 1-1");
    const struct {
        std::vector<LPSelectedLevel> done;
        const char* want;
    } cases[] = {
        {{{0, 0}}, "Level 1-2"},
        {{{0, 0}, {0, 1}, {0, 2}}, "Level 2-1"},  // the sample's first chapter has three
        {{{0, 0}, {0, 1}, {0, 2}, {1, 0}}, ""},   // every level done: nothing to name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        GameData& data = LPGameSettings::instance->data;
        data.completedLevels.items.clear();
        data.unlockedLevels.items = {{0, 0}};
        for (LPSelectedLevel l : c.done) {
            LPGameManager::instance->selectedLevel = l;
            LPGameSettings::instance->AddCompletedLevel();
        }
        f.loadMenu();
        EXPECT_EQ(f.at("Menu/Play/Level").getComponent<Text>()->text(), c.want);
    }
}

TEST(MainMenu, FreeCoinsOpensTheStoreAndTheBannerShowsWhenAdsAreOn) {
    MenuFixture f;
    EXPECT_TRUE(LPAdMobManager::instance->bannerVisible());
    f.runUntil(2.0);
    EXPECT_FALSE(f.get<LPPopup>("Popups/Store").enable());
    f.game().tap(f.at("Menu/FreeCoins"));
    EXPECT_TRUE(f.get<LPPopup>("Popups/Store").enable());
}

}  // namespace
}  // namespace lp
