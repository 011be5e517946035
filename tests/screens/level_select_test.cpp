#include "screens/level_select.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/local_ads_sdk.h"
#include "platform/scroll_view.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/menu_fixture.h"

namespace lp {
namespace {

using testing::MenuFixture;

// The sample chapters and, last, a chapter without levels.
std::shared_ptr<GameContent> WithEmptyChapter() {
    auto content = testing::SampleContent();
    LPChapterData empty;
    empty.chapterName = "Nothing Yet";
    empty.chapterTheme = content->chapters.front().chapterTheme;
    content->chapters.push_back(empty);
    return content;
}

struct ButtonLook {
    std::string number;  // empty while hidden
    bool lock;
    bool interactable;
};

ButtonLook lookOf(const View& button) {
    const auto* text = button.child(0)->getComponent<Text>();
    return {text->enabled() ? text->text() : "",
            button.getComponent<LPLevelButton>()->lockedImage->enabled(),
            button.getComponent<Button>()->interactable()};
}

TEST(LevelSelect, OneBlockPerChapterWithNumberedTintedButtonsLockedByProgress) {
    MenuFixture f(WithEmptyChapter());
    // Progress made elsewhere shows at the next load of the menu, not before.
    LPGameSettings::instance->UnlockNextLevel({1, 0});
    auto* select = &f.get<LPLevelSelect>("Menu/LevelSelect");
    EXPECT_FALSE(lookOf(*select->chapters()[1]->levels()->child(0)).interactable);
    f.loadMenu();
    select = &f.get<LPLevelSelect>("Menu/LevelSelect");

    const auto& chapters = f.content().chapters;
    ASSERT_EQ(select->chapters().size(), chapters.size());
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        LPChapter& block = *select->chapters()[c];
        SCOPED_TRACE(chapters[c].chapterName);
        EXPECT_EQ(block.chapterIdx(), static_cast<int>(c));
        EXPECT_EQ(block.view().findChild("Title")->getComponent<Text>()->text(),
                  chapters[c].chapterName);
        EXPECT_EQ(block.view().localScale(), Vec3(0.0f));  // invisible until shown
        ASSERT_EQ(block.levels()->childCount(), chapters[c].levels.size());
        for (std::size_t i = 0; i < block.levels()->childCount(); ++i) {
            const View& b = *block.levels()->child(i);
            EXPECT_EQ(b.getComponent<LPLevelButton>()->level(),
                      (LPSelectedLevel{static_cast<int>(c), static_cast<int>(i)}));
            EXPECT_EQ(b.getComponent<Image>()->color(),
                      chapters[c].chapterTheme.crosswordLetter->color);
        }
    }
    // Numbers restart at "1" in every chapter; only (0, 0) and (1, 0) are open.
    const auto look = [&](int c, int i) {
        return lookOf(*select->chapters()[c]->levels()->child(i));
    };
    const struct {
        int chapter, level;
        ButtonLook want;
    } cases[] = {
        {0, 0, {"1", false, true}},
        {0, 1, {"", true, false}},
        {0, 2, {"", true, false}},
        {1, 0, {"1", false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapter) + "/" + std::to_string(c.level));
        const ButtonLook got = look(c.chapter, c.level);
        EXPECT_EQ(got.number, c.want.number);
        EXPECT_EQ(got.lock, c.want.lock);
        EXPECT_EQ(got.interactable, c.want.interactable);
    }
    // The empty chapter still has its block and title, and no buttons.
    EXPECT_EQ(select->chapters().back()->levels()->childCount(), 0u);
}

TEST(LevelSelect, ALockedButtonCannotBePressed) {
    MenuFixture f;
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(1.5);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    View& locked = *select.chapters()[0]->levels()->child(1);
    ASSERT_FALSE(locked.getComponent<LPLevelButton>()->unlocked());
    LPGameManager::instance->selectedLevel = {1, 0};
    f.game().tap(locked);
    f.game().run(1.5);
    EXPECT_EQ(f.gamePlayLoads, 0);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{1, 0}));
    EXPECT_NE(f.rt().find("Menu"), nullptr);
}

