// Bonus words on the real gameplay scene: a further word the wheel spells, listed with the
// level, drops into the bonus jar instead of being wrong; the jar pays its reward, lists its
// words, and keeps them in the second record.

#include <gtest/gtest.h>

#include <algorithm>

#include "gameplay/gameplay_rig.h"
#include "platform/keyboard.h"
#include "platform/ui.h"
#include "progress/progress_record.h"
#include "screens/bonus_jar.h"
#include "screens/popups.h"
#include "widgets/widgets.h"

namespace lp {
namespace {

using testing::GamePlayRig;

// Types the letters, then Return, a frame each.
void TypeWord(GamePlayRig& g, const std::string& word) {
    std::vector<std::string> keys;
    for (char c : word) keys.emplace_back(1, c);
    keys.emplace_back("Return");
    for (const std::string& key : keys) {
        g.rt().input().keyboard().keyDown({key, false});
        g.game().frame();
    }
}

class BonusWords : public ::testing::Test {
  protected:
    explicit BonusWords(std::shared_ptr<GameContent> content = testing::SampleContent())
        : g(std::move(content)) {}

    // The level the sequence plays next, on a freshly loaded screen, after its entrance.
    void openLevel(LPSelectedLevel level = {0, 0}) {
        LPGameManager* manager = LPGameManager::instance;
        if (manager) manager->selectedLevel = level;
        g.open();
        g.game().run(1.1);
        g.game().audio().clearCalls();
    }
    void type(const std::string& word) { TypeWord(g, word); }
    View* jarView() { return g.rt().find("BonusJar"); }
    LPBonusJar& jar() { return *jarView()->getComponent<LPBonusJar>(); }
    std::string jarCount() { return jarView()->findChild("Count")->getComponent<Text>()->text(); }
    std::string jarCue() { return jarView()->findChild("Cue")->getComponent<Text>()->text(); }
    int viewsNamed(const std::string& name) {
        int n = 0;
        visitDrawOrder(g.rt(), [&](const DrawVisit& d) { n += d.view->name() == name; });
        return n;
    }
    // What progress.json holds now.
    ProgressRecord saved() {
        FileRead file = g.game().files().read(LPGameSettings::kProgressFileName);
        if (!file.ok) return {};
        ProgressReadResult r = DecodeProgressRecord(file.bytes);
        EXPECT_TRUE(r.record) << r.error;
        return r.record.value_or(ProgressRecord{});
    }
    std::vector<std::string> savedWords(LPSelectedLevel level = {0, 0}) {
        const ProgressRecord record = saved();
        const LevelInProgress* l = record.level(level);
        return l ? l->bonusWords : std::vector<std::string>{};
    }

    GamePlayRig g;
};

TEST_F(BonusWords, ANewPlayersFirstLevelTakesABonusWordBySwipeAndByTyping) {
    openLevel();
    const auto& bonus = g.play().level().bonus;  // from the level file
    ASSERT_NE(std::find(bonus.begin(), bonus.end(), u"NET"), bonus.end());
    ASSERT_NE(std::find(bonus.begin(), bonus.end(), u"TEA"), bonus.end());
    EXPECT_EQ(jarCount(), "0/10");

    g.spell("NET");
    EXPECT_EQ(g.label(), "");
    EXPECT_EQ(g.count("bonus"), 1);
    EXPECT_EQ(g.count("wrong_1"), 0);
    EXPECT_EQ(viewsNamed("BonusWord"), 1) << "the word flies to the jar";
    EXPECT_EQ(saved().bonusJar, 1) << "saved at once";
    EXPECT_EQ(savedWords(), std::vector<std::string>{"NET"});
    g.game().run(0.6);
    EXPECT_EQ(viewsNamed("BonusWord"), 0);
    EXPECT_EQ(jarCount(), "1/10");
    EXPECT_FLOAT_EQ(jarView()->findChild("Fill")->getComponent<Image>()->fillAmount(), 0.1f);

    type("tea");  // lower case, as a keyboard types it
    EXPECT_EQ(g.count("bonus"), 2);
    g.game().run(0.6);
    EXPECT_EQ(jarCount(), "2/10");
    EXPECT_EQ(savedWords(), (std::vector<std::string>{"NET", "TEA"}));

    // Found again, by either hand: the jar shakes with its cue and counts nothing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 0)
            g.spell("NET");
        else
            type("tea");
        EXPECT_EQ(g.count("wrong_2"), round + 1);
        EXPECT_EQ(g.count("bonus"), 2);
        EXPECT_EQ(jarCue(), LPBonusJar::kAlreadyFound);
        g.game().run(1.0);
        EXPECT_EQ(jarCue(), "");
        EXPECT_EQ(jarCount(), "2/10");
        EXPECT_EQ(saved().bonusJar, 2);
    }

