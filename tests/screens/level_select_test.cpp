#include "screens/level_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/local_ads_sdk.h"
#include "platform/scroll_view.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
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
    EXPECT_FALSE(lookOf(select->button({1, 0})->view()).interactable);
    f.loadMenu();
    select = &f.get<LPLevelSelect>("Menu/LevelSelect");

    const auto& chapters = f.content().chapters;
    ASSERT_EQ(select->chapterCount(), static_cast<int>(chapters.size()));
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        ASSERT_NE(select->block(static_cast<int>(c)), nullptr);
        LPChapter& block = *select->block(static_cast<int>(c));
        SCOPED_TRACE(chapters[c].chapterName);
        EXPECT_EQ(block.chapterIdx(), static_cast<int>(c));
        EXPECT_EQ(block.view().findChild("Title")->getComponent<Text>()->text(),
                  chapters[c].chapterName);
        EXPECT_EQ(block.view().localScale(), Vec3(0.0f));  // invisible until shown
        for (std::size_t i = 0; i < chapters[c].levels.size(); ++i) {
            ASSERT_NE(block.button(static_cast<int>(i)), nullptr);
            const View& b = block.button(static_cast<int>(i))->view();
            EXPECT_EQ(b.getComponent<LPLevelButton>()->level(),
                      (LPSelectedLevel{static_cast<int>(c), static_cast<int>(i)}));
            EXPECT_EQ(b.getComponent<Image>()->color(),
                      chapters[c].chapterTheme.crosswordLetter->color);
        }
    }
    // Numbers restart at "1" in every chapter; only (0, 0) and (1, 0) are open.
    const auto look = [&](int c, int i) { return lookOf(select->button({c, i})->view()); };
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
    const LPChapter& empty = *select->block(select->chapterCount() - 1);
    EXPECT_EQ(empty.levels()->size().y, 0.0f);
    EXPECT_EQ(empty.button(0), nullptr);
}

TEST(LevelSelect, ALockedButtonCannotBePressed) {
    MenuFixture f;
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(1.5);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    View& locked = select.button({0, 1})->view();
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

    auto& locked = *select.button({0, 1});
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
        const Marks got = marksOf(select.button({c.chapter, c.level})->view());
        EXPECT_EQ(got.completed, c.want.completed);
        EXPECT_EQ(got.current, c.want.current);
        EXPECT_EQ(got.lock, c.want.lock);
    }
    // The number and the lock take the chapter's tile-letter colour, not white.
    const View& done = select.button({0, 0})->view();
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
    for (int c = 0; c < select.chapterCount(); ++c)
        for (int i = 0; i < select.layout().levelCount(c); ++i) {
            const Marks m = marksOf(select.button({c, i})->view());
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
    ASSERT_EQ(select.chapterCount(), 40);
    f.game().tap(f.at("Menu/Play"));  // Appear() runs in the release frame
    const double shown = f.game().time() - 1.0 / 60;
    // The second block finishes 0.06 s after the first.
    f.game().run(shown + 0.8 + 0.03 - f.game().time());
    EXPECT_NEAR(select.block(0)->view().localScale().x, 1.0f, 1e-4f);
    EXPECT_LT(select.block(1)->view().localScale().x, 1.0f);
    f.game().run(0.05);
    EXPECT_NEAR(select.block(1)->view().localScale().x, 1.0f, 1e-4f);
    // A block scrolled into sight while the wave runs takes its place in it: the 31st grows
    // 30 × 0.06 s after the first.
    select.ScrollToChapter(30);
    f.game().frame();
    const View& later = select.block(30)->view();
    f.game().run(shown + 0.8 + 30 * 0.06 - 0.05 - f.game().time());
    EXPECT_LT(later.localScale().x, 1.0f);
    f.game().run(0.1);
    EXPECT_NEAR(later.localScale().x, 1.0f, 1e-4f);

    // However many chapters shrink away, the level starts 0.8 s after its press.
    select.ScrollToChapter(0);
    f.game().frame();
    f.game().tap(select.button({0, 0})->view());
    f.game().run(0.8 - 1.0 / 60 - 1e-3);
    EXPECT_EQ(f.gamePlayLoads, 0);
    f.game().run(2.0 / 60);
    EXPECT_EQ(f.gamePlayLoads, 1);
}

