#pragma once
// The crossword board: one tile per letter cell of the level, laid out in the board's own
// rectangle and centred on it, plus the word reveal, the praise word and the hint scan.
//
// Two row conventions meet here. A grid cell counts rows from the bottom (the tile array,
// PositionForCell, CubeForCell); a word coordinate counts them from the top (the level's
// board and words). For R rows, word row w is grid row R - 1 - w.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
#include "platform/event.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

struct LevelInProgress;
class LPCube;
class Text;

class LPCrossword : public Component {
  public:
    // The tile of each grid cell, indexed [column][row]; null for a cell without a letter.
    // The tiles are children of this view: they go with it.
    std::vector<std::vector<LPCube*>> cubes;
    // Scene data: the praise word shown at completion, on the same screen (which goes whole).
    Text* compliment = nullptr;
    // Scene data: where the praise word may go, as the top and bottom y in the space of its
    // view's parent's parent (the screen). It pops in the larger free band above or below
    // the tiles, shrunk to fit the band, and never over a tile; its parent is moved and
    // scaled for that. (0, 0): it stays where the scene put it.
    Vec2 complimentLimits{0.0f, 0.0f};

    // The praise words, one of which pops up when the level is complete.
    static constexpr const char* kCompliments[7] = {
        "Awesome", "Amazing", "Wonderful", "Incredible", "Fabulous", "Fantastic", "Well Done"};

    // Once per board: builds, places and centres the tiles. The board reads the records it is
    // given (the content's, shared) and keeps no copy of them.
    void LoadLevel(std::shared_ptr<const LPLevelData> levelData,
                   std::shared_ptr<const LPChapterTheme> chapterTheme);
    // A level built by hand (tests, tools): the board keeps copies of its own.
    void LoadLevel(const LPLevelData& levelData, const LPChapterTheme& chapterTheme);

    // Column by column from the left, each column from the top row down; setting the stop
    // flag ends the walk.
    void EnumurateGrid(const EnumGridDelegate& callback) const;
    static void EnumurateGrid(LPCell grid, const EnumGridDelegate& callback);

    bool InBound(LPCell c) const;
    LPCube* CubeForCell(LPCell cell) const;
    LPCube* CubeForCellWordCoordinate(LPCell cell) const;
    bool SetCubeForCell(LPCube* cube, LPCell cell);
    // Centre of a grid cell in the board's local units.
    Vec3 PositionForCell(LPCell cell) const;

    // A level word the player spelled. A new one opens its tiles 0.1 s apart; one found
    // before shakes them. `callback` runs once, n x 0.1 + 1.0 s after the word that completes
    // the level (n = that word's letters).
    void WordFounded(const LPWordData& wordData, int levelWordsCount,
                     std::function<void()> callback);
    // Picks the next hidden tile, letter position by letter position over the words, and
    // calls `callback` with it at once; does not call it when every such tile is open.
    void Hint(const std::function<void(LPCube& cube)>& callback);

    // Every word of the level has been found.
    bool completed() const { return _completed; }

    // Level progress (crossword_progress.cpp). Raised after a new word is found (its tiles
    // still opening), a hint opens a tile, or a coin lands on the counter.
    Event<> EventProgressChanged;
    // The board's state as the second record keeps it (bonus words left empty).
    LevelInProgress Progress() const;
    // Puts a saved state back: found words' tiles and hint letters open at once, without
    // their reveal or sound; collected coins are gone and not paid again; a coin that was in
    // flight flies now. False, and nothing changed, when the state does not fit this board
    // (a word not of the level, a cell without a tile, every word found).
    bool RestoreProgress(const LevelInProgress& state);

    LPCell gridSize() const { return _gridSize; }
    // Level words found on this board so far.
    int foundCount() const { return static_cast<int>(_foundedWords.size()); }
    const std::vector<LPWordData>& foundWords() const { return _foundedWords; }
    Vec3 tileSize() const { return _tileSize; }
    Vec3 boardSize() const { return _boardSize; }

  private:
    void CreateGrid();
    LPCube* CreateCube(LPCell cell, const LPCubeData& data);
    Vec3 GetTileSize() const;
    Rect GetGridBound() const;
    void Centre();
    void Compliment(float duration);
    void PlaceCompliment();
    bool foundBefore(const LPWordData& wordData) const;
    bool inFoundWord(LPCell wordCell) const;
    void watchProgress(LPCube& cube);

    const LPLevelData& levelData() const;
    const LPChapterTheme& chapterTheme() const;

    std::shared_ptr<const LPLevelData> _levelData;  // null until a level loads
    std::shared_ptr<const LPChapterTheme> _chapterTheme;
    Rect _rt;
    Vec3 _boardSize{0.0f};
    Vec3 _tileSize{0.0f};
    LPCell _gridSize;
    std::vector<LPWordData> _foundedWords;
    int _hintIndex = 0;
    bool _completed = false;  // the completion callback is scheduled once per board

    // Guards the tile array in the lookups; everything runs on the main thread, so it is
    // never contended.
    static inline std::mutex block;
};

}  // namespace lp
