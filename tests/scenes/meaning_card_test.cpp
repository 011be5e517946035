// A found word's meaning as the player sees it: tap its tiles, read the card, tap it away.
// The meanings file comes through the runtime's on-demand assets, and only when a first card
// asks for it.

#include <gtest/gtest.h>

#include <optional>

#include "crossword/cube.h"
#include "gameplay/gameplay_rig.h"
#include "platform/asset_requests.h"
#include "platform/services.h"
#include "screens/meaning_card.h"
#include "screens/popups.h"

namespace lp {
namespace {

// The desktop's reader, counting what is asked of it; answers can be held back as a slow
// network would.
class CountingAssets final : public AssetRequests {
  public:
    void request(const std::string& path, std::size_t maxBytes, Done done) override {
        asked.push_back(path);
        if (offline) return done(std::nullopt);
        if (hold) {
            held = [this, path, maxBytes, done] { disk.request(path, maxBytes, done); };
            return;
        }
        disk.request(path, maxBytes, std::move(done));
    }
    FolderAssetRequests disk{LP_SOURCE_DIR "/assets"};
    std::vector<std::string> asked;
    bool offline = false;
    bool hold = false;
    std::function<void()> held;
};

class MeaningCard : public ::testing::Test {
  protected:
    MeaningCard() { openLevel(0); }
    void openLevel(int level) {
        g.rt().services().assets = &assets;
        g.start->pending = true;
        g.start->level = LPSelectedLevel{0, level};
        g.open();
        g.runTo(1.5);
    }
    LPMeaningCard& card() { return *g.named("MeaningCard").getComponent<LPMeaningCard>(); }
    std::string shown(const char* part) {
        return g.named("MeaningCard").findChild(part)->getComponent<Text>()->text();
    }
    // A tap on the middle of the tile at a word's i-th letter.
    void tapLetter(const std::u16string& word, std::size_t i) {
        for (const LPWordData& w : g.play().level().words)
            if (w.word == word)
                g.game().tap(g.crossword().CubeForCellWordCoordinate(w.coordinates[i])->view());
        g.game().run(0.3);
    }

    testing::GamePlayRig g;
    CountingAssets assets;
};

TEST_F(MeaningCard, ATapOnAFoundWordsTileShowsItsMeaningAndATapOnTheCardPutsItAway) {
    tapLetter(u"ANT", 0);  // not found yet: its tiles tell nothing
    EXPECT_FALSE(card().showing());
    EXPECT_TRUE(assets.asked.empty()) << "nothing is fetched before a first card";

    g.spell("ANT");
    g.game().run(1.0);
    tapLetter(u"ANT", 2);
    ASSERT_TRUE(card().showing());
    EXPECT_EQ(shown("Word"), "ANT");
    EXPECT_EQ(shown("Meaning").rfind("noun \u00B7 social insect", 0), 0u) << shown("Meaning");
    EXPECT_EQ(assets.asked, std::vector<std::string>{"meanings/meanings.tsv"});
    EXPECT_GT(effectiveOpacity(g.named("MeaningCard")), 0.9f);

    g.game().tap(g.named("MeaningCard"));
    g.game().run(0.3);
    EXPECT_FALSE(card().showing());
    EXPECT_EQ(effectiveOpacity(g.named("MeaningCard")), 0.0f);

    EXPECT_EQ(assets.asked.size(), 1u) << "the file is read once and kept for the run";
}

TEST_F(MeaningCard, EscapePutsTheCardAwayBeforeItOpensTheSettings) {
    g.spell("ANT");
    g.game().run(1.0);
    tapLetter(u"ANT", 0);
    ASSERT_TRUE(card().showing());
    const auto escape = [this] {
        g.rt().input().keyboard().keyDown({"Escape"});
        g.game().run(0.6);
    };
    auto& settings = *g.named("Settings").getComponent<LPPopup>();
    escape();
    EXPECT_FALSE(card().showing());
    EXPECT_FALSE(settings.enable()) << "the card was the thing on top";
    escape();
    EXPECT_TRUE(settings.enable()) << "with no card, Escape opens the settings as before";
}

TEST_F(MeaningCard, AWordWithoutAMeaningShowsNoneNorHidesTheWordItCrosses) {
    openLevel(2);  // EAT, TEA and ETA; the file has no line for ETA
    g.spell("ETA");
    g.game().run(0.8);
    for (std::size_t i = 0; i < 3; ++i) {
        tapLetter(u"ETA", i);
        EXPECT_FALSE(card().showing()) << "letter " << i;
    }
    g.spell("EAT");
    g.game().run(0.8);
    const LPWordData* eat = g.play().level().ContainsWord(u"EAT");
    const LPWordData* eta = g.play().level().ContainsWord(u"ETA");
    // Every EAT tile shows EAT's card, those it shares with ETA too.
    for (std::size_t i = 0; i < eat->coordinates.size(); ++i) {
        const bool shared = std::find(eta->coordinates.begin(), eta->coordinates.end(),
                                      eat->coordinates[i]) != eta->coordinates.end();
        tapLetter(u"EAT", i);
        ASSERT_TRUE(card().showing()) << "letter " << i;
        EXPECT_EQ(shown("Word"), "EAT");
        if (!shared) continue;
        // Where it crosses ETA, the next tap would turn to ETA, which has nothing to say.
        tapLetter(u"EAT", i);
        EXPECT_TRUE(card().showing());
        EXPECT_EQ(shown("Word"), "EAT");
    }
}

TEST_F(MeaningCard, NoFileYetShowsNoCardAndTheNextTapTriesAgain) {
    g.spell("ANT");
    g.game().run(1.0);
    assets.offline = true;
    tapLetter(u"ANT", 0);
    EXPECT_FALSE(card().showing());
    assets.offline = false;
    assets.hold = true;  // a slow answer: the card waits for it
    tapLetter(u"ANT", 0);
    EXPECT_FALSE(card().showing());
    ASSERT_TRUE(assets.held);
    assets.held();
    g.game().run(0.3);
    EXPECT_TRUE(card().showing());
    EXPECT_EQ(shown("Word"), "ANT");
    EXPECT_EQ(assets.asked.size(), 2u);
}

}  // namespace
}  // namespace lp
