// Keyboard play on the real gameplay scene: typing spells on the wheel the way a drag does,
// the shortcut keys, and Tab, Enter and Escape over the screen and its settings popup.

#include <gtest/gtest.h>

#include "crossword/crossword_fixture.h"
#include "gameplay/gameplay.h"
#include "gameplay/gameplay_rig.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "screens/level_completed.h"
#include "screens/popups.h"
#include "wheel/letter_circle.h"
#include "wheel/line_drawer.h"
#include "widgets/cues.h"

namespace lp {
namespace {

using testing::Across;
using testing::Down;
using testing::GamePlayRig;
using testing::MakeLevel;

// BAB across the top, AB down the middle: the wheel holds A, B and B.
std::shared_ptr<GameContent> TwinLetters() {
    auto content = testing::SampleContent();
    content->chapters[0].levels[0] =
        MakeLevel({3, 2}, {"BAB", ".B."}, {{"BAB", Across({0, 0}, 3)}, {"AB", Down({1, 0}, 2)}});
    return content;
}

class KeyboardPlay : public ::testing::Test {
  protected:
    KeyboardPlay() : g(TwinLetters()) {
        g.open();
        g.game().run(1.05);  // the entrance
        g.game().audio().clearCalls();
    }
    void key(const std::string& name, bool shift = false) {
        g.rt().input().keyboard().keyDown({name, shift});
        g.game().frame();
    }
    void type(const std::string& keys) {
        for (char c : keys) key(std::string(1, c));
    }
    std::vector<LPLetterCircle*> selected() { return g.board().selectedLetters(); }
    Keyboard& keyboard() { return g.rt().input().keyboard(); }
    std::string focusedName() {
        Selectable* s = keyboard().focused();
        return s ? s->view().name() : std::string("(none)");
    }
    LPPopup& settings() { return *g.named("Settings").getComponent<LPPopup>(); }
    GamePlayRig g;
};

TEST_F(KeyboardPlay, TypedLettersSelectLikeADragAndEqualLettersTakeTheNextFreeButton) {
    type("b");  // lower case finds the wheel's upper-case letter
    ASSERT_EQ(selected().size(), 1u);
    key("B");
    ASSERT_EQ(selected().size(), 2u);
    EXPECT_NE(selected()[0], selected()[1]);  // the other B, not the same one twice
    EXPECT_EQ(g.label(), "BB");
    EXPECT_TRUE(selected()[0]->active() && selected()[1]->active());
    EXPECT_EQ(g.count("letter"), 2);  // each letter's note, as a drag plays it
    // The line joins the letters as the drag's does.
    LPLineDrawer* drawer = g.named("GamePlay").getComponentInChildren<LPLineDrawer>();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->lines().size(), 2u);

