// One process plays the shipped game's first hundred levels in a row, as a player would: the
// menu's Play, the level's button, every word swiped across the wheel, Next. The words come
// from the level data, the swipes go through the pointer input. After each level the saved
// record must add up, and memory must stay flat from level 10 to level 100. The second
// record keeps each level in progress while it is played and forgets it once completed.

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.h"
#include "crossword/crossword.h"
#include "gameplay/gameplay.h"
#include "platform/headless.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "progress/progress_record.h"
#include "scenes/game_content.h"
#include "scenes/gameplay_scene.h"
#include "scenes/menu_scene.h"
#include "screens/level_completed.h"
#include "screens/level_select.h"
#include "wheel/letter_board.h"
#include "wheel/letter_circle.h"

namespace lp {
namespace {

constexpr int kLevels = 100;

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The small blocks the allocator has handed out and not had back, in KiB: what a leak of
// many small things grows. The resident size also moves with how much freed memory the
// allocator keeps, which the way start-up frees its working memory decides, and with the
// large blocks a screen holds at that moment.
long liveHeapKiB() {
#if defined(__GLIBC__)
    return static_cast<long>(mallinfo2().uordblks / 1024);
#else
    return residentKiB();
#endif
}

// Coin tiles of a level: one coin each when its word opens it.
int coinTiles(const LPLevelData& level) {
    int n = 0;
    for (const auto& square : level.board.squares())
        n += square && square->feature == LPCubeFeature::Coin ? 1 : 0;
    return n;
}

bool noDuplicates(const LPSelectedLevelList& list) {
    std::set<std::pair<int, int>> seen;
    for (LPSelectedLevel l : list.items)
        if (!seen.insert({l.chapter, l.level}).second) return false;
    return true;
}

// The record's lists as the file's list type keeps them: the backing array holds the
// entries and grows 4, 8, 16, ...; one modification per entry added.
void expectListSane(const LPSelectedLevelList& list, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(noDuplicates(list));
    const auto count = static_cast<std::int32_t>(list.Count());
    EXPECT_GE(list.capacity, count);
    EXPECT_TRUE(list.capacity == 0 || list.capacity >= 4);
    EXPECT_EQ(list.capacity & (list.capacity - 1), 0) << list.capacity;
    EXPECT_EQ(list.version, count);
}

class Player {
  public:
    explicit Player(std::shared_ptr<const GameContent> content) : content_(std::move(content)) {
        game_.ads().autoAnswerAll();
        RegisterGameScenes(game_.runtime(), content_);
        RegisterMenuScene(game_.runtime(), content_);
        game_.runtime().loadScene(kMenuSceneName);
        game_.frame();
    }
    HeadlessRuntime& game() { return game_; }
    Runtime& rt() { return game_.runtime(); }

    // Runs frames until `done` holds, at most `seconds` of virtual time.
    template <class F>
    bool runUntil(F done, double seconds) {
        const double end = game_.time() + seconds;
        while (!done()) {
            if (game_.time() >= end) return false;
            game_.frame();
        }
        return true;
    }

    // From the menu into the level the game has chosen, through Play and the level button.
    void enterFromMenu() {
        ASSERT_TRUE(runUntil([&] { return rt().sceneName() == kMenuSceneName; }, 3.0));
        game_.run(2.0);  // the intro
        View* play = rt().find("Play");
        ASSERT_TRUE(play);
        game_.tap(*play);
        game_.run(1.5);
        auto* select = rt().find("LevelSelect")->getComponent<LPLevelSelect>();
        const LPSelectedLevel want = LPGameManager::instance->selectedLevel;
        // Only the rows near the viewport have buttons: bring the level's row into sight.
        select->ScrollToLevel(want);
        LPLevelButton* button = select->button(want);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->unlocked());
        button->OnLevel();
        ASSERT_TRUE(runUntil([&] { return rt().sceneName() == "GamePlay"; }, 2.0));
    }

    LPGamePlay& gameplay() { return *rt().find("GamePlay")->getComponent<LPGamePlay>(); }

    // progress.json as a fresh start would read it; it must be there and whole.
    ProgressRecord progressOnDisk() {
        const FileRead file = game_.files().read(LPGameSettings::kProgressFileName);
        EXPECT_TRUE(file.ok) << file.error;
        ProgressReadResult r = DecodeProgressRecord(file.bytes);
        EXPECT_TRUE(r.record) << r.error;
        EXPECT_TRUE(r.notes.empty());
        progressBytes = file.bytes.size();
        return r.record.value_or(ProgressRecord{});
    }
    std::size_t progressBytes = 0;

    // Swipes every word of the level, read from the level data.
    void solve() {
        LPGamePlay& g = gameplay();
        ASSERT_TRUE(runUntil([&] { return g.enable(); }, 3.0));
        const LPLevelData& level = LPGameManager::instance->LevelData();
        for (const LPWordData& w : level.words) {
            std::vector<LPLetterCircle*> used;
            std::vector<Vec2> path;
            for (char16_t c : w.word) {
                const std::string letter = Utf8(std::u16string(1, c));
                LPLetterCircle* pick = nullptr;
                for (LPLetterCircle* l : g.letterBoard->letters()) {
                    if (l->letter() != letter) continue;
                    if (std::find(used.begin(), used.end(), l) != used.end()) continue;
                    pick = l;
                    break;
                }
                ASSERT_TRUE(pick) << "no button for a letter of " << Utf8(w.word);
                used.push_back(pick);
                path.push_back(game_.canvasCenter(pick->view()));
            }
            game_.drag(path, 3);
            // Each word found is in progress.json at once, the level's until it ends.
            const LPSelectedLevel at = LPGameManager::instance->selectedLevel;
            const ProgressRecord saved = progressOnDisk();
            const LevelInProgress* state = saved.level(at);
            if (&w != &level.words.back()) {
                ASSERT_TRUE(state) << "no progress saved for " << Utf8(w.word);
                EXPECT_EQ(state->foundWords.back(), Utf8(w.word));
            } else {
                EXPECT_FALSE(state) << "a completed level stays in progress";
            }
        }
    }

