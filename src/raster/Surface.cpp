#include "Surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace platform {

int ClampSide(int side) {
  if (side < 1) return 1;
  if (side > TSurface::kMaxSide) return TSurface::kMaxSide;
  return side;
}

TSurface::TSurface(int width, int height, TColor fill)
    : FWidth(ClampSide(width)),
      FHeight(ClampSide(height)),
      FPixels(std::size_t(FWidth) * std::size_t(FHeight), ColorToPixel(fill)),
      FTiles(FWidth, FHeight) {
  // A new surface has nothing to show yet beyond what its owner paints first.
  ResetDirty();
}

TColor TSurface::PixelColor(int x, int y) const {
  if (unsigned(x) >= unsigned(FWidth) || unsigned(y) >= unsigned(FHeight)) return clBlack;
  return PixelToColor(Row(y)[x]);
}

// The first row is filled pixel by pixel and copied into the others, which
// memcpy does several times faster than a plain fill loop.
void TSurface::Fill(TColor color) {
  std::fill_n(Row(0), FWidth, ColorToPixel(color));
  for (int y = 1; y < FHeight; ++y) std::memcpy(Row(y), Row(0), std::size_t(FWidth) * sizeof(TPixel));
  InvalidateAll();
}

// The only place a surface asks for pixels once it exists. A failure says
// which picture and size could not be made; nothing has changed by then.
std::vector<TPixel> TSurface::NewPixels(int width, int height, TColor fill) const {
  try {
    return std::vector<TPixel>(std::size_t(width) * std::size_t(height), ColorToPixel(fill));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(FName, width, height);
  } catch (const std::length_error&) {
    throw EOutOfMemory(FName, width, height);
  }
}

TTileMap TSurface::NewTiles(int width, int height) const {
  try {
    return TTileMap(width, height);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(FName, width, height);
  }
}

// Takes over blocks already made for the new size; nothing here can fail.
void TSurface::Adopt(std::vector<TPixel>& pixels, TTileMap& tiles, int width, int height) {
  FPixels.swap(pixels);
  std::swap(FTiles, tiles);
  FWidth = width;
  FHeight = height;
  // The old dirty rectangle may lie outside the new bounds; everything is new anyway.
  ResetDirty();
  InvalidateAll();
}

void TSurface::Resize(int width, int height, TColor fill) {
  const int newWidth = ClampSide(width);
  const int newHeight = ClampSide(height);
  std::vector<TPixel> pixels = NewPixels(newWidth, newHeight, fill);
  TTileMap tiles = NewTiles(newWidth, newHeight);
  const int keepWidth = std::min(newWidth, FWidth);
  const int keepHeight = std::min(newHeight, FHeight);
  for (int y = 0; y < keepHeight; ++y) {
    std::memcpy(pixels.data() + std::size_t(y) * std::size_t(newWidth), Row(y),
                std::size_t(keepWidth) * sizeof(TPixel));
  }
  Adopt(pixels, tiles, newWidth, newHeight);
}

// A new block rather than the old one refilled, so that a smaller picture
// gives the larger one's memory back (the old block goes with `pixels`).
void TSurface::Reallocate(int width, int height, TColor fill) {
  const int newWidth = ClampSide(width);
  const int newHeight = ClampSide(height);
  std::vector<TPixel> pixels = NewPixels(newWidth, newHeight, fill);
  TTileMap tiles = NewTiles(newWidth, newHeight);
  Adopt(pixels, tiles, newWidth, newHeight);
}

bool TSurface::IsConsistent() const {
  if (FWidth < 1 || FWidth > kMaxSide || FHeight < 1 || FHeight > kMaxSide) return false;
  if (FPixels.size() != std::size_t(FWidth) * std::size_t(FHeight)) return false;
  if (!HasDirty()) return true;
  return FDirty.Left >= 0 && FDirty.Top >= 0 && FDirty.Right <= FWidth && FDirty.Bottom <= FHeight;
}

TRect TSurface::TakeDirty() {
  const TRect dirty = Dirty();
  if (!dirty.IsEmpty()) FTiles.ClearRows(dirty.Top, dirty.Bottom);
  ResetDirty();
  FChangeSignalled = false;
  return dirty;
}

}  // namespace platform
