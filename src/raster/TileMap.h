#pragma once
// Which tiles of a surface have changed: a finer record than the dirty
// rectangle, for the copies that follow a figure of thin lines. A tile is
// kTileWidth x kTileHeight pixels, the first at the surface's top left; a
// byte a tile, so marking one is a store without a read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace platform {

class TTileMap {
 public:
  // 16 pixels of 4 bytes are one cache line of a row.
  static constexpr int kTileWidth = 16;
  static constexpr int kTileHeight = 8;
  static constexpr int kColumnShift = 4;
  static constexpr int kRowShift = 3;
  static_assert(kTileWidth == 1 << kColumnShift && kTileHeight == 1 << kRowShift);

  TTileMap() = default;
  // Tiles for a surface of `width` x `height` pixels (at least 1 x 1), none marked.
  TTileMap(int width, int height)
      : FColumns(Tiles(width, kColumnShift)),
        FRows(Tiles(height, kRowShift)),
        FMarks(std::size_t(FColumns) * std::size_t(FRows), 0) {}

  int Columns() const { return FColumns; }
  int Rows() const { return FRows; }
  bool SameShape(const TTileMap& other) const { return FColumns == other.FColumns && FRows == other.FRows; }
  bool Marked(int column, int row) const { return FMarks[Index(column, row)] != 0; }
  // Tile row `row`'s marks, one byte a column, non-zero where marked.
  const std::uint8_t* Row(int row) const { return FMarks.data() + std::size_t(row) * std::size_t(FColumns); }

  // Marks every tile that holds a pixel of [left, right) x [top, bottom), a
  // box inside the surface and not empty. A box no larger than a tile lies
  // in at most two tiles either way, so its four corners' tiles are all of
  // them: four stores and no branch on where it lies.
  void Mark(int left, int top, int right, int bottom) {
    const int firstColumn = left >> kColumnShift;
    const int lastColumn = (right - 1) >> kColumnShift;
    const int firstRow = top >> kRowShift;
    const int lastRow = (bottom - 1) >> kRowShift;
    if (right - left <= kTileWidth && bottom - top <= kTileHeight) [[likely]] {
      std::uint8_t* first = FMarks.data() + std::size_t(firstRow) * std::size_t(FColumns);
      std::uint8_t* last = FMarks.data() + std::size_t(lastRow) * std::size_t(FColumns);
      first[firstColumn] = 1;
      first[lastColumn] = 1;
      last[firstColumn] = 1;
      last[lastColumn] = 1;
      return;
    }
    MarkSpan(firstColumn, lastColumn + 1, firstRow, lastRow + 1);
  }
  void MarkAll() { std::fill(FMarks.begin(), FMarks.end(), std::uint8_t(1)); }
  // Unmarks the tiles of the pixel rows [top, bottom), inside the surface.
  void ClearRows(int top, int bottom) {
    if (top >= bottom) return;
    const std::size_t first = std::size_t(top >> kRowShift) * std::size_t(FColumns);
    const std::size_t end = std::size_t(((bottom - 1) >> kRowShift) + 1) * std::size_t(FColumns);
    std::memset(FMarks.data() + first, 0, end - first);
  }
  // Becomes a copy of `other`. Of the same shape it asks for no memory; where
  // memory for another shape is not to be had it becomes an empty map (of no
  // surface's shape) and returns false.
  bool TryCopy(const TTileMap& other) noexcept {
    try {
      FMarks = other.FMarks;
    } catch (const std::bad_alloc&) {
      *this = TTileMap();
      return false;
    }
    FColumns = other.FColumns;
    FRows = other.FRows;
    return true;
  }
  // Adds `other`'s marks, a map of the same shape.
  void AddMarks(const TTileMap& other) {
    for (std::size_t i = 0; i < FMarks.size(); ++i) FMarks[i] |= other.FMarks[i];
  }

 private:
  static int Tiles(int pixels, int shift) { return (std::max(pixels, 1) + (1 << shift) - 1) >> shift; }
  std::size_t Index(int column, int row) const {
    return std::size_t(row) * std::size_t(FColumns) + std::size_t(column);
  }
  void MarkSpan(int firstColumn, int endColumn, int firstRow, int endRow) {
    for (int row = firstRow; row < endRow; ++row)
      std::memset(FMarks.data() + Index(firstColumn, row), 1, std::size_t(endColumn - firstColumn));
  }

  int FColumns = 0;
  int FRows = 0;
  std::vector<std::uint8_t> FMarks;
};

}  // namespace platform