    void next() {
        auto* overlay = rt().find("LevelCompleted")->getComponent<LPLevelCompleted>();
        ASSERT_TRUE(runUntil([&] { return overlay->enable(); }, 6.0));
        game_.ads().closeAd();  // a full-screen ad on every n-th completion
        game_.run(1.4);
        game_.tap(*rt().find("Next"));
    }

  private:
    std::shared_ptr<const GameContent> content_;
    HeadlessRuntime game_;
};

TEST(Soak, AHundredLevelsInOneProcess) {
    std::string error;
    auto content = LoadGameContent(LP_SOURCE_DIR "/assets", error);
    ASSERT_TRUE(content) << error;
    Player p(content);
    const int startCoins = LPGameSettings::instance->coins();
    int coinsWon = 0;
    long rss10 = 0, rss100 = 0, heap10 = 0, heap100 = 0;
    std::vector<LPSelectedLevel> played;

    p.enterFromMenu();
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const LPSelectedLevel at = LPGameManager::instance->selectedLevel;
        played.push_back(at);
        coinsWon += coinTiles(LPGameManager::instance->LevelData());
        // A chapter's last level, finished the first time, pays the chapter's reward too.
        if (at.level + 1 ==
            static_cast<int>(content->chapters[static_cast<std::size_t>(at.chapter)].levels.size()))
            coinsWon += content->config.chapterReward;
        p.solve();
        if (::testing::Test::HasFatalFailure()) return;
        p.next();
        if (::testing::Test::HasFatalFailure()) return;

        LPGameSettings& s = *LPGameSettings::instance;
        const GameData& d = s.data;
        EXPECT_GE(d.coins, 0);
        EXPECT_EQ(d.coins, startCoins + coinsWon);
        EXPECT_EQ(d.playcount, n);
        EXPECT_EQ(static_cast<int>(d.completedLevels.Count()), n);
        for (LPSelectedLevel l : played) EXPECT_TRUE(d.completedLevels.Contains(l));
        for (LPSelectedLevel l : d.completedLevels.items)
            EXPECT_TRUE(d.unlockedLevels.Contains(l)) << l.chapter << "-" << l.level;
        expectListSane(d.completedLevels, "completed");
        expectListSane(d.unlockedLevels, "unlocked");
        // The file says the same.
        FileRead file = p.game().files().read(LPGameSettings::kFileName);
        ASSERT_TRUE(file.ok) << file.error;
        DecodeResult decoded = DecodeGameData(file.bytes);
        ASSERT_TRUE(decoded.data) << decoded.error;
        EXPECT_EQ(*decoded.data, d);
        // Nothing of a completed level is kept: the second record does not grow with play.
        const ProgressRecord progress = p.progressOnDisk();
        EXPECT_EQ(progress, s.progressRecord());
        EXPECT_TRUE(progress.levels.empty());
        EXPECT_LT(p.progressBytes, 256u);
        if (::testing::Test::HasFailure()) return;

        // On to the next level: the same chapter reloads the gameplay, a new one the menu.
        const bool chapterEnds =
            at.level + 1 >=
            static_cast<int>(content->chapters[static_cast<std::size_t>(at.chapter)].levels.size());
        // A chapter's last level first shows its celebration.
        ASSERT_TRUE(
            p.runUntil([&] { return !(LPGameManager::instance->selectedLevel == at); }, 10.0));
        if (n == 10) rss10 = residentKiB(), heap10 = liveHeapKiB();
        if (n == kLevels) rss100 = residentKiB(), heap100 = liveHeapKiB();
        if (n == kLevels) break;
        if (chapterEnds) {
            p.enterFromMenu();
        } else {
            ASSERT_TRUE(p.runUntil([&] { return p.rt().find("GamePlay") != nullptr; }, 2.0));
            p.game().frame();
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    std::printf(
        "soak: %d levels, %d coins won, resident memory %ld KiB at level 10, %ld KiB at "
        "level %d; heap in use %ld KiB, then %ld KiB\n",
        kLevels, coinsWon, rss10, rss100, kLevels, heap10, heap100);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed memory back on purpose; its leak check stands in here.
    GTEST_SKIP() << "memory is not flat under the address sanitizer by design";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "memory is not flat under the address sanitizer by design";
#endif
#endif
    // Caches move with what the screen shows by a couple of hundred KiB: the allowance is 5 %
    // or what 5 % was while the level records filled half the heap, whichever is more.
    EXPECT_LE(heap100, heap10 + std::max(heap10 / 20, 200L)) << "the heap in use grew";
    EXPECT_LE(rss100, rss10 + rss10 / 10) << "resident memory grew more than 10 %";
}

}  // namespace
}  // namespace lp