    // A non-word is wrong as ever; a level word goes to the grid, not to the jar.
    g.spell("TAE");
    EXPECT_EQ(g.count("wrong_1"), 1);
    g.spell("ANT");
    EXPECT_EQ(g.count("correct"), 1);
    g.game().run(0.6);
    EXPECT_EQ(g.openTiles(), 3);
    EXPECT_EQ(jarCount(), "2/10");
}

TEST_F(BonusWords, TenBonusWordsPayTheRewardEvenAcrossLevels) {
    openLevel();
    const auto first = g.play().level().bonus;
    ASSERT_EQ(first.size(), 9u);
    for (const std::u16string& w : first) {
        g.spell(Utf8(w));
        g.game().run(0.3);
    }
    g.game().run(0.5);
    EXPECT_EQ(jarCount(), "9/10");
    EXPECT_EQ(g.saved().coins, 100);

    // The jar goes with the player to another level.
    openLevel({0, 2});
    EXPECT_EQ(jarCount(), "9/10");
    ASSERT_EQ(g.play().level().bonus, std::vector<std::u16string>{u"ATE"});
    g.spell("ATE");
    EXPECT_EQ(g.saved().coins, 125) << "paid with the word that fills the jar";
    EXPECT_EQ(saved().bonusJar, 0);
    g.game().run(0.5);  // the word lands: the coins fly off to the counter
    EXPECT_EQ(jarCount(), "10/10");
    EXPECT_GT(viewsNamed("BonusCoin"), 0);
    g.game().run(1.0);
    EXPECT_EQ(viewsNamed("BonusCoin"), 0);
    EXPECT_EQ(g.count("coin"), 5);
    EXPECT_EQ(jarCount(), "0/10");
    EXPECT_EQ(g.named("Coins Label").getComponent<Text>()->text(), CoinText(125));
}

TEST_F(BonusWords, TheJarsPopupListsTheLevelsBonusWordsAndItsProgress) {
    openLevel();
    LPPopup& popup = *g.named("BonusWords").getComponent<LPPopup>();
    const View& board = *g.named("BonusWords").findChild("Board");
    auto text = [&](const char* name) {
        return board.findChild(name)->getComponent<Text>()->text();
    };

    g.game().tap(*jarView());
    g.game().run(0.6);
    EXPECT_TRUE(popup.shown());
    EXPECT_EQ(text("Words"), LPBonusJarPopup::kNoneYet);
    EXPECT_EQ(text("Progress"), "Jar 0/10: " + CoinText(25) + " when full");
    popup.OnClose();
    g.game().run(0.6);

    g.spell("TEN");
    g.game().run(0.2);
    g.spell("EATEN");
    g.game().run(0.6);
    g.game().tap(*jarView());
    g.game().run(0.6);
    EXPECT_TRUE(popup.shown());
    EXPECT_EQ(text("Words"), "TEN   EATEN");
    EXPECT_EQ(text("Progress"), "Jar 2/10: " + CoinText(25) + " when full");
}

TEST_F(BonusWords, FoundWordsComeBackWithTheLevelAndGoWithItsCompletion) {
    openLevel();
    g.spell("NET");
    g.game().run(0.3);
    g.spell("ANT");  // the board's own progress is saved beside the bonus words
    g.game().run(0.6);

    openLevel();  // the menu and back: a new screen for the same level
    EXPECT_EQ(g.openTiles(), 3);
    EXPECT_EQ(jarCount(), "1/10");
    EXPECT_EQ(jar().found(), std::vector<std::string>{"NET"});
    g.spell("NET");
    EXPECT_EQ(g.count("wrong_2"), 1);
    EXPECT_EQ(g.count("bonus"), 0);

    g.solve();
    EXPECT_TRUE(savedWords().empty()) << "completion lets the level's bonus words go";
    EXPECT_EQ(saved().bonusJar, 1) << "the jar keeps its count";
}

TEST_F(BonusWords, ASavedListThatNoLongerFitsTheLevelIsDroppedWhole) {
    ProgressRecord record;
    record.bonusJar = 3;
    record.setLevel({0, 0}, LevelInProgress{.bonusWords = {"NET", "ZZZ"}});
    const auto bytes = EncodeProgressRecord(record);
    ASSERT_TRUE(g.game().files().atomicReplace(LPGameSettings::kProgressFileName, bytes).ok);

    openLevel();
    EXPECT_EQ(jarCount(), "3/10");
    EXPECT_TRUE(jar().found().empty());
    EXPECT_TRUE(savedWords().empty());
    g.spell("NET");
    EXPECT_EQ(g.count("bonus"), 1) << "NET counts as new";
}

// The words a player tried and saw rejected count in the shipped chapters.
TEST(ShippedBonusWords, TheWordsPlayersTryCount) {
    std::string error;
    const auto loaded = LoadGameContent(LP_SOURCE_DIR "/assets", error);
    ASSERT_TRUE(loaded) << error;
    const auto shipped = std::make_shared<GameContent>(*loaded);
    const struct {
        LPSelectedLevel level;
        const char* word;
    } cases[] = {
        {{0, 3}, "ram"}, {{0, 6}, "dens"}, {{0, 8}, "are"}, {{1, 0}, "hat"}, {{12, 0}, "sign"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        GamePlayRig g(shipped);
        g.start->pending = true;
        g.start->level = c.level;
        g.open();
        g.game().run(1.1);
        TypeWord(g, c.word);
        EXPECT_EQ(g.count("bonus"), 1);
        EXPECT_EQ(g.count("wrong_1"), 0);
    }
}

// A wheel that spells nothing beyond the level's words (the shipped 1-1: NOW, OWN, WON) says so
// in the jar's popup instead of sending the player to look for words that are not there.
TEST(ShippedBonusWords, AWheelWithoutBonusWordsSaysSoInThePopup) {
    std::string error;
    const auto loaded = LoadGameContent(LP_SOURCE_DIR "/assets", error);
    ASSERT_TRUE(loaded) << error;
    GamePlayRig g(std::make_shared<GameContent>(*loaded));
    g.start->pending = true;
    g.start->level = {0, 0};
    g.open();
    g.game().run(1.1);
    g.game().tap(*g.rt().find("BonusJar"));
    g.game().run(0.6);
    const View& board = *g.rt().find("BonusWords")->findChild("Board");
    EXPECT_EQ(board.findChild("Words")->getComponent<Text>()->text(), LPBonusJarPopup::kNoneHere);
}

class BonusWordsOff : public BonusWords {
  protected:
    static std::shared_ptr<GameContent> Off() {
        auto content = testing::SampleContent();
        content->config.bonusWords = false;
        return content;
    }
    BonusWordsOff() : BonusWords(Off()) {}
};

TEST_F(BonusWordsOff, ABonusWordIsWrongAndNoJarShows) {
    openLevel();
    EXPECT_EQ(jarView(), nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 0)
            g.spell("NET");
        else
            type("net");
        EXPECT_EQ(g.count("wrong_1"), round + 1);
        EXPECT_EQ(g.count("bonus"), 0);
        EXPECT_EQ(g.named("Rejected").getComponent<Text>()->text(), "NET");
        g.game().run(0.6);
    }
    EXPECT_EQ(saved().bonusJar, 0);
    EXPECT_TRUE(savedWords().empty());
}

}  // namespace
}  // namespace lp
