#pragma once
// A gameplay-like screen for the crossword: a canvas with the board, its praise label and the
// coin counter, the real chapter templates and the game's singletons.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.h"
#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "platform/ui.h"
#include "progress/game_settings.h"
#include "scenes/templates.h"
#include "support/game_fixture.h"
#include "widgets/widgets.h"

namespace lp::testing {

struct WordSpec {
    std::string word;
    std::vector<LPCell> cells;  // word coordinates (rows from the top)
};

// A level from its board rows (top first, '.' for no letter), its words and its coin cells
// (word coordinates).
inline LPLevelData MakeLevel(LPCell grid, const std::vector<std::string>& rows,
                             const std::vector<WordSpec>& words,
                             const std::vector<LPCell>& coins = {}, Vec3 spacing = {10, 10, 0}) {
    LPLevelData level;
    level.gridSize = grid;
    level.spacing = spacing;
    level.board = LPLevelBoardData(grid.column, grid.row);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        const std::u16string row = Utf16(rows[static_cast<std::size_t>(y)]);
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            if (row[static_cast<std::size_t>(x)] == u'.') continue;
            level.board.board(x, y).emplace().letter.push_back(row[static_cast<std::size_t>(x)]);
        }
    }
    for (LPCell c : coins) level.board.board(c.column, c.row)->feature = LPCubeFeature::Coin;
    for (const WordSpec& w : words) {
        LPWordData& entry = level.words.emplace_back();
        entry.word = Utf16(w.word);
        entry.coordinates = w.cells;
    }
    return level;
}

// Cells of a straight word starting at word coordinate `from`.
inline std::vector<LPCell> Across(LPCell from, int length) {
    std::vector<LPCell> out;
    for (int i = 0; i < length; ++i) out.push_back({from.column + i, from.row});
    return out;
}
inline std::vector<LPCell> Down(LPCell from, int length) {
    std::vector<LPCell> out;
    for (int i = 0; i < length; ++i) out.push_back({from.column, from.row + i});
    return out;
}

class CrosswordTest : public ::testing::Test {
  protected:
    GameFixture f;
    View& canvas = f.rt().createCanvas("Canvas");
    View& boardView = canvas.createChild("Crossword");
    LPCrossword& board = boardView.addComponent<LPCrossword>();
    View& coinsView = canvas.createChild("Coins Label");
    Text& praise = makePraise();
    LPChapterTheme theme = f.content().chapters[0].chapterTheme;

    CrosswordTest() {
        boardView.setSize({600, 400});
        boardView.setLocalPosition({0, 300, 0});
        coinsView.setLocalPosition({-400, 880, 0});
        coinsView.addComponent<Text>();
        coinsView.addComponent<LPCoinLabel>();
        board.compliment = &praise;
    }

    Text& makePraise() {
        View& v = canvas.createChild("Compliment");
        v.setLocalScale(Vec3(0.0f));
        return v.addComponent<Text>();
    }

    void load(const LPLevelData& level) { board.LoadLevel(level, theme); }

    // The tile at a word coordinate; fails the test when there is none.
    LPCube& tile(LPCell wordCell) {
        LPCube* c = board.CubeForCellWordCoordinate(wordCell);
        EXPECT_NE(c, nullptr) << "no tile at " << wordCell.ToString();
        return *c;
    }

    // Letter objects dropped into a tile so far.
    static std::vector<View*> letters(const LPCube& cube) {
        std::vector<View*> out;
        for (const auto& ch : cube.view().children())
            if (ch->getComponent<LPCubeLetter>() && !ch->destroyPending()) out.push_back(ch.get());
        return out;
    }

    // What the player reads on a tile: the dropped letter, else the hint label.
    static std::string shown(const LPCube& cube) {
        auto dropped = letters(cube);
        if (!dropped.empty()) return dropped.back()->getComponent<Text>()->text();
        return cube.cubeText ? cube.cubeText->text() : std::string();
    }

    std::vector<std::string> playedClips() {
        std::vector<std::string> out;
        for (const auto& p : f.game().audio().plays()) out.push_back(p.clip);
        return out;
    }
    std::vector<float> pitchesOf(const std::string& clip) {
        std::vector<float> out;
        for (const auto& p : f.game().audio().plays())
            if (p.clip == clip) out.push_back(p.params.pitch);
        return out;
    }
    int count(const std::string& clip) { return static_cast<int>(pitchesOf(clip).size()); }

    void run(double seconds) { f.game().run(seconds); }
};

}  // namespace lp::testing
