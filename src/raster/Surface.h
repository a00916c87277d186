#pragma once
// A block of 32-bit pixels with a dirty rectangle and, finer, the tiles
// changed inside it. Canvases draw into a surface; a surface that is shown on
// the screen has an observer, told once after the first change since it last
// took the dirty rectangle.
//
// A size change is all or nothing: the new pixels exist before any size says
// so. Where they cannot be made, EOutOfMemory is thrown and the surface keeps
// its previous size and picture, whole.

#include <cstdint>
#include <vector>

#include "Color.h"
#include "OutOfMemory.h"
#include "TileMap.h"
#include "Types.h"

namespace platform {

class TSurfaceObserver {
 public:
  virtual void SurfaceChanged() = 0;

 protected:
  ~TSurfaceObserver() = default;
};

class TSurface {
 public:
  // Sides are kept within 1..kMaxSide, so every surface is valid to draw on.
  static constexpr int kMaxSide = 16384;

  TSurface(int width, int height, TColor fill);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TPixel* Pixels() { return FPixels.data(); }
  const TPixel* Pixels() const { return FPixels.data(); }
  TPixel* Row(int y) { return FPixels.data() + std::size_t(y) * std::size_t(FWidth); }
  const TPixel* Row(int y) const { return FPixels.data() + std::size_t(y) * std::size_t(FWidth); }

  TColor PixelColor(int x, int y) const;  // clBlack outside the surface
  void Fill(TColor color);
  // New size; the old picture stays at the top left, new area in `fill`.
  void Resize(int width, int height, TColor fill);
  // New size with a fresh picture all in `fill`.
  void Reallocate(int width, int height, TColor fill);

  // What the surface is to the user ("drawing area"), for the report of a
  // size it could not take. The text must outlive the surface.
  void SetName(const char* name) { FName = name; }
  const char* Name() const { return FName; }
  // True when the sizes, the pixel block and the dirty rectangle agree: every
  // row the sizes promise lies inside the block.
  bool IsConsistent() const;

  // Marks a rectangle (already clipped to the surface, and not empty) as changed.
  void Invalidate(int left, int top, int right, int bottom) {
    ++FChanges;
    FTiles.Mark(left, top, right, bottom);
    if (left < FDirty.Left) FDirty.Left = left;
    if (top < FDirty.Top) FDirty.Top = top;
    if (right > FDirty.Right) FDirty.Right = right;
    if (bottom > FDirty.Bottom) FDirty.Bottom = bottom;
    if (!FChangeSignalled && FObserver) {
      FChangeSignalled = true;
      FObserver->SurfaceChanged();
    }
  }
  void InvalidateAll() { Invalidate(0, 0, FWidth, FHeight); }
  bool HasDirty() const { return !FDirty.IsEmpty(); }
  TRect Dirty() const { return HasDirty() ? FDirty : TRect{}; }
  // The tiles changed since the dirty rectangle was last taken: every pixel
  // written since then lies in one of them, and they all lie in it.
  const TTileMap& Tiles() const { return FTiles; }
  // Returns the dirty rectangle and starts a new one, its tiles unmarked; the
  // observer will be told again.
  TRect TakeDirty();
  // How many changes have been marked, ever: equal counts mean the same picture.
  std::uint64_t Changes() const { return FChanges; }

  void SetObserver(TSurfaceObserver* observer) { FObserver = observer; }

 private:
  void ResetDirty() { FDirty = TRect{FWidth, FHeight, 0, 0}; }
  std::vector<TPixel> NewPixels(int width, int height, TColor fill) const;
  TTileMap NewTiles(int width, int height) const;
  void Adopt(std::vector<TPixel>& pixels, TTileMap& tiles, int width, int height);

  int FWidth = 1;
  int FHeight = 1;
  std::vector<TPixel> FPixels;
  TRect FDirty;
  TTileMap FTiles;
  std::uint64_t FChanges = 0;
  TSurfaceObserver* FObserver = nullptr;
  bool FChangeSignalled = false;
  const char* FName = "picture";
};

int ClampSide(int side);

}  // namespace platform
