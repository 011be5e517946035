// Every text and icon drawn on a themed colour, read from the real scenes of every shipped
// chapter, against the colour actually behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "crossword/cube.h"
#include "gameplay/gameplay_rig.h"
#include "platform/contrast.h"
#include "platform/ui.h"
#include "screens/bonus_jar.h"
#include "screens/level_select.h"
#include "screens/level_title.h"
#include "screens/menu_fixture.h"
#include "wheel/letter_circle.h"

namespace lp {
namespace {

using testing::GamePlayRig;

std::shared_ptr<GameContent> Shipped() {
    std::string error;
    auto loaded = LoadGameContent(LP_SOURCE_DIR "/assets", error);
    EXPECT_TRUE(loaded) << error;
    return loaded ? std::make_shared<GameContent>(*loaded) : testing::SampleContent();
}

void ExpectReadable(const std::string& what, Color ink, Color back, float minimum = 4.5f) {
    EXPECT_GE(ContrastRatio(ink, back), minimum)
        << what << ": " << ink.toHex() << " on " << back.toHex();
}

Color ImageColor(const View& v) {
    const auto* image = v.getComponent<Image>();
    EXPECT_NE(image, nullptr) << v.name();
    return image ? image->color() : Color{};
}

Color TextColor(const View& v) {
    const auto* text = v.getComponent<Text>();
    EXPECT_NE(text, nullptr) << v.name();
    return text ? text->color() : Color{};
}

// Rectangle of a view on the canvas (top-left origin), from its centre and size.
Rect CanvasRect(HeadlessRuntime& game, const View& v) {
    const Vec2 c = game.canvasCenter(v);
    return {c.x - v.size().x * 0.5f, c.y - v.size().y * 0.5f, v.size().x, v.size().y};
}

// The same with the view's scale on the canvas (a shrunk praise word takes less room).
Rect ScaledCanvasRect(HeadlessRuntime& game, const View& v) {
    const Vec2 c = game.canvasCenter(v);
    Vec3 scale{1.0f};
    for (const View* p = &v; p && p->parent(); p = p->parent()) scale *= p->localScale();
    const Vec2 size{v.size().x * scale.x, v.size().y * scale.y};
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

// Each chapter's board with the most rows: the thinnest band left for the praise word.
std::vector<LPSelectedLevel> TallestBoards(const GameContent& content) {
    std::vector<LPSelectedLevel> out;
    for (std::size_t c = 0; c < content.chapters.size(); ++c) {
        LPSelectedLevel tallest{static_cast<std::int32_t>(c), 0};
        int rows = 0;
        for (std::size_t l = 0; l < content.chapters[c].levels.size(); ++l)
            if (content.chapters[c].levels[l].gridSize.row > rows) {
                rows = content.chapters[c].levels[l].gridSize.row;
                tallest.level = static_cast<std::int32_t>(l);
            }
        out.push_back(tallest);
    }
    return out;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(ThemeContrast, EveryGameplayTextAndIconIsReadableInEveryShippedChapter) {
    const auto content = Shipped();
    ASSERT_EQ(content->chapters.size(), 40u);
    for (std::size_t c = 0; c < content->chapters.size(); ++c) {
        const LPChapterData& chapter = content->chapters[c];
        SCOPED_TRACE(std::to_string(c + 1) + " " + chapter.chapterName);
        GamePlayRig g(content);
        g.start->pending = true;
        g.start->level = LPSelectedLevel{static_cast<std::int32_t>(c), 0};
        g.open();
        g.game().run(1.5);  // the entrance has tinted everything

        const Color background = ImageColor(*g.named("GamePlayCanvas").findChild("background"));
        EXPECT_EQ(background, chapter.chapterTheme.backgroundColor);

        // Tiles: the hinted letter and the letter a found word drops in.
        LPCube* cube = nullptr;
        g.crossword().EnumurateGrid([&](LPCell cell, bool& stop) {
            cube = g.crossword().CubeForCell(cell);
            stop = cube != nullptr;
        });
        ASSERT_NE(cube, nullptr);
        const Color tile = ImageColor(cube->view());
        ExpectReadable("hinted tile letter", cube->cubeText->color(), tile);
        View& dropped = g.rt().instantiate(*cube->letterTemplate, &cube->view());
        ExpectReadable("found tile letter", TextColor(dropped), tile);

        // Wheel letters, plain and chosen; the chosen ring on the wheel's board.
        LPLetterCircle& circle = *g.board().letters().front();
        const View& letter = circle.view();
        const Color disc = ImageColor(*letter.findChild("background"));
        const Color text = TextColor(*letter.findChild("Text"));
        const View& on = *letter.findChild("On");
        ExpectReadable("wheel letter", text, disc);
        circle.setActive(true);
        ExpectReadable("chosen wheel letter", TextColor(*letter.findChild("Text")), ImageColor(on));
        // Chosen and plain tell apart at a glance, as marks do.
        ExpectReadable("chosen disc against the plain one", ImageColor(on), disc, 3.0f);
        circle.setActive(false);
        EXPECT_EQ(TextColor(*letter.findChild("Text")), text);
        const Color board = Over(ImageColor(g.named("BoardImage")), background);
        ExpectReadable("chosen letter's ring", ImageColor(*on.findChild("Ring")), board, 3.0f);

        // Icons and labels on the button colour.
        for (const char* name : {"Shuffle", "Hint", "SettingsButton"}) {
            const View& button = g.named(name);
            ExpectReadable(std::string(name) + " icon", ImageColor(*button.findChild("Image")),
                           ImageColor(button));
        }
        ExpectReadable("hint price", TextColor(*g.named("Hint").findChild("Price")),
                       ImageColor(g.named("Hint")));
        ExpectReadable("coin counter", TextColor(g.named("Coins Label")),
                       ImageColor(g.named("Coins Label")));
        // The bonus jar: icon and count on its disc, the filling ring and the "Already found"
        // cue on the background (the ring is a graphic: 3:1).
        const View& jar = g.named("BonusJar");
        ExpectReadable("bonus jar icon", ImageColor(*jar.findChild("Image")), ImageColor(jar));
        ExpectReadable("bonus jar count", TextColor(*jar.findChild("Count")), ImageColor(jar));
        ExpectReadable("bonus jar ring", ImageColor(*jar.findChild("Fill")), background, 3.0f);
        ExpectReadable("bonus jar cue", TextColor(*jar.findChild("Cue")), background);
        ExpectReadable("word flying to the jar", jar.getComponent<LPBonusJar>()->wordColor,
                       background);
        const View& overlay = g.named("LevelCompleted");
        ExpectReadable("level-complete banner", TextColor(*overlay.findPath("Title/Text")),
                       ImageColor(*overlay.findChild("Title")));
        ExpectReadable("next icon", ImageColor(*overlay.findPath("Next/Image")),
                       ImageColor(*overlay.findChild("Next")));

        // Words on the background, the praise word on its plate.
        ExpectReadable("spelled word", g.play().word->color(), background);
        const View& praise = g.named("Compliment");
        ASSERT_EQ(ImageColor(praise).a, 1.0f);  // opaque: nothing under it shows through
        ExpectReadable("praise word", g.crossword().compliment->color(), ImageColor(praise));
        for (const char* part : {"Chapter", "Level"})
            ExpectReadable(std::string("place: ") + part,
                           TextColor(*g.named("LevelTitle").findChild(part)), background);
    }
}

// CIE76 distance of two colours, for telling themes apart as the eye does.
float LabDistance(Color a, Color b) {
    auto lab = [](Color c) {
        auto lin = [](float v) {
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        const float r = lin(c.r), g = lin(c.g), bl = lin(c.b);
        const float x = (0.4124f * r + 0.3576f * g + 0.1805f * bl) / 0.95047f;
        const float y = 0.2126f * r + 0.7152f * g + 0.0722f * bl;
        const float z = (0.0193f * r + 0.1192f * g + 0.9505f * bl) / 1.08883f;
        auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
        return Vec3{116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
    };
    return glm::length(lab(a) - lab(b));
}

// Every chapter looks like itself: neighbours and any two of the same ten differ clearly in
// at least one of the colours that fill the screen.
TEST(ThemeContrast, NoTwoNearbyChaptersLookAlike) {
    const auto content = Shipped();
    auto distance = [](const LPChapterTheme& a, const LPChapterTheme& b) {
        return std::max({LabDistance(a.backgroundColor, b.backgroundColor),
                         LabDistance(a.buttonColor, b.buttonColor),
                         LabDistance(a.style.tile, b.style.tile),
                         LabDistance(a.style.wheelLetter, b.style.wheelLetter)});
    };
    const auto& chapters = content->chapters;
    for (std::size_t a = 0; a < chapters.size(); ++a)
        for (std::size_t b = a + 1; b < chapters.size(); ++b) {
            if (b != a + 1 && a / 10 != b / 10) continue;
            EXPECT_GE(distance(chapters[a].chapterTheme, chapters[b].chapterTheme), 25.0f)
                << chapters[a].chapterName << " and " << chapters[b].chapterName;
        }
}

TEST(ThemeContrast, LevelNumbersAndLocksAreReadableOnEveryChaptersButtons) {
    testing::MenuFixture f(Shipped());
    auto& select = f.get<LPLevelSelect>("Menu/LevelSelect");
    ASSERT_EQ(select.chapterCount(), 40);
    for (int c = 0; c < select.chapterCount(); ++c) {
        SCOPED_TRACE(c + 1);
        select.ScrollToChapter(c);
        ASSERT_NE(select.button({c, 0}), nullptr);
        const View& button = select.button({c, 0})->view();
        const Color tile = ImageColor(button);
        ExpectReadable("level number", TextColor(*button.child(0)), tile);
        ExpectReadable("lock", button.getComponent<LPLevelButton>()->lockedImage->color(), tile);
    }
}

// The menu's buttons and the popups' do not follow the chapter theme: their labels and icons
// must read on the fixed button colours. Large bold labels and icons need 3:1 at least; the
// labels here are held to the text floor.
TEST(ThemeContrast, MenuAndPopupButtonLabelsAndIconsReadOnTheirButtons) {
    testing::MenuFixture f(Shipped());
    struct Case {
        const char* button;
        const char* mark;
        float minimum;
    };
    const Case cases[] = {
        {"Menu/Play", "Icon", 3.0f},
        {"Menu/FreeCoins", "Text", 4.5f},
        {"Menu/Gear", "Icon", 3.0f},
        {"Menu/LevelSelect/Back", "Icon", 3.0f},
        {"Popups/Store/Board/FreeCoins", "Text", 4.5f},
        {"Popups/Store/Board/Close", "Icon", 3.0f},
        {"Popups/DailyReward/Board/Close", "Icon", 3.0f},
        {"Popups/Settings/Board/Support", "Text", 4.5f},
        {"Popups/Settings/Board/Close", "Icon", 3.0f},
    };
    const Color background = ImageColor(f.at("Background/background"));
    for (const Case& c : cases) {
        const View& button = f.at(c.button);
        const View& mark = *button.findChild(c.mark);
        const Color ink = mark.getComponent<Text>() ? TextColor(mark) : ImageColor(mark);
        ExpectReadable(std::string(c.button) + " " + c.mark, ink,
                       Over(ImageColor(button), background), c.minimum);
    }

    // The gameplay's settings popup adds the way back to the menu.
    GamePlayRig g(Shipped());
    g.open();
    const View& menu = *g.named("GamePlayPopups").findPath("Settings/Board/Menu");
    ExpectReadable("gameplay settings: Main menu", TextColor(*menu.findChild("Text")),
                   ImageColor(menu));
    // The bonus jar's popup.
    const View& jarBoard = *g.named("GamePlayPopups").findPath("BonusWords/Board");
    for (const char* part : {"Heading", "Progress", "Words"})
        ExpectReadable(std::string("bonus words popup: ") + part,
                       TextColor(*jarBoard.findChild(part)), ImageColor(jarBoard));
    const View& close = *jarBoard.findChild("Close");
    ExpectReadable("bonus words popup: close", ImageColor(*close.findChild("Icon")),
                   ImageColor(close), 3.0f);
}

TEST(GamePlayPlace, ThePraiseWordIsDrawnAboveTheTilesOnItsPlate) {
    GamePlayRig g;
    g.open();
    g.game().run(1.5);
    g.solve();
    g.game().run(1.0);  // the praise word is up
    const View* praise = &g.named("Compliment");
    int praiseAt = -1, lastTile = -1, i = 0;
    visitDrawOrder(g.rt(), [&](const DrawVisit& d) {
        const View* parent = d.view->parent();
        if (d.view == praise) praiseAt = i;
        if (d.view->getComponent<LPCube>() || (parent && parent->getComponent<LPCube>()))
            lastTile = i;
        ++i;
    });
    ASSERT_GE(lastTile, 0);
    EXPECT_GT(praiseAt, lastTile);
    EXPECT_GT(praise->localScale().x, 0.5f);
    // The plate comes before the word among the view's components, so it draws beneath it.
    const auto& parts = praise->components();
    const auto plate = std::find_if(parts.begin(), parts.end(),
                                    [](const auto& p) { return dynamic_cast<Image*>(p.get()); });
    const auto word = std::find_if(parts.begin(), parts.end(),
                                   [](const auto& p) { return dynamic_cast<Text*>(p.get()); });
    ASSERT_NE(plate, parts.end());
    ASSERT_NE(word, parts.end());
    EXPECT_LT(plate, word);
}

// The praise word pops where no tile is: in the free band above or below the grid, on every
// chapter's tallest board and on the first level's small one, readable still.
TEST(GamePlayPlace, ThePraiseWordCoversNoTileOnEveryChaptersBoards) {
    const auto content = Shipped();
    std::vector<LPSelectedLevel> levels = TallestBoards(*content);
    levels.push_back({0, 0});
    for (LPSelectedLevel level : levels) {
        SCOPED_TRACE(std::to_string(level.chapter + 1) + "-" + std::to_string(level.level + 1));
        GamePlayRig g(content);
        g.start->pending = true;
        g.start->level = level;
        g.open();
        g.game().run(1.1);
        g.solve();
        const View& praise = g.named("Compliment");
        // At its largest, half-way through its pop.
        for (int i = 0; i < 240 && praise.localScale().x < 0.999f; ++i) g.game().frame();
        ASSERT_GT(praise.localScale().x, 0.999f);
        const Rect plate = ScaledCanvasRect(g.game(), praise);
        EXPECT_GE(plate.height, 0.4f * praise.size().y) << "shrunk past reading";
        EXPECT_GE(plate.y, 0.0f);
        EXPECT_LE(plate.y + plate.height, kCanvasHeight);
        int covered = 0;
        g.crossword().EnumurateGrid([&](LPCell cell, bool&) {
            if (const LPCube* cube = g.crossword().CubeForCell(cell))
                covered += Overlap(plate, CanvasRect(g.game(), cube->view())) ? 1 : 0;
        });
        EXPECT_EQ(covered, 0);
        for (const char* name : {"Coins Label", "SettingsButton"})
            EXPECT_FALSE(Overlap(plate, CanvasRect(g.game(), g.named(name)))) << name;
    }
}

// Small boards keep sane tiles; big ones use the width and the height between the top row
// and the spelled word, with square cells.
TEST(GamePlayPlace, BoardsFillTheFreeAreaUpToASaneTileSize) {
    const auto content = Shipped();
    struct Case {
        LPSelectedLevel level;
        float minTile, maxTile;  // canvas units
    };
    const Case cases[] = {
        {{0, 0}, 120.0f, 180.0f},   // 4 x 3: capped, no longer as wide as the screen
        {{39, 24}, 76.0f, 100.0f},  // 8 x 9: was 72 (36 px in a 540 px window)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level.chapter + 1) + "-" + std::to_string(c.level.level + 1));
        GamePlayRig g(content);
        g.start->pending = true;
        g.start->level = c.level;
        g.open();
        g.game().run(1.5);
        const LPCell grid = g.play().level().gridSize;
        const View& board = g.named("Crossword");
        EXPECT_NEAR(board.size().x / static_cast<float>(grid.column),
                    board.size().y / static_cast<float>(grid.row), 1e-3f);
        const Rect area = CanvasRect(g.game(), board);
        EXPECT_GE(area.x, 0.0f);
        EXPECT_LE(area.x + area.width, kCanvasWidth);
        for (const char* name : {"Coins Label", "SettingsButton", "LevelTitle", "Word"})
            EXPECT_FALSE(Overlap(area, CanvasRect(g.game(), g.named(name)))) << name;
        LPCube* cube = nullptr;
        g.crossword().EnumurateGrid([&](LPCell cell, bool& stop) {
            cube = g.crossword().CubeForCell(cell);
            stop = cube != nullptr;
        });
        ASSERT_NE(cube, nullptr);
        EXPECT_GE(cube->view().size().x, c.minTile);
        EXPECT_LE(cube->view().size().x, c.maxTile);
    }
}

TEST(GamePlayPlace, ChapterAndLevelShowClearOfTheGridTheCoinsAndTheGear) {
    const auto content = Shipped();
    // The tallest board reaches the top of the crossword's space.
    LPSelectedLevel tallest{0, 0};
    int rows = 0;
    for (std::size_t c = 0; c < content->chapters.size(); ++c)
        for (std::size_t l = 0; l < content->chapters[c].levels.size(); ++l)
            if (content->chapters[c].levels[l].gridSize.row > rows) {
                rows = content->chapters[c].levels[l].gridSize.row;
                tallest = {static_cast<std::int32_t>(c), static_cast<std::int32_t>(l)};
            }
    for (LPSelectedLevel level : {LPSelectedLevel{0, 0}, LPSelectedLevel{4, 0}, tallest}) {
        SCOPED_TRACE(std::to_string(level.chapter + 1) + "-" + std::to_string(level.level + 1));
        GamePlayRig g(content);
        g.start->pending = true;
        g.start->level = level;
        g.open();
        g.game().run(1.5);
        const View& title = g.named("LevelTitle");
        EXPECT_EQ(title.findChild("Chapter")->getComponent<Text>()->text(),
                  content->chapters[static_cast<std::size_t>(level.chapter)].chapterName);
        EXPECT_EQ(title.findChild("Level")->getComponent<Text>()->text(),
                  "Level " + std::to_string(level.level + 1));
        for (const char* part : {"Chapter", "Level"}) {
            const Rect r = CanvasRect(g.game(), *title.findChild(part));
            EXPECT_FALSE(Overlap(r, CanvasRect(g.game(), g.crossword().view()))) << part;
            EXPECT_FALSE(Overlap(r, CanvasRect(g.game(), g.named("Coins Label")))) << part;
            EXPECT_FALSE(Overlap(r, CanvasRect(g.game(), g.named("SettingsButton")))) << part;
        }
    }
}

}  // namespace
}  // namespace lp