// Only the rows near the viewport have views; as the list moves end to end the same few are
// reused, each showing the level of the place it is moved to.
TEST_F(FullLevelSelect, OnlyTheRowsNearTheViewportExistAndTheyAreReused) {
    LPGameSettings::instance->UnlockNextLevel({22, 4});
    f.loadMenu();
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    auto& scroll = f.get<ScrollView>("Menu/LevelSelect/Viewport");
    const View& viewport = f.at("Menu/LevelSelect/Viewport");
    // The viewport, and a block's height either side (so a block coming into sight has all
    // its rows and is drawn once): about 20 rows, whatever the number of levels.
    const float block = select.layout().blockHeight(0);
    const float reach = viewport.size().y + 2 * std::min(block, viewport.size().y);
    const auto rows = static_cast<std::size_t>(reach / select.layout().rowPitch()) + 2;
    const auto blocks = static_cast<std::size_t>(reach / block) + 2;
    std::size_t mostButtons = 0, mostBlocks = 0;
    std::set<std::pair<int, int>> seen;
    for (float offset = 0; offset <= scroll.maxScrollOffset() + 500; offset += 97) {
        scroll.setScrollOffset(offset);
        mostButtons = std::max(mostButtons, select.buttonViews());
        mostBlocks = std::max(mostBlocks, select.blockViews());
        for (int c = 0; c < select.chapterCount(); ++c)
            for (int i = 0; i < select.layout().levelCount(c); ++i)
                if (const LPLevelButton* b = select.button({c, i})) {
                    ASSERT_EQ(b->level(), (LPSelectedLevel{c, i}));
                    ASSERT_TRUE(b->view().activeInHierarchy());
                    const bool open = (c == 0 && i == 0) || (c == 22 && i == 4);
                    ASSERT_EQ(b->unlocked(), open) << c << "-" << i;
                    ASSERT_EQ(b->view().child(0)->getComponent<Text>()->text(),
                              std::to_string(i + 1));
                    seen.insert({c, i});
                }
    }
    EXPECT_EQ(seen.size(), 1000u) << "every level showed on the way down";
    EXPECT_LE(mostButtons, rows * 5);
    EXPECT_LE(mostBlocks, blocks);
    EXPECT_LT(mostButtons, 120u);
    // The whole menu holds a few hundred views, not thousands.
    std::size_t views = 0;
    std::function<void(const View&)> count = [&](const View& v) {
        ++views;
        for (const auto& c : v.children()) count(*c);
    };
    count(f.at("Menu"));
    EXPECT_LT(views, 400u);

    // A reused button starts its own level: 23-5, found far down the list.
    select.ScrollToLevel({22, 4});
    f.game().frame();
    LPLevelButton* open = select.button({22, 4});
    ASSERT_NE(open, nullptr);
    f.game().tap(open->view());
    f.game().run(1.0);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{22, 4}));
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
    EXPECT_NEAR(select.block(4)->view().localScale().x, 1.0f, 1e-4f);
    EXPECT_LT(select.block(5)->view().localScale().x, 1.0f);
    f.game().run(2.7);
    EXPECT_EQ(select.currentLevel(), (LPSelectedLevel{4, 7}));
    // The fifth block's top is where the first block's top is in a list at rest at its top.
    const View& viewport = f.at("Menu/LevelSelect/Viewport");
    auto& scroll = f.get<ScrollView>("Menu/LevelSelect/Viewport");
    const float fifth = f.game().canvasCenter(select.button({4, 0})->view()).y;
    EXPECT_GT(scroll.scrollOffset(), 4000.0f);
    const Vec2 top = f.game().canvasCenter(viewport) - Vec2{0, viewport.size().y * 0.5f};
    EXPECT_GT(fifth, top.y);  // inside the viewport, near its top
    EXPECT_LT(fifth, top.y + 400.0f);
    EXPECT_EQ(select.block(0), nullptr) << "the first chapter is far above, and not built";
    EXPECT_TRUE(marksOf(select.button({4, 7})->view()).current);
    const float opened = scroll.scrollOffset();

    // Scrolled far away, back to the menu and in again: it opens at the player's chapter.
    select.ScrollToChapter(38);
    f.rt().input().keyboard().keyDown({"Escape"});
    f.game().run(1.5);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(1.5);
    EXPECT_FLOAT_EQ(scroll.scrollOffset(), opened);
    EXPECT_EQ(select.TopChapter(), 4);
    EXPECT_TRUE(marksOf(select.button({4, 7})->view()).current);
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
    const Vec2 start = f.game().canvasCenter(select.button({0, 0})->view());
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
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    const View& last = select.button({39, 24})->view();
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

    // Tab reaches the unlocked level, the chapter bar, the back button and the gear; locked
    // levels are skipped.
    Keyboard& keys = f.rt().input().keyboard();
    std::vector<std::string> ring;
    for (int i = 0; i < 5; ++i) {
        keys.keyDown({"Tab"});
        f.game().frame();
        ring.push_back(keys.focused() ? keys.focused()->view().name() : "(none)");
    }
    EXPECT_EQ(ring, (std::vector<std::string>{"LevelButton", "ChapterBar", "Back", "Gear",
                                              "LevelButton"}));

    keys.keyDown({"Escape"});
    f.game().run(1.5);
    EXPECT_FALSE(f.get<Button>("Menu/LevelSelect/Back").isInteractable());
    EXPECT_NEAR(f.at("Menu/Play").localScale().x, 1.0f, 1e-3f) << "the menu is back";
    keys.keyDown({"Escape"});  // on the menu itself it does nothing, and never quits
    f.game().run(1.0);
    EXPECT_NEAR(f.at("Menu/Play").localScale().x, 1.0f, 1e-3f);
    EXPECT_EQ(f.rt().sceneName(), "Menu");
}

