#include "progress/game_manager.h"

#include "progress_fixture.h"

namespace lp {
namespace {

using testing::chaptersOf;

class GameManagerTest : public testing::ProgressTest {
  protected:
    // The way a scene builder makes it: fields set inside the creation batch.
    LPGameManager& makeManager(std::vector<LPChapterData> chapters) {
        runtime->beginBatch();
        View& v = runtime->createRoot("GameManager");
        auto& m = v.addComponent<LPGameManager>();
        m.chapters = std::move(chapters);
        runtime->endBatch();
        return m;
    }
};

TEST_F(GameManagerTest, NextWalksChaptersAndWrapsAround) {
    struct Case {
        std::vector<LPChapterData> chapters;
        LPSelectedLevel from, next;
        bool sameChapter;
    };
    const Case cases[] = {
        {chaptersOf({3, 2}), {0, 0}, {0, 1}, true},
        {chaptersOf({3, 2}), {0, 2}, {1, 0}, false},  // last of a chapter
        {chaptersOf({3, 2}), {1, 1}, {0, 0}, false},  // last of the game
        {chaptersOf({3}), {0, 2}, {0, 0}, true},      // a single chapter wraps within itself
        {chaptersOf({1, 1, 1}), {1, 0}, {2, 0}, false},
    };
    LPGameManager& m = makeManager({});
    for (const Case& c : cases) {
        m.chapters = c.chapters;
        m.selectedLevel = c.from;
        EXPECT_EQ(m.Next(), c.next) << c.from.chapter << "," << c.from.level;
        EXPECT_EQ(m.selectedLevel, c.from);  // Next() does not move
        EXPECT_EQ(m.SetNextLevel(), c.sameChapter) << c.from.chapter << "," << c.from.level;
        EXPECT_EQ(m.selectedLevel, c.next);
    }
}

TEST_F(GameManagerTest, CreationCountsLevelsSelectsTheFirstAndAsksFor60Fps) {
    runtime->setTargetFrameRate(30);
    LPGameManager& m = makeManager(chaptersOf({5, 10, 1}));
    EXPECT_EQ(LPGameManager::instance, &m);
    EXPECT_EQ(m.levelCount, 16);
    EXPECT_EQ(m.LevelCount(), 16);
    EXPECT_EQ(m.selectedLevel, LPSelectedLevel(0, 0));
    EXPECT_EQ(runtime->targetFrameRate(), 60);
    EXPECT_TRUE(m.view().persistent());
}

TEST_F(GameManagerTest, LevelDataAndThemeFollowTheSelection) {
    LPGameManager& m = makeManager(chaptersOf({2, 3}));
    m.selectedLevel = {1, 2};
    EXPECT_EQ(&m.LevelData(), &m.chapters[1].levels[2]);
    EXPECT_EQ(&m.LevelTheme(), &m.chapters[1].chapterTheme);
    // A selection that names nothing reads as empty records, not as a crash.
    m.selectedLevel = {5, 0};
    EXPECT_TRUE(m.LevelData().words.empty());
    m.chapters.clear();
    m.selectedLevel = {0, 0};
    EXPECT_EQ(m.Next(), LPSelectedLevel(0, 0));
    EXPECT_TRUE(m.LevelData().words.empty());
}

// A screen holds the selected level's records while it plays them: they are the content's own
// (no copy), and stay readable after the selection moves, the lists are replaced and the
// manager is gone, the daily level (read from the pool at run time) as much as a chapter's.
TEST_F(GameManagerTest, SharedRecordsAreTheContentsOwnAndOutliveTheSelection) {
    LPGameManager& m = makeManager(chaptersOf({2, 3}));
    m.selectedLevel = {1, 2};
    const std::shared_ptr<const LPLevelData> chapterLevel = m.SharedLevelData();
    const std::shared_ptr<const LPChapterTheme> chapterTheme = m.SharedLevelTheme();
    EXPECT_EQ(chapterLevel.get(), &m.chapters[1].levels[2]);
    EXPECT_EQ(chapterTheme.get(), &m.chapters[1].chapterTheme);

    LPLevelData daily = m.chapters[0].levels[0];
    daily.words = {{u"DAY", {{0, 0}, {1, 0}, {2, 0}}}};
    m.dailyPool = LevelPool(std::vector<LPLevelData>{daily});
    m.dailyDay = 20000;
    const std::shared_ptr<const LPLevelData> dailyLevel = m.SharedLevelData();
    EXPECT_EQ(dailyLevel.get(), &m.DailyLevel(20000));

    m.dailyDay.reset();
    m.dailyPool = LevelPool();
    m.chapters = chaptersOf({1});
    m.view().destroy();
    runtime->step(0.016f);
    ASSERT_EQ(LPGameManager::instance, nullptr);
    EXPECT_EQ(chapterLevel->spacing.x, 2.0f);  // the third level of the second chapter
    EXPECT_EQ(chapterTheme->backgroundColor, Color::hex(0x10203002u));
    ASSERT_EQ(dailyLevel->words.size(), 1u);
    EXPECT_EQ(dailyLevel->words.front().word, u"DAY");
}

TEST_F(GameManagerTest, SharedRecordsOfNoSelectionAreEmptyNotNull) {
    LPGameManager& m = makeManager({});
    ASSERT_NE(m.SharedLevelData(), nullptr);
    ASSERT_NE(m.SharedLevelTheme(), nullptr);
    EXPECT_TRUE(m.SharedLevelData()->words.empty());
    m.dailyPool = LevelPool(std::vector<LPLevelData>{});  // a pool that turned out empty
    m.dailyDay = 20000;
    EXPECT_TRUE(m.SharedLevelData()->words.empty());
}

TEST_F(GameManagerTest, ASceneReloadDropsTheDuplicateAndKeepsTheSelection) {
    runtime->registerScene("Menu", [](Runtime& rt) {
        View& v = rt.createRoot("GameManager");
        auto& m = v.addComponent<LPGameManager>();
        m.chapters = chaptersOf({4, 4});
    });
    runtime->loadScene("Menu");
    runtime->step(0.016f);
    LPGameManager* first = LPGameManager::instance;
    ASSERT_NE(first, nullptr);
    first->selectedLevel = {1, 3};

    runtime->loadScene("Menu");
    runtime->step(0.016f);
    runtime->step(0.016f);  // the duplicate's destroy lands at the end of a frame
    EXPECT_EQ(LPGameManager::instance, first);
    EXPECT_EQ(first->selectedLevel, LPSelectedLevel(1, 3));
    int managers = 0;
    for (const auto& root : runtime->roots())
        managers += static_cast<int>(root->getComponentsInChildren<LPGameManager>().size());
    EXPECT_EQ(managers, 1);
}

TEST_F(GameManagerTest, InstanceIsClearedWhenTheManagerGoes) {
    LPGameManager& m = makeManager(chaptersOf({1}));
    m.view().destroy();
    runtime->step(0.016f);
    EXPECT_EQ(LPGameManager::instance, nullptr);
}

}  // namespace
}  // namespace lp
