/*
 * Builds the board of letter tiles for a level, reveals the words as they are found, picks tiles
 * for hints and shows a compliment at the end. LoadLevel has to run first: it sets the sizes and
 * fills `cubes`, which the other methods look up. Tiles are indexed by grid cell, with row 0 at
 * the bottom, while word coordinates count rows from the other end; CubeForCellWordCoordinate
 * turns one into the other. Reveals and the end-of-level callback are delayed calls on the board's
 * view.
 */
#include "crossword/crossword.h"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "audio/sound_manager.h"
#include "crossword/cube.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace lp {

namespace {

void playEffect(const std::string& name) {
    if (LPSoundManager::instance) LPSoundManager::instance->Play(name, 1.0f);
}

}  // namespace

// Copies both records, so the caller's own need not outlive the call.
void LPCrossword::LoadLevel(const LPLevelData& levelData, const LPChapterTheme& chapterTheme) {
    LoadLevel(std::make_shared<const LPLevelData>(levelData),
              std::make_shared<const LPChapterTheme>(chapterTheme));
}

void LPCrossword::LoadLevel(std::shared_ptr<const LPLevelData> levelData,
                            std::shared_ptr<const LPChapterTheme> chapterTheme) {
    _rt = view().localRect();
    _boardSize = {_rt.width, _rt.height, 0.0f};
    _foundedWords.clear();
    _completed = false;
    _levelData = std::move(levelData);
    _chapterTheme = std::move(chapterTheme);
    // A board loaded again drops the last level's tiles, or they would stay on screen under
    // the new ones.
    for (auto& column : cubes)
        for (LPCube* cube : column)
            if (cube) cube->view().destroy();
    _gridSize = this->levelData().gridSize;
    // GetTileSize divides _boardSize by _gridSize, so both must be set by now; CreateGrid in turn
    // places and sizes the tiles with the result.
    _tileSize = GetTileSize();
    // A grid with no columns or rows holds no cells (the loader never lets one through).
    const auto columns = static_cast<std::size_t>(std::max(_gridSize.column, 0));
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    const auto rows = static_cast<std::size_t>(std::max(_gridSize.row, 0));
    cubes.assign(columns, std::vector<LPCube*>(rows, nullptr));
    CreateGrid();
    Centre();
}

// Gives an empty level before the first load, so callers need no null test. The reference belongs
// to the level now held; do not keep it across a LoadLevel.
const LPLevelData& LPCrossword::levelData() const {
    static const LPLevelData none;
    return _levelData ? *_levelData : none;
}

const LPChapterTheme& LPCrossword::chapterTheme() const {
    static const LPChapterTheme none;
    return _chapterTheme ? *_chapterTheme : none;
}

void LPCrossword::EnumurateGrid(const EnumGridDelegate& callback) const {
    EnumurateGrid(_gridSize, callback);
}

// Goes column by column from the left, and from the highest row down within each: a 2 by 2 grid
// gives (0,1), (0,0), (1,1), (1,0). The callback ends the walk by setting its second argument.
void LPCrossword::EnumurateGrid(LPCell grid, const EnumGridDelegate& callback) {
    if (!callback) return;
    bool stop = false;
    for (int column = 0; column < grid.column; ++column) {
        for (int row = grid.row - 1; row >= 0; --row) {
            callback(LPCell(column, row), stop);
            if (stop) return;
        }
    }
}

void LPCrossword::CreateGrid() {
    EnumurateGrid([this](LPCell cell, bool&) {
        const LPCubeData* data = levelData().DataForCell(cell);
        // Such a cell keeps the null that LoadLevel put there, which is why every user of `cubes`
        // tests for it.
        if (!data || data->letter.empty()) return;
        cubes[static_cast<std::size_t>(cell.column)][static_cast<std::size_t>(cell.row)] =
            CreateCube(cell, *data);
    });
}

LPCube* LPCrossword::CreateCube(LPCell cell, const LPCubeData& data) {
    if (!chapterTheme().crosswordLetter) return nullptr;
    View& tile = runtime().instantiate(*chapterTheme().crosswordLetter, &view());
    auto* cube = tile.getComponent<LPCube>();
    if (!cube) {
        debugLog().warn("tile template \"{}\" has no tile component",
                        chapterTheme().crosswordLetter->name);
        // Without its component the tile could be neither placed nor looked up, so it is removed
        // again and the cell stays empty.
        tile.destroy();
        return nullptr;
    }
    const Vec3 position = PositionForCell(cell);
    // The spacing comes off the tile, not off the step between tiles: with a step of 100 and a
    // spacing of 10, tiles are 90 wide and still 100 apart.
    const Vec2 size{_tileSize.x - levelData().spacing.x, _tileSize.y - levelData().spacing.y};
    cube->Loaded(cell, position, size, data);
    watchProgress(*cube);
    return cube;
}