// Home, End, Page Up and Page Down, and the wheel, move the list as anywhere else.
TEST_F(FullLevelSelect, KeysAndTheWheelMoveByTheirUsualAmounts) {
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    auto& scroll = f.get<ScrollView>("Menu/LevelSelect/Viewport");
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    const float row = select.layout().rowPitch();
    const float page = f.at("Menu/LevelSelect/Viewport").size().y - row;
    Keyboard& keys = f.rt().input().keyboard();
    const struct {
        const char* key;
        float want;  // offset after the key, from the one before
    } cases[] = {
        {"PageDown", page},
        {"PageDown", 2 * page},
        {"PageUp", page},
        {"End", scroll.maxScrollOffset()},
        {"PageDown", scroll.maxScrollOffset()},
        {"PageUp", scroll.maxScrollOffset() - page},
        {"Home", 0},
        {"PageUp", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        keys.keyDown({c.key});
        f.game().frame();
        EXPECT_FLOAT_EQ(scroll.scrollOffset(), c.want);
    }
    EXPECT_EQ(select.TopChapter(), 0);
    keys.keyDown({"End"});
    f.game().frame();
    EXPECT_EQ(select.ShownChapter(), 39);
    ASSERT_NE(select.button({39, 24}), nullptr) << "the last row is built at the end";

    // One notch of the wheel: about one row.
    keys.keyDown({"Home"});
    f.game().frame();
    f.game().move({540, 900});
    f.rt().input().scroll(-1.0f);
    f.game().run(4.0);
    EXPECT_NEAR(scroll.scrollOffset(), row, 0.1f * row);
    EXPECT_EQ(f.gamePlayLoads, 0);
}

// A tapped locked level shakes and says which level opens it; an open one just starts.
TEST_F(FullLevelSelect, ALockedLevelShakesAndNamesTheLevelBeforeIt) {
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    View& hint = f.at("Menu/LevelSelect/LockedHint");
    const auto& hintText = *hint.findChild("Text")->getComponent<Text>();
    const auto& fader = *hint.getComponent<GroupFader>();
    EXPECT_EQ(fader.alpha(), 0.0f);

    View& locked = select.button({0, 6})->view();
    const float rest = locked.localPosition().x;
    f.game().press(f.game().canvasCenter(locked));
    f.game().release(f.game().canvasCenter(locked));
    f.game().run(0.1);
    EXPECT_EQ(hintText.text(), "Finish level 1-6 to open it");
    EXPECT_GT(fader.alpha(), 0.5f);
    EXPECT_GT(std::abs(locked.localPosition().x - rest), 1.0f) << "it shakes";
    f.game().run(0.5);
    EXPECT_FLOAT_EQ(locked.localPosition().x, rest) << "and comes back to its place";
    f.game().run(2.0);
    EXPECT_NEAR(fader.alpha(), 0.0f, 1e-4f) << "the line goes once read";
    EXPECT_EQ(f.gamePlayLoads, 0);

    // A chapter's first level names the last level of the chapter before.
    const struct {
        LPSelectedLevel level;
        const char* text;
    } cases[] = {
        {{1, 0}, "Finish level 1-25 to open it"},
        {{4, 12}, "Finish level 5-12 to open it"},
        {{39, 24}, "Finish level 40-24 to open it"},
    };
    for (const auto& c : cases) EXPECT_EQ(LPLevelSelect::LockedText(c.level), c.text);
}

// The chapter bar names the chapter at the top of the list with its progress; its picker
// reaches any chapter in one more tap.
TEST_F(FullLevelSelect, TheChapterPickerReachesAnyChapterInTwoTaps) {
    GameData& data = LPGameSettings::instance->data;
    for (int l = 0; l < 17; ++l) {
        data.completedLevels.Add({0, l});
        data.unlockedLevels.Add({0, l});
    }
    data.unlockedLevels.Add({0, 17});
    f.loadMenu();
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    auto& scroll = f.get<ScrollView>("Menu/LevelSelect/Viewport");
    View& bar = f.at("Menu/LevelSelect/ChapterBar");
    auto barText = [&](const char* part) {
        return bar.findChild(part)->getComponent<Text>()->text();
    };
    EXPECT_EQ(barText("Name"), "1 · " + f.content().chapters[0].chapterName);
    EXPECT_EQ(barText("Progress"), "17/25");

    f.game().tap(bar);
    ASSERT_TRUE(select.pickerOpen());
    View& chips = f.at("Menu/LevelSelect/ChapterPicker/Board/Chips/Content");
    ASSERT_EQ(chips.childCount(), 40u);
    const struct {
        int chapter;
        const char* progress;
    } cases[] = {{0, "17/25"}, {1, "0/25"}, {39, "0/25"}};
    for (const auto& c : cases) {
        const View& chip = *chips.child(static_cast<std::size_t>(c.chapter));
        EXPECT_EQ(chip.findChild("Number")->getComponent<Text>()->text(),
                  std::to_string(c.chapter + 1));
        EXPECT_EQ(chip.findChild("Name")->getComponent<Text>()->text(),
                  f.content().chapters[static_cast<std::size_t>(c.chapter)].chapterName);
        EXPECT_EQ(chip.findChild("Progress")->getComponent<Text>()->text(), c.progress);
        EXPECT_EQ(chip.getComponent<Image>()->color(),
                  f.content()
                      .chapters[static_cast<std::size_t>(c.chapter)]
                      .chapterTheme.crosswordLetter->color);
    }
    // Every name stays on its chip, the long ones ("Lighthouse Cove") made smaller to fit;
    // the short ones keep the chip's own size.
    const TextMeasurer& measure = textMeasurerOf(f.rt());
    float largest = 0;
    for (std::size_t c = 0; c < chips.childCount(); ++c) {
        const View& name = *chips.child(c)->findChild("Name");
        const Text& text = *name.getComponent<Text>();
        EXPECT_LE(measure.measure(text, 0.0f).x, name.size().x) << text.text();
        largest = std::max(largest, text.fontSize());
    }
    EXPECT_EQ(largest, 23.0f);
    // Every chip shows without scrolling the picker: one tap away.
    const View& board = f.at("Menu/LevelSelect/ChapterPicker/Board/Chips");
    const float bottom = f.game().canvasCenter(board).y + board.size().y * 0.5f;
    const View& lastChip = *chips.child(39);
    EXPECT_LE(f.game().canvasCenter(lastChip).y + lastChip.size().y * 0.5f, bottom);

    f.game().tap(lastChip);
    EXPECT_FALSE(select.pickerOpen());
    EXPECT_EQ(select.ShownChapter(), 39);
    EXPECT_GT(scroll.scrollOffset(), 30000.0f);
    f.game().frame();
    EXPECT_EQ(barText("Name"), "40 · " + f.content().chapters[39].chapterName);
    EXPECT_EQ(barText("Progress"), "0/25");
    EXPECT_EQ(f.gamePlayLoads, 0);

    // Escape closes the picker first, then leaves the list.
    f.game().tap(bar);
    ASSERT_TRUE(select.pickerOpen());
    f.rt().input().keyboard().keyDown({"Escape"});
    f.game().run(0.2);
    EXPECT_FALSE(select.pickerOpen());
    EXPECT_TRUE(select.backButtonEnable());
}

// The list's viewport ends above the banner: no row is ever under it.
TEST_F(FullLevelSelect, TheListEndsAboveTheBanner) {
    f.runUntil(2.0);
    f.game().tap(f.at("Menu/Play"));
    f.game().run(3.5);
    const View& viewport = f.at("Menu/LevelSelect/Viewport");
    const float bottom = f.game().canvasCenter(viewport).y + viewport.size().y * 0.5f;
    const float banner = static_cast<float>(AdSize::banner().height) * LocalAdsSdk::kUnitsPerDp;
    EXPECT_LE(bottom, kCanvasHeight - banner + 0.5f);
    // And the list starts below the chapter bar: the title does not keep the room.
    const View& bar = f.at("Menu/LevelSelect/ChapterBar");
    EXPECT_GE(f.game().canvasCenter(viewport).y - viewport.size().y * 0.5f,
              f.game().canvasCenter(bar).y + bar.size().y * 0.5f);
    EXPECT_GT(viewport.size().y, 0.75f * kCanvasHeight);
}

}  // namespace
}  // namespace lp
