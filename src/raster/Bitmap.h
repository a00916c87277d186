#pragma once
// An off-screen picture with its own canvas. A new bitmap is white; a width or
// height of zero or less is kept at 1, so a bitmap is always valid to draw on.

#include "Canvas.h"
#include "Surface.h"

namespace platform {

class TBitmap {
 public:
  TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FSurface.Width(); }
  int Height() const { return FSurface.Height(); }
  void SetWidth(int width);
  void SetHeight(int height);

  TCanvas* Canvas() { return &FCanvas; }
  const TCanvas* Canvas() const { return &FCanvas; }
  TSurface& Surface() { return FSurface; }
  const TSurface& Surface() const { return FSurface; }

 private:
  TSurface FSurface;
  TCanvas FCanvas;
};

}  // namespace platform