// The centre of the cell, measured from the middle of the board. On a board 400 wide with 4
// columns, column 0 lies at 0 - 200 + 50 = -150 and column 3 at 150.
Vec3 LPCrossword::PositionForCell(LPCell cell) const {
    const float w = _boardSize.x, h = _boardSize.y;
    const float pw = _tileSize.x, ph = _tileSize.y;
    return {pw * static_cast<float>(cell.column) - w * 0.5f + pw * 0.5f,
            ph * static_cast<float>(cell.row) - h * 0.5f + ph * 0.5f, 0.0f};
}

Vec3 LPCrossword::GetTileSize() const {
    if (_gridSize.column <= 0 || _gridSize.row <= 0) return Vec3(0.0f);
    return {_boardSize.x / static_cast<float>(_gridSize.column),
            _boardSize.y / static_cast<float>(_gridSize.row), 0.0f};
}

// Spans the centres of the tiles, not their edges, so a single tile gives a size of 0. With no
// tile the starting values remain and the size is negative, which Centre tests for.
Rect LPCrossword::GetGridBound() const {
    float minX = 2147483648.0f, minY = 2147483648.0f;
    float maxX = -2147483648.0f, maxY = -2147483648.0f;
    EnumurateGrid([&](LPCell cell, bool&) {
        const LPCube* cube =
            cubes[static_cast<std::size_t>(cell.column)][static_cast<std::size_t>(cell.row)];
        if (!cube) return;
        const Vec3 p = cube->view().worldPosition();
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    });
    return {minX, minY, maxX - minX, maxY - minY};
}

void LPCrossword::Centre() {
    const Rect b = GetGridBound();
    // With no tile there is no cluster to centre; the board stays where the scene put it.
    if (b.width < 0.0f || b.height < 0.0f) return;
    const Vec3 p = view().worldPosition();
    const Vec2 c = b.center();
    // Moves the board by the distance from the cluster's centre to the board's own position. With
    // the board at 0 and the cluster's centre at 30, the board goes to -30 and the cluster ends up
    // centred on 0.
    view().setWorldPosition({p.x + (p.x - c.x), p.y + (p.y - c.y), p.z});
}

bool LPCrossword::InBound(LPCell c) const {
    return c.column >= 0 && c.column < _gridSize.column && c.row >= 0 && c.row < _gridSize.row;
}

LPCube* LPCrossword::CubeForCell(LPCell cell) const {
    if (!InBound(cell)) return nullptr;
    std::lock_guard lock(block);
    return cubes[static_cast<std::size_t>(cell.column)][static_cast<std::size_t>(cell.row)];
}

// Flips the row: with 5 rows, word row 0 is grid row 4. A row outside the grid stays outside after
// the flip, so the result is null.
LPCube* LPCrossword::CubeForCellWordCoordinate(LPCell cell) const {
    return CubeForCell({cell.column, _gridSize.row - cell.row - 1});
}

// Null empties the cell. Only this one entry changes: the cell a tile came from must be set
// separately, and a tile replaced here is not destroyed.
bool LPCrossword::SetCubeForCell(LPCube* cube, LPCell cell) {
    if (!InBound(cell)) return false;
    std::lock_guard lock(block);
    if (cube) cube->cell = cell;
    cubes[static_cast<std::size_t>(cell.column)][static_cast<std::size_t>(cell.row)] = cube;
    return true;
}

bool LPCrossword::foundBefore(const LPWordData& wordData) const {
    // The same entry of the word list: the caller may hold its own copy of the level, so
    // the entry is recognised by its text and its cells rather than by its address.
    return std::any_of(_foundedWords.begin(), _foundedWords.end(), [&](const LPWordData& w) {
        return w.word == wordData.word && w.coordinates == wordData.coordinates;
    });
}

bool LPCrossword::inFoundWord(LPCell wordCell) const {
    return std::any_of(_foundedWords.begin(), _foundedWords.end(), [&](const LPWordData& w) {
        return std::find(w.coordinates.begin(), w.coordinates.end(), wordCell) !=
               w.coordinates.end();
    });
}

// A new word is recorded, revealed letter by letter and announced through EventProgressChanged.
// One found before only shakes its tiles and is not counted again.
void LPCrossword::WordFounded(const LPWordData& wordData, int levelWordsCount,
                              std::function<void()> callback) {
    const bool found = foundBefore(wordData);
    if (found) {
        playEffect("wrong_2");
        const auto& cells = wordData.coordinates;
        const bool vertical = cells.size() >= 2 && cells[0].column == cells[1].column;
        for (LPCell c : cells) {
            if (LPCube* cube = CubeForCellWordCoordinate(c)) cube->Shake(vertical);
        }
    } else {
        playEffect("correct");
        // Recorded before the delayed reveals run, so Hint can already pass over tiles that are
        // about to open.
        _foundedWords.push_back(wordData);
        TweenManager& tweens = runtime().tweens();
        for (std::size_t i = 0; i < wordData.coordinates.size(); ++i) {
            const LPCell c = wordData.coordinates[i];
            // The cell is captured by value and its tile looked up only when the call fires, so an
            // entry that is null by then is skipped.
            tweens.delayedCall(view(), static_cast<float>(i) * 0.1f, [this, c] {
                if (LPCube* cube = CubeForCellWordCoordinate(c)) cube->Appear();
            });
        }
    }

    // Re-spelling a found word after the last one must not end the level a second time.
    const bool completes = !_completed && static_cast<std::size_t>(std::max(levelWordsCount, 0)) ==
                                              _foundedWords.size();
    if (completes) {
        _completed = true;
        Compliment(1.0f);
        // Runs past the last reveal: for 5 letters the last one opens at 0.4 s and the callback
        // comes at 1.5 s.
        const float delay = static_cast<float>(wordData.coordinates.size()) * 0.1f + 1.0f;
        if (callback) runtime().tweens().delayedCall(view(), delay, std::move(callback));
    }
    if (!found) EventProgressChanged.raise();
}

