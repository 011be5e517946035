/*
 * Builds a crossword greedily, in one pass over the words. layoutWords puts the first word across
 * the middle of a scratch Grid, then looks for spots where a letter of the next word meets the
 * same letter already down. Grid::fit rules on each spot, the score ranks those that pass, and
 * Grid::place commits the best one. The bounds the grid keeps up to date limit the next search and
 * give the box size checked against the maximum. Scratch coordinates are shifted to start at 0
 * only at the end.
 */
#include "layout.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace lp::levels {
namespace {

constexpr int kSize = 64;  // scratch grid; words start near its centre

// Both bits set (3) mark a crossing, which no further word can go through.
struct Square {
    char letter = 0;
    std::uint8_t dirs = 0;  // 1 = part of an across word, 2 = part of a down word
};

class Grid {
  public:
    Grid() { _cells.fill(Square{}); }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize; }
    const Square& at(int x, int y) const { return _cells[y * kSize + x]; }
    // Squares off the grid count as empty, so a word may reach the scratch grid's edge.
    bool empty(int x, int y) const { return !inside(x, y) || at(x, y).letter == 0; }

    // Number of crossings, or -1 when the word cannot go there.
    int fit(const std::string& w, int x, int y, bool vertical) const {
        const int dx = vertical ? 0 : 1, dy = vertical ? 1 : 0;
        const int n = static_cast<int>(w.size());
        // The word is a straight line, so both ends inside means every letter is inside, and at()
        // below needs no check.
        if (!inside(x, y) || !inside(x + dx * (n - 1), y + dy * (n - 1))) return -1;
        // The squares before the first and after the last letter stay empty.
        if (!empty(x - dx, y - dy) || !empty(x + dx * n, y + dy * n)) return -1;
        const std::uint8_t dir = vertical ? 2 : 1;
        int crossings = 0;
        // Swapping dx and dy gives the squares beside the word: above and below for an across
        // word, left and right for a down word. They must be empty only where a new letter goes,
        // since at a crossing they may hold the other word.
        for (int i = 0; i < n; ++i) {
            const int cx = x + dx * i, cy = y + dy * i;
            const Square& s = at(cx, cy);
            if (s.letter) {
                if (s.letter != w[i] || (s.dirs & dir)) return -1;
                ++crossings;
            } else if (!empty(cx + dy, cy + dx) || !empty(cx - dy, cy - dx)) {
                return -1;  // would run alongside another word
            }
        }
        // Without a crossing the word would stand apart; with n crossings it would add no new
        // square.
        return crossings == 0 || crossings == n ? -1 : crossings;
    }

    // Checks nothing itself: except for the first word, the spot must have passed fit().
    void place(const std::string& w, int x, int y, bool vertical) {
        const int dx = vertical ? 0 : 1, dy = vertical ? 1 : 0;
        for (int i = 0; i < static_cast<int>(w.size()); ++i) {
            Square& s = _cells[(y + dy * i) * kSize + x + dx * i];
            if (!s.letter) ++_filled;
            s.letter = w[i];
            s.dirs |= vertical ? 2 : 1;
        }
        _minX = std::min(_minX, x);
        _minY = std::min(_minY, y);
        _maxX = std::max(_maxX, x + dx * (static_cast<int>(w.size()) - 1));
        _maxY = std::max(_maxY, y + dy * (static_cast<int>(w.size()) - 1));
    }

    int minX() const { return _minX; }
    int minY() const { return _minY; }
    int maxX() const { return _maxX; }
    int maxY() const { return _maxY; }
    int filled() const { return _filled; }

  private:
    std::array<Square, kSize * kSize> _cells;
    // Inverted extremes, so the first place() sets all four bounds.
    int _minX = INT_MAX, _minY = INT_MAX, _maxX = INT_MIN, _maxY = INT_MIN;
    int _filled = 0;
};

struct Spot {
    int x, y;
    bool vertical;
    long score;
};

}  // namespace

std::optional<Layout> layoutWords(const std::string& first,
                                  const std::vector<const std::string*>& others, int target,
                                  int maxCols, int maxRows) {
    if (first.empty() || static_cast<int>(first.size()) > maxCols) return std::nullopt;
    Grid grid;
    std::vector<PlacedWord> placed;
    const int x0 = kSize / 2 - static_cast<int>(first.size()) / 2, y0 = kSize / 2;
    grid.place(first, x0, y0, false);
    placed.push_back({first, x0, y0, false});

    for (const std::string* w : others) {
        if (static_cast<int>(placed.size()) >= target) break;
        std::optional<Spot> best;
        const int n = static_cast<int>(w->size());
        // Every letter already on the grid that matches a letter of the word is a crossing
        // candidate, in the direction opposite to the word it belongs to.
        for (int y = grid.minY(); y <= grid.maxY(); ++y) {
            for (int x = grid.minX(); x <= grid.maxX(); ++x) {
                const Square& s = grid.at(x, y);
                if (!s.letter || s.dirs == 3) continue;
                const bool vertical = s.dirs == 1;
                for (int i = 0; i < n; ++i) {
                    if ((*w)[i] != s.letter) continue;
                    // Shifts the start back so that letter i lands on (x, y): for a down word with
                    // i = 2 at y = 32, sy is 30.
                    const int sx = vertical ? x : x - i, sy = vertical ? y - i : y;
                    const int crossings = grid.fit(*w, sx, sy, vertical);
                    if (crossings < 0) continue;
                    const int ex = vertical ? sx : sx + n - 1, ey = vertical ? sy + n - 1 : sy;
                    const int cols = std::max(grid.maxX(), ex) - std::min(grid.minX(), sx) + 1;
                    const int rows = std::max(grid.maxY(), ey) - std::min(grid.minY(), sy) + 1;
                    if (cols > maxCols || rows > maxRows) continue;
                    // Smallest box first, then more crossings, then the squarer shape.
                    const long score = static_cast<long>(cols * rows) * 1000 - crossings * 100 +
                                       std::abs(cols - rows);
                    // Strictly less, so on a tie the first spot in scan order stays and the result
                    // is repeatable.
                    if (!best || score < best->score) best = Spot{sx, sy, vertical, score};
                }
            }
        }
        // A skipped word is not tried again, even if later words would open a spot for it, so the
        // order of `others` matters.
        if (!best) continue;
        grid.place(*w, best->x, best->y, best->vertical);
        placed.push_back({*w, best->x, best->y, best->vertical});
    }
    if (static_cast<int>(placed.size()) < target) return std::nullopt;

    Layout out;
    out.cols = grid.maxX() - grid.minX() + 1;
    out.rows = grid.maxY() - grid.minY() + 1;
    out.filled = grid.filled();
    // Moves the box's top left corner to 0, 0: with minX 29, a word starting at x 30 gets column
    // 1.
    for (PlacedWord& p : placed) {
        p.col -= grid.minX();
        p.row -= grid.minY();
        out.words.push_back(std::move(p));
    }
    return out;
}

}  // namespace lp::levels
