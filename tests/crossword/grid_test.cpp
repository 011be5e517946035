// The board's layout and lookups: where tiles go, which cells get one, the two row
// conventions, the grid walk and the centring of the tile cluster.
#include <gtest/gtest.h>

#include "crossword/crossword_fixture.h"

namespace lp::testing {
namespace {

using GridTest = CrosswordTest;

void expectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

TEST_F(GridTest, TilesSitOnTheCellPitchMinusTheSpacing) {
    struct Case {
        Vec2 rect;
        Vec3 origin, corner;  // centres of grid cells (0, 0) and (5, 3)
        Vec2 tile;
    };
    // A 6 x 4 grid with letters in two opposite corners, so centring leaves it in place.
    for (const Case& c : {
             Case{{600, 400}, {-250, -150, 0}, {250, 150, 0}, {90, 90}},
             // Not proportional to the grid: the pitch is worked out per axis.
             Case{{600, 300}, {-250, -112.5f, 0}, {250, 112.5f, 0}, {90, 65}},
         }) {
        SCOPED_TRACE(c.rect.y);
        View& v = canvas.createChild("Board");
        v.setSize(c.rect);
        auto& grid = v.addComponent<LPCrossword>();
        grid.LoadLevel(MakeLevel({6, 4}, {".....B", "......", "......", "A....."},
                                 {{"A", {{0, 3}}}, {"B", {{5, 0}}}}),
                       theme);
        LPCube* origin = grid.CubeForCell({0, 0});
        LPCube* corner = grid.CubeForCell({5, 3});
        ASSERT_TRUE(origin && corner);
        expectNear(origin->view().localPosition(), c.origin);
        expectNear(corner->view().localPosition(), c.corner);
        expectNear(grid.PositionForCell({0, 0}), c.origin);
        EXPECT_EQ(origin->view().size(), c.tile);
        EXPECT_EQ(origin->cell, LPCell(0, 0));
        EXPECT_EQ(corner->cell, LPCell(5, 3));
        expectNear(v.localPosition(), {0, 0, 0});
    }
}

TEST_F(GridTest, OnlyLetterCellsGetTilesInWalkOrder) {
    // Word coordinates count rows from the top: the "T" of row 0 is grid row 3.
    load(MakeLevel({3, 4}, {"CAT", "..O", "..P", "..S"},
                   {{"CAT", Across({0, 0}, 3)}, {"TOPS", Down({2, 0}, 4)}}));
    EXPECT_EQ(&tile({2, 0}), board.CubeForCell({2, 3}));
    EXPECT_EQ(tile({2, 0}).cell, LPCell(2, 3));
    EXPECT_EQ(board.CubeForCell({0, 0}), nullptr);  // a blank cell
    EXPECT_EQ(board.CubeForCell({1, 2}), nullptr);

    // Tiles become children column by column from the left, each column from the top down.
    std::vector<LPCell> order;
    for (const auto& ch : boardView.children())
        if (auto* c = ch->getComponent<LPCube>()) order.push_back(c->cell);
    const std::vector<LPCell> want{{0, 3}, {1, 3}, {2, 3}, {2, 2}, {2, 1}, {2, 0}};
    EXPECT_EQ(order, want);
    // Hidden tiles show nothing yet.
    for (LPCell c : want) EXPECT_EQ(shown(*board.CubeForCell(c)), "");
}

TEST_F(GridTest, LookupsOutsideTheGridFindNothingAndChangeNothing) {
    load(MakeLevel({3, 2}, {"ABC", "D.."}, {{"ABC", Across({0, 0}, 3)}}));
    LPCube* a = board.CubeForCell({0, 1});
    ASSERT_NE(a, nullptr);
    for (LPCell c : {LPCell{-1, 0}, LPCell{0, -1}, LPCell{3, 0}, LPCell{0, 2}, LPCell{3, 2}}) {
        SCOPED_TRACE(c.ToString());
        EXPECT_FALSE(board.InBound(c));
        EXPECT_EQ(board.CubeForCell(c), nullptr);
        EXPECT_FALSE(board.SetCubeForCell(a, c));
    }
    EXPECT_EQ(a->cell, LPCell(0, 1));

    // Inside: the slot takes the tile, which learns its new cell; none clears the slot.
    EXPECT_TRUE(board.SetCubeForCell(a, {2, 0}));
    EXPECT_EQ(board.CubeForCell({2, 0}), a);
    EXPECT_EQ(a->cell, LPCell(2, 0));
    EXPECT_TRUE(board.SetCubeForCell(nullptr, {0, 1}));
    EXPECT_EQ(board.CubeForCell({0, 1}), nullptr);
}

TEST_F(GridTest, WalkGoesDownEachColumnAndHonoursTheStopFlag) {
    std::vector<LPCell> seen;
    LPCrossword::EnumurateGrid({2, 3}, [&](LPCell c, bool&) { seen.push_back(c); });
    EXPECT_EQ(seen, (std::vector<LPCell>{{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}}));

    seen.clear();
    LPCrossword::EnumurateGrid({2, 3}, [&](LPCell c, bool& stop) {
        seen.push_back(c);
        if (c == LPCell(0, 1)) stop = true;
    });
    EXPECT_EQ(seen, (std::vector<LPCell>{{0, 2}, {0, 1}}));

    // The board's own walk covers its grid size.
    load(MakeLevel({3, 2}, {"ABC", "..."}, {{"ABC", Across({0, 0}, 3)}}));
    int cells = 0;
    board.EnumurateGrid([&](LPCell, bool&) { ++cells; });
    EXPECT_EQ(cells, 6);
}

TEST_F(GridTest, CentringPutsTheClusterWhereTheBoardWas) {
    const Vec3 before = boardView.worldPosition();
    // Letters only in the two left columns of six.
    load(MakeLevel({6, 4}, {"AB....", "C.....", "D.....", "E....."},
                   {{"AB", Across({0, 0}, 2)}, {"ACDE", Down({0, 0}, 4)}}));
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const auto& ch : boardView.children()) {
        const Vec3 p = ch->worldPosition();
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    const Vec2 centre = (lo + hi) * 0.5f;
    EXPECT_NEAR(centre.x, before.x, 1e-4f);
    EXPECT_NEAR(centre.y, before.y, 1e-4f);
    EXPECT_GT(boardView.localPosition().x, 150.0f);  // moved right, in canvas units
    EXPECT_NEAR(boardView.localPosition().y, 300.0f, 1e-3f);
}

TEST_F(GridTest, ABoardWithoutLettersStaysWhereItIs) {
    const Vec3 before = boardView.localPosition();
    load(MakeLevel({2, 2}, {"..", ".."}, {}));
    EXPECT_EQ(boardView.childCount(), 0u);
    expectNear(boardView.localPosition(), before);
}

TEST_F(GridTest, ABoardLoadedAgainKeepsOnlyTheNewLevelsTiles) {
    load(MakeLevel({3, 1}, {"CAT"}, {{"CAT", Across({0, 0}, 3)}}));
    load(MakeLevel({2, 1}, {"OX"}, {{"OX", Across({0, 0}, 2)}}));
    run(0.1);  // destroyed views go at the end of a frame
    std::vector<LPCell> cells;
    for (const auto& ch : boardView.children())
        if (auto* c = ch->getComponent<LPCube>()) cells.push_back(c->cell);
    EXPECT_EQ(cells, (std::vector<LPCell>{{0, 0}, {1, 0}}));
    EXPECT_EQ(&tile({1, 0}), board.CubeForCell({1, 0}));
}

TEST_F(GridTest, TileTemplateLooksHiddenUntilRevealed) {
    const LPChapterStyle& style = f.content().chapters[0].chapterTheme.style;
    EXPECT_EQ(theme.crosswordLetter->color, style.tile);
    load(MakeLevel({2, 1}, {"AB"}, {{"AB", Across({0, 0}, 2)}}, {{1, 0}}));
    LPCube& a = tile({0, 0});
    auto* image = a.view().getComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color(), style.tile);
    EXPECT_EQ(image->shape(), ImageShape::RoundedRectangle);
    EXPECT_EQ(a.cubeText->text(), "");
    EXPECT_EQ(a.cubeText->color(), style.tileLetter);
    EXPECT_TRUE(a.cubeText->bold());
    EXPECT_EQ(a.cubeText->font(), LPGameSettings::instance->levelFont);
    // Only the coin tile shows its coin, in the top-right corner.
    View* plain = a.view().findChild("Coin");
    View* coin = tile({1, 0}).view().findChild("Coin");
    ASSERT_TRUE(plain && coin);
    EXPECT_FALSE(plain->getComponent<Image>()->enabled());
    EXPECT_TRUE(coin->getComponent<Image>()->enabled());
    EXPECT_EQ(coin->getComponent<Image>()->sprite(), "coin");
    EXPECT_GT(coin->localPosition().x, 0.0f);
    EXPECT_GT(coin->localPosition().y, 0.0f);
}

}  // namespace
}  // namespace lp::testing