// Puts the label's parent in the larger free band above or below the tiles. complimentLimits holds
// the top in x and the bottom in y, in the coordinates of the grandparent; without that view, or
// with the top not above the bottom, nothing moves. `compliment` must be set, as Compliment makes
// sure.
void LPCrossword::PlaceCompliment() {
    View& label = compliment->view();
    View* spot = label.parent();
    View* space = spot ? spot->parent() : nullptr;
    const float top = complimentLimits.x, bottom = complimentLimits.y;
    if (!space || top <= bottom) return;
    // The tiles' top and bottom edges at rest (their own animations aside), in the space.
    const glm::mat4 toSpace = glm::inverse(space->worldMatrix()) * view().worldMatrix();
    float low = 1e30f, high = -1e30f;
    EnumurateGrid([&](LPCell cell, bool&) {
        const LPCube* cube =
            cubes[static_cast<std::size_t>(cell.column)][static_cast<std::size_t>(cell.row)];
        if (!cube) return;
        const Vec3 at = cube->view().localPosition();
        const float half = 0.5f * cube->view().size().y;
        for (float dy : {-half, half}) {
            const glm::vec4 p = toSpace * glm::vec4(at.x, at.y + dy, 0.0f, 1.0f);
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    });
    if (low > high) return;  // no tile: nothing to keep clear of
    // With limits 500 and -500 and tiles from -400 to 200, 300 is free above and 100 below, so the
    // label goes above, centred on 500 - 150 = 350. A tie goes above as well.
    const float above = top - std::max(high, bottom);
    const float below = std::min(low, top) - bottom;
    const bool up = above >= below;
    const float band = std::max(up ? above : below, 0.0f);
    const float centre = up ? top - 0.5f * band : bottom + 0.5f * band;
    // Its whole plate, outline and all, inside the band: smaller where the band is thin.
    constexpr float kRim = 16.0f;
    const float plate = label.size().y + kRim;
    // A label 100 high makes a plate of 116: a band of 74 gives (74 - 16) / 116 = 0.5, and one of
    // 132 or more gives the full size. A band of 16 or less gives 0.
    const float fit = std::clamp((band - kRim) / plate, 0.0f, 1.0f);
    Vec3 at = spot->localPosition();
    // The label's own offset inside its parent shrinks with the scale, so the scaled offset is
    // taken off to bring the label itself onto the centre.
    at.y = centre - label.localPosition().y * fit;
    spot->setLocalPosition(at);
    spot->setLocalScale(Vec3(fit));
}

void LPCrossword::Compliment(float duration) {
    if (!compliment) return;
    View& label = compliment->view();
    PlaceCompliment();
    // The animation scales the label while the fit is set on its parent, so neither overwrites the
    // other.
    label.setLocalScale(Vec3(0.0f));
    Random* random = runtime().services().random;
    const int index = random ? random->range(0, 7) : 0;
    // The clamp keeps the index between 0 and 6 whatever the generator gives; without a generator
    // the first text is used.
    compliment->setText(kCompliments[std::clamp(index, 0, 6)]);
    runtime()
        .tweens()
        .scale(label, Vec3(1.0f), duration)
        .setEase(Ease::easeInOutExpo)
        .setPingPong();
}

// _hintIndex is kept between calls and only rises, so first letters of all words are offered
// before any second letter. Nothing is marked here: unless the callback changes what showHint()
// reports, the next call picks the same tile.
void LPCrossword::Hint(const std::function<void(LPCube& cube)>& callback) {
    // Letter position by letter position: the first hidden tile at position p in word
    // order, else the next position, until no word is long enough.
    const auto& words = levelData().words;
    for (;;) {
        const auto p = static_cast<std::size_t>(_hintIndex);
        bool anyLonger = false;
        for (const LPWordData& w : words) {
            if (w.coordinates.size() <= p) continue;
            anyLonger = true;
            const LPCell cell = w.coordinates[p];
            LPCube* cube = CubeForCellWordCoordinate(cell);
            // A found word's tiles are open or about to open (its reveal runs 0.1 s apart).
            if (cube && !cube->showHint() && !inFoundWord(cell)) {
                if (callback) callback(*cube);
                return;
            }
        }
        // No word reaches this position, so there is nothing left to hint; this also ends the loop
        // for a level without words.
        if (!anyLonger) return;
        ++_hintIndex;
    }
}

}  // namespace lp