    key("Backspace");
    EXPECT_EQ(g.label(), "B");
    ASSERT_EQ(selected().size(), 1u);
    EXPECT_EQ(drawer->lines().size(), 1u);
    key("Backspace");
    key("Backspace");  // nothing left: harmless
    EXPECT_EQ(g.label(), "");
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(g.count("wrong_1"), 0);  // taking letters back judges nothing
}

TEST_F(KeyboardPlay, ALetterWithNoFreeButtonGivesTheWrongWordCueAndChangesNothing) {
    LPWordCue* cue = g.play().wordCue;
    ASSERT_NE(cue, nullptr);
    for (const std::string keys : {"bbb", "z"}) {  // a third B; not on the wheel
        type(keys.substr(0, keys.size() - 1));
        const auto before = selected();
        const std::string text = g.label();
        EXPECT_FALSE(cue->showing()) << keys;
        key(keys.substr(keys.size() - 1));
        EXPECT_TRUE(cue->showing()) << keys;
        EXPECT_EQ(cue->echo->text(), keys.substr(keys.size() - 1)) << keys;
        EXPECT_EQ(selected(), before) << keys;
        EXPECT_EQ(g.label(), text) << keys;
        // Over the label when nothing is spelled; after the word in progress otherwise, so
        // the two never overlap ("BB" and "B", not "BBB" drawn on top of each other).
        const TextMeasurer& measure = textMeasurerOf(g.rt());
        const float echoX = cue->echo->view().localPosition().x;
        const float echoHalf = 0.5f * measure.measure(*cue->echo, 0).x;
        if (text.empty()) {
            EXPECT_NEAR(echoX, 0.0f, cue->amplitude + 1.0f) << keys;
        } else {
            const float wordHalf = 0.5f * measure.measure(*g.play().word, 0).x;
            EXPECT_GT(echoX - cue->amplitude - echoHalf, wordHalf) << keys;
        }
        g.game().run(1.0);
        if (!selected().empty()) key("Escape");
    }
    EXPECT_EQ(g.count("wrong_1"), 0);
}

TEST_F(KeyboardPlay, EnterAndSpaceSubmitAsALiftedFingerDoesAndEscapeDropsTheWordSilently) {
    type("ba");
    key("Return");  // not a word of this level
    EXPECT_EQ(g.label(), "");
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(g.count("wrong_1"), 1);

    type("ab");
    key("Space");
    EXPECT_EQ(g.count("correct"), 1);
    EXPECT_EQ(g.label(), "");

    type("bab");
    key("Escape");
    EXPECT_EQ(g.label(), "");
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(g.count("wrong_1"), 1);  // no buzz for a dropped word
    EXPECT_FALSE(settings().enable()) << "Escape with a word only drops the word";

    type("bab");
    key("Keypad Enter");
    g.game().run(6.0);
    EXPECT_TRUE(g.play().levelCompleted->enable()) << "the level completes from the keyboard";
}

TEST_F(KeyboardPlay, ShortcutKeysShuffleAndHint) {
    const int coins = g.settings().coins();
    key("F1");
    g.game().run(1.0);
    EXPECT_EQ(g.openTiles(), 1);
    EXPECT_LT(g.settings().coins(), coins);
    key("F5");
    EXPECT_TRUE(g.board().shuffling());
    EXPECT_EQ(g.count("shuffle"), 1);
}

// A shuffle under a word being spelled would leave its line joining letters that are not
// the selected ones: F5 waits, typed or dragged.
TEST_F(KeyboardPlay, TheShuffleKeyIsIgnoredWhileAWordIsBeingSpelled) {
    auto places = [&] {
        std::vector<Vec3> out;
        for (LPLetterCircle* l : g.board().letters()) out.push_back(l->view().localPosition());
        return out;
    };
    const auto before = places();
    type("ba");
    key("F5");
    g.game().run(0.6);
    EXPECT_FALSE(g.board().shuffling());
    EXPECT_EQ(places(), before);
    EXPECT_EQ(g.label(), "BA") << "the word goes on";
    key("Escape");

    const auto buttons = g.buttonsFor("AB");
    g.game().press(g.game().canvasCenter(buttons[0]->view()));
    g.game().move(g.game().canvasCenter(buttons[1]->view()));
    key("F5");
    g.game().run(0.6);
    EXPECT_EQ(places(), before);
    g.game().release(g.game().canvasCenter(buttons[1]->view()));
    EXPECT_EQ(g.count("shuffle"), 0);

    key("F5");  // with nothing spelled it shuffles again
    EXPECT_TRUE(g.board().shuffling());
}

// The settings show the support address (for copying where no mail program takes the
// link), and the keys' help only once a keyboard was used: a phone has none.
TEST(SettingsPopup, ShowsTheSupportAddressAndTheKeysOnlyAfterAKeyboardWasUsed) {
    GamePlayRig g;
    g.open();
    g.game().run(1.1);
    View& popup = g.named("Settings");
    const View* keys = popup.findPath("Board/Keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(popup.findPath("Board/SupportAddress")->getComponent<Text>()->text(),
              g.settings().supportEmail);
    EXPECT_FALSE(g.settings().supportEmail.empty());

    g.game().tap(g.named("SettingsButton"));
    g.game().run(0.6);
    EXPECT_FALSE(keys->activeInHierarchy()) << "touch only so far";
    g.rt().input().keyboard().keyDown({"Escape"});  // closes it: a keyboard is there
    g.game().run(0.6);
    g.game().tap(g.named("SettingsButton"));
    g.game().run(0.6);
    EXPECT_TRUE(keys->activeInHierarchy());
}

TEST_F(KeyboardPlay, TabWalksTheScreensButtonsAndEscapeOpensAndClosesTheSettings) {
    EXPECT_EQ(focusedName(), "(none)");  // no ring until the keyboard asks for one
    std::vector<std::string> ring;
    for (int i = 0; i < 6; ++i) {
        key("Tab");
        ring.push_back(focusedName());
    }
    // The coin counter opens the store.
    EXPECT_EQ(ring, (std::vector<std::string>{"Shuffle", "Hint", "BonusJar", "Coins Label",
                                              "SettingsButton", "Shuffle"}));
    key("Tab", true);
    EXPECT_EQ(focusedName(), "SettingsButton");

    key("Return");  // presses the gear
    g.game().run(0.5);
    ASSERT_TRUE(settings().enable());
    EXPECT_EQ(focusedName(), "(none)") << "the ring does not stay behind the popup";
    std::vector<std::string> inPopup;
    for (int i = 0; i < 6; ++i) {
        key("Tab");
        inPopup.push_back(focusedName());
    }
    // Only the popup's controls, in drawing order, and round again.
    EXPECT_EQ(inPopup,
              (std::vector<std::string>{"Close", "Sound", "Music", "Support", "Menu", "Close"}));
    type("ab");  // the screen under the popup hears no typing
    EXPECT_TRUE(selected().empty());

    key("Tab");  // on Sound: Space flips it as a click does
    const bool sound = g.settings().sound();
    key("Space");
    EXPECT_NE(g.settings().sound(), sound);

    key("Escape");
    g.game().run(0.6);
    EXPECT_FALSE(settings().enable());
    EXPECT_EQ(g.rt().sceneName(), "GamePlay");
    type("ab");
    EXPECT_EQ(selected().size(), 2u) << "typing reaches the wheel again";
}

TEST_F(KeyboardPlay, KeysWaitForTheEntranceAndTheOverlayTakesThemAfterTheLastWord) {
    GamePlayRig fresh(TwinLetters());
    fresh.open();  // the entrance is running: the screen's input is still off
    fresh.rt().input().keyboard().keyDown({"b"});
    fresh.game().frame();
    EXPECT_TRUE(fresh.board().selectedLetters().empty());

    type("bab");
    key("Return");
    type("ab");
    key("Return");
    g.game().run(6.0);
    ASSERT_TRUE(g.play().levelCompleted->enable());
    key("Tab");
    EXPECT_EQ(focusedName(), "Next");
    key("Return");
    g.game().run(1.5);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 1}));
}

// The completed screen is no trap: Escape leads to the menu as from a level, the gear opens
// the settings there, and the completion is kept either way.
TEST_F(KeyboardPlay, EscapeOnTheCompletedScreenLeadsToTheMenuAndTheGearStillWorks) {
    type("bab");
    key("Return");
    type("ab");
    key("Return");
    g.game().run(6.0);
    ASSERT_TRUE(g.play().levelCompleted->enable());

    g.game().tap(g.named("SettingsButton"));
    g.game().run(0.6);
    EXPECT_TRUE(settings().enable()) << "the gear draws over the completed screen";
    key("Escape");  // closes the popup on top first
    g.game().run(0.6);
    EXPECT_FALSE(settings().enable());
    EXPECT_EQ(g.menuLoads, 0);

    key("Escape");
    key("Escape");  // a second press while it leaves changes nothing
    g.game().run(1.1);
    EXPECT_EQ(g.menuLoads, 1);
    EXPECT_EQ(LPGameManager::instance->selectedLevel, (LPSelectedLevel{0, 0}));
    EXPECT_TRUE(g.saved().completedLevels.Contains({0, 0}));
}

}  // namespace
}  // namespace lp