TEST(LevelSelect, WritingTheCurrentValueChangesNothing) {
    MenuFixture f;
    f.runUntil(2.0);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    View& back = f.at("Menu/LevelSelect/Back");
    select.setBackButtonEnable(false);
    EXPECT_FALSE(f.rt().tweens().hasTweens(back));
    EXPECT_EQ(back.localScale(), Vec3(0.0f));

    auto& locked = *select.chapters()[0]->levels()->child(1)->getComponent<LPLevelButton>();
    locked.lockedImage->setEnabled(false);  // a look the setter would not touch
    locked.setUnlocked(false);
    EXPECT_FALSE(locked.lockedImage->enabled());
    locked.setUnlocked(true);
    EXPECT_FALSE(locked.lockedImage->enabled());
    EXPECT_TRUE(locked.view().getComponent<Button>()->interactable());
    locked.setUnlocked(false);
    EXPECT_TRUE(locked.lockedImage->enabled());
}

struct Marks {
    bool completed, current, lock;
};

Marks marksOf(const View& button) {
    const auto& b = *button.getComponent<LPLevelButton>();
    auto shown = [](const View* mark) { return mark && mark->activeSelf(); };
    return {shown(b.completedMarkView()), shown(b.currentMarkView()), b.lockedImage->enabled()};
}

TEST(LevelSelect, CompletedCurrentAndLockedLevelsEachHaveTheirOwnLook) {
    MenuFixture f;
    // Levels 1 and 2 done; level 3 is where the player is.
    for (int level : {0, 1}) {
        LPGameManager::instance->selectedLevel = {0, level};
        LPGameSettings::instance->AddCompletedLevel();
    }
    f.loadMenu();
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    EXPECT_EQ(select.currentLevel(), (LPSelectedLevel{0, 2}));
    const struct {
        int chapter, level;
        Marks want;
    } cases[] = {
        {0, 0, {true, false, false}},
        {0, 1, {true, false, false}},
        {0, 2, {false, true, false}},
        {1, 0, {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapter) + "/" + std::to_string(c.level));
        const Marks got =
            marksOf(*select.chapters()[static_cast<std::size_t>(c.chapter)]->levels()->child(
                static_cast<std::size_t>(c.level)));
        EXPECT_EQ(got.completed, c.want.completed);
        EXPECT_EQ(got.current, c.want.current);
        EXPECT_EQ(got.lock, c.want.lock);
    }
    // The number and the lock take the chapter's tile-letter colour, not white.
    const View& done = *select.chapters()[0]->levels()->child(0);
    const Color ink = f.content().chapters[0].chapterTheme.style.tileLetter;
    EXPECT_EQ(done.child(0)->getComponent<Text>()->color(), ink);
    EXPECT_EQ(done.getComponent<LPLevelButton>()->lockedImage->color(), ink);
}

TEST(LevelSelect, SavedLevelsTheChaptersDoNotHaveMarkNothing) {
    MenuFixture f;
    GameData& data = LPGameSettings::instance->data;
    for (LPSelectedLevel stray : {LPSelectedLevel{0, 99}, LPSelectedLevel{7, 0},
                                  LPSelectedLevel{-1, 0}, LPSelectedLevel{0, -3}}) {
        data.unlockedLevels.Add(stray);
        data.completedLevels.Add(stray);
    }
    f.loadMenu();
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    EXPECT_EQ(select.currentLevel(), (LPSelectedLevel{0, 0}));
    int completed = 0, current = 0;
    for (LPChapter* chapter : select.chapters())
        for (std::size_t i = 0; i < chapter->levels()->childCount(); ++i) {
            const Marks m = marksOf(*chapter->levels()->child(i));
            completed += m.completed;
            current += m.current;
        }
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(current, 1);

    // Every unlocked level completed: no level is current, the list stays at its top.
    data.completedLevels.Add({0, 0});
    f.loadMenu();
    auto& again = f.get<LPLevelSelect>("Menu/LevelSelect");
    EXPECT_FALSE(again.currentLevel());
    EXPECT_FLOAT_EQ(f.get<ScrollView>("Menu/LevelSelect/Viewport").scrollOffset(), 0.0f);
}

