#include "Surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

int ClampSide(int side) {
  if (side < 1) return 1;
  if (side > TSurface::kMaxSide) return TSurface::kMaxSide;
  return side;
}

TSurface::TSurface(int width, int height, TColor fill)
    : FWidth(ClampSide(width)),
      FHeight(ClampSide(height)),
      FPixels(std::size_t(FWidth) * std::size_t(FHeight), ColorToPixel(fill)) {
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

void TSurface::Resize(int width, int height, TColor fill) {
  const int newWidth = ClampSide(width);
  const int newHeight = ClampSide(height);
  std::vector<TPixel> pixels(std::size_t(newWidth) * std::size_t(newHeight), ColorToPixel(fill));
  const int keepWidth = std::min(newWidth, FWidth);
  const int keepHeight = std::min(newHeight, FHeight);
  for (int y = 0; y < keepHeight; ++y) {
    std::memcpy(pixels.data() + std::size_t(y) * std::size_t(newWidth), Row(y),
                std::size_t(keepWidth) * sizeof(TPixel));
  }
  FPixels.swap(pixels);
  FWidth = newWidth;
  FHeight = newHeight;
  // The old dirty rectangle may lie outside the new bounds; everything is new anyway.
  ResetDirty();
  InvalidateAll();
}

void TSurface::Reallocate(int width, int height, TColor fill) {
  FWidth = ClampSide(width);
  FHeight = ClampSide(height);
  // A new block, so that a smaller picture gives the larger one's memory back.
  std::vector<TPixel>(std::size_t(FWidth) * std::size_t(FHeight), ColorToPixel(fill)).swap(FPixels);
  ResetDirty();
  InvalidateAll();
}

TRect TSurface::TakeDirty() {
  const TRect dirty = Dirty();
  ResetDirty();
  FChangeSignalled = false;
  return dirty;
}

}  // namespace platform
