#pragma once
// Grid cells and level references: small values passed around everywhere.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"

namespace lp {

// A square of the crossword (column from the left, row from the bottom as drawn), or a
// grid size (columns, rows). Level data counts rows from the top; see LPLevelData.
struct LPCell {
    std::int32_t column = 0;
    std::int32_t row = 0;

    constexpr LPCell() = default;
    constexpr LPCell(std::int32_t column_, std::int32_t row_) : column(column_), row(row_) {}

    static constexpr LPCell Zero() { return {0, 0}; }
    static constexpr LPCell One() { return {1, 1}; }
    static constexpr LPCell Up() { return {0, 1}; }
    static constexpr LPCell Down() { return {0, -1}; }
    static constexpr LPCell Right() { return {1, 0}; }
    static constexpr LPCell Left() { return {-1, 0}; }

    constexpr LPCell NextColumn() const { return {column + 1, row}; }
    constexpr LPCell NextRow() const { return {column, row + 1}; }
    constexpr LPCell PreviousColumn() const { return {column - 1, row}; }
    constexpr LPCell PreviousRow() const { return {column, row - 1}; }

    constexpr LPCell operator+(LPCell o) const { return {column + o.column, row + o.row}; }
    constexpr LPCell operator-(LPCell o) const { return {column - o.column, row - o.row}; }
    constexpr bool operator==(const LPCell&) const = default;
    constexpr bool Equals(LPCell o) const { return *this == o; }
    // Cells are never hashed for lookups; the constant keeps equal cells equal.
    constexpr int GetHashCode() const { return 0; }
    std::string ToString() const { return std::to_string(column) + ", " + std::to_string(row); }
};

// The tile offset of a cell: z is always 0, whatever v.z is.
inline Vec3 operator*(Vec3 v, LPCell c) {
    return {v.x * static_cast<float>(c.column), v.y * static_cast<float>(c.row), 0.0f};
}
inline Vec2 operator*(Vec2 v, LPCell c) {
    return {v.x * static_cast<float>(c.column), v.y * static_cast<float>(c.row)};
}

// One level of one chapter, both zero-based. Field order and names are part of the save file.
struct LPSelectedLevel {
    std::int32_t chapter = 0;
    std::int32_t level = 0;

    constexpr LPSelectedLevel() = default;
    constexpr LPSelectedLevel(std::int32_t chapter_, std::int32_t level_)
        : chapter(chapter_), level(level_) {}
    constexpr bool operator==(const LPSelectedLevel&) const = default;
    constexpr bool Equals(LPSelectedLevel o) const { return *this == o; }
    constexpr int GetHashCode() const { return 0; }
};

// Grid walk callback: the visited cell and the walk's shared stop flag.
using EnumGridDelegate = std::function<void(LPCell cell, bool& stop)>;

}  // namespace lp