// The shipped game: 40 chapters, 1,000 buttons.
class FullLevelSelect : public ::testing::Test {
  protected:
    static std::shared_ptr<GameContent> Shipped() {
        std::string error;
        auto loaded = LoadGameContent(LP_SOURCE_DIR "/assets", error);
        EXPECT_TRUE(loaded) << error;
        return std::make_shared<GameContent>(*loaded);
    }
    MenuFixture f{Shipped()};
};

TEST_F(FullLevelSelect, ChaptersGrowOneAfterAnotherAndTheLevelStartsAfterEightTenths) {
    f.runUntil(2.0);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    ASSERT_EQ(select.chapters().size(), 40u);
    const View& last = select.chapters().back()->view();
    f.game().tap(f.at("Menu/Play"));  // Appear() runs in the release frame
    const double shown = f.game().time() - 1.0 / 60;
    const double lastDone = 0.8 + 39 * 0.06;
    f.game().run(shown + lastDone - 0.05 - f.game().time());
    EXPECT_LT(last.localScale().x, 1.0f);
    EXPECT_NEAR(select.chapters()[30]->view().localScale().x, 1.0f, 1e-4f);
    f.game().run(0.1);
    EXPECT_NEAR(last.localScale().x, 1.0f, 1e-4f);

    // However many chapters shrink away, the level starts 0.8 s after its press.
    f.game().tap(*select.chapters()[0]->levels()->child(0));
    f.game().run(0.8 - 1.0 / 60 - 1e-3);
    EXPECT_EQ(f.gamePlayLoads, 0);
    f.game().run(2.0 / 60);
    EXPECT_EQ(f.gamePlayLoads, 1);
}

TEST_F(FullLevelSelect, OpensWithTheCurrentLevelsChapterAtTheTopOfTheList) {
    // Four chapters done and seven levels of the fifth: the player is at level 5-8.
    GameData& data = LPGameSettings::instance->data;
    for (int c = 0; c < 5; ++c)
        for (int l = 0; l < (c < 4 ? 25 : 7); ++l) {
            data.completedLevels.Add({c, l});
            data.unlockedLevels.Add({c, l});
        }
    data.unlockedLevels.Add({4, 7});
    f.loadMenu();
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    // Its block grows first, with the slide, not after the 24 blocks above it.
    f.game().run(0.8);
    EXPECT_NEAR(select.chapters()[4]->view().localScale().x, 1.0f, 1e-4f);
    EXPECT_LT(select.chapters()[6]->view().localScale().x, 1.0f);
    f.game().run(2.7);
    EXPECT_EQ(select.currentLevel(), (LPSelectedLevel{4, 7}));
    // The fifth block's top is where the first block's top is in a list at rest at its top.
    const View& viewport = f.at("Menu/LevelSelect/Viewport");
    const float first = f.game().canvasCenter(*select.chapters()[0]->levels()->child(0)).y;
    const float fifth = f.game().canvasCenter(*select.chapters()[4]->levels()->child(0)).y;
    EXPECT_GT(f.get<ScrollView>("Menu/LevelSelect/Viewport").scrollOffset(), 4000.0f);
    const Vec2 top = f.game().canvasCenter(viewport) - Vec2{0, viewport.size().y * 0.5f};
    EXPECT_GT(fifth, top.y);  // inside the viewport, near its top
    EXPECT_LT(fifth, top.y + 400.0f);
    EXPECT_LT(first, top.y);  // the first chapter scrolled away above
    EXPECT_TRUE(marksOf(*select.chapters()[4]->levels()->child(7)).current);
}

TEST_F(FullLevelSelect, DraggingTheListScrollsItWithoutPressingAButton) {
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    auto& scroll = f.get<ScrollView>("Menu/LevelSelect/Viewport");
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    EXPECT_GT(scroll.maxScrollOffset(), 30000.0f);  // 40 blocks of five rows
    EXPECT_FLOAT_EQ(scroll.scrollOffset(), 0.0f);

    // Start the drag on the first, unlocked button and pull the list up by 600 units.
    const Vec2 start = f.game().canvasCenter(*select.chapters()[0]->levels()->child(0));
    f.game().press(start);
    for (int i = 1; i <= 12; ++i) f.game().move(start - Vec2{0, 50.0f * static_cast<float>(i)});
    EXPECT_NEAR(scroll.scrollOffset(), 600.0f, 1.0f);  // the list follows the finger
    f.game().release(start - Vec2{0, 600});
    f.game().run(2.0);  // it coasts on, then rests inside its bounds
    EXPECT_GT(scroll.scrollOffset(), 600.0f);
    EXPECT_LE(scroll.scrollOffset(), scroll.maxScrollOffset());
    EXPECT_FALSE(scroll.dragging());
    EXPECT_EQ(f.gamePlayLoads, 0);

    // Dragging down past the top stops at the top.
    const Vec2 mid{540, 900};
    f.game().drag({mid, mid + Vec2{0, 2000}}, 20);
    EXPECT_FLOAT_EQ(scroll.scrollOffset(), 0.0f);
}

// Scrolled to its end, the list lifts its last row clear of the banner along the bottom.
TEST_F(FullLevelSelect, TheLastRowScrollsClearOfTheBanner) {
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    auto& scroll = f.get<ScrollView>("Menu/LevelSelect/Viewport");
    scroll.setScrollOffset(scroll.maxScrollOffset());
    f.game().frame();
    const View& levels = *f.get<LPLevelSelect>("Menu/LevelSelect").chapters().back()->levels();
    const View& last = *levels.child(levels.childCount() - 1);
    const float bottom = f.game().canvasCenter(last).y + last.size().y * 0.5f;
    const float banner = static_cast<float>(AdSize::banner().height) * LocalAdsSdk::kUnitsPerDp;
    EXPECT_LE(bottom, kCanvasHeight - banner);
}

TEST_F(FullLevelSelect, TheWheelThrowsTheListLikeAFlickAndEscapeGoesBackToTheMenu) {
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    auto& scroll = f.get<ScrollView>("Menu/LevelSelect/Viewport");
    f.game().move({540, 900});  // the pointer rests over the list

    // Two notches toward the player: the list moves on over several frames and settles.
    f.rt().input().scroll(-2.0f);
    f.game().frame();
    const float first = scroll.scrollOffset();
    EXPECT_GT(first, 0.0f);
    f.game().run(0.2);
    const float coasting = scroll.scrollOffset();
    EXPECT_GT(coasting, first) << "it coasts on as a thrown list does";
    f.game().run(4.0);
    const float rest = scroll.scrollOffset();
    EXPECT_GT(rest, coasting);
    EXPECT_NEAR(rest, 2 * scroll.wheelDistance(), 0.2f * scroll.wheelDistance());
    // Away from the player, further than there is: it stops at the top.
    f.rt().input().scroll(40.0f);
    f.game().run(3.0);
    EXPECT_FLOAT_EQ(scroll.scrollOffset(), 0.0f);
    EXPECT_EQ(f.gamePlayLoads, 0);

    // Tab reaches the unlocked level, the back button and the gear; locked levels are skipped.
    Keyboard& keys = f.rt().input().keyboard();
    std::vector<std::string> ring;
    for (int i = 0; i < 4; ++i) {
        keys.keyDown({"Tab"});
        f.game().frame();
        ring.push_back(keys.focused() ? keys.focused()->view().name() : "(none)");
    }
    EXPECT_EQ(ring, (std::vector<std::string>{"LevelButton", "Back", "Gear", "LevelButton"}));

    keys.keyDown({"Escape"});
    f.game().run(1.5);
    EXPECT_FALSE(f.get<Button>("Menu/LevelSelect/Back").isInteractable());
    EXPECT_NEAR(f.at("Menu/Play").localScale().x, 1.0f, 1e-3f) << "the menu is back";
    keys.keyDown({"Escape"});  // on the menu itself it does nothing, and never quits
    f.game().run(1.0);
    EXPECT_NEAR(f.at("Menu/Play").localScale().x, 1.0f, 1e-3f);
    EXPECT_EQ(f.rt().sceneName(), "Menu");
}

}  // namespace
}  // namespace lp
