#pragma once
// A drawing surface's canvas, with the rules of a Windows-style canvas:
// a one-pixel solid pen, LineTo leaves out its end pixel, rectangles and
// ellipses exclude their right and bottom edges, and everything is clipped.

#include <cstddef>

#include "Color.h"
#include "Surface.h"
#include "Types.h"

namespace platform {

enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

class TCanvas {
 public:
  explicit TCanvas(TSurface* surface) : FSurface(surface) {}

  TPen Pen;
  TBrush Brush;

  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int x, int y) { FPenPos = TPoint{x, y}; }
  void LineTo(int x, int y);

  // Outline with the pen, inside with the brush unless the brush is clear.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  // Fills with the brush colour; a clear brush fills nothing.
  void FillRect(const TRect& rect);
  // Copies `sourceRect` of `source` into `destRect` of this canvas, stretching it
  // to fit with nearest-neighbour sampling. Source pixels outside the source
  // surface count as black.
  void CopyRect(const TRect& destRect, const TCanvas& source, const TRect& sourceRect);

  TColor Pixel(int x, int y) const { return FSurface->PixelColor(x, y); }
  TSurface& Surface() { return *FSurface; }
  const TSurface& Surface() const { return *FSurface; }

 private:
  // Any line with an end outside the surface: clipped along the major axis first,
  // so far-off coordinates cost no more than the visible part.
  void SlowLine(int x0, int y0, int x1, int y1, TPixel pixel);

  TSurface* FSurface;
  TPoint FPenPos;
};

// Inline so that the common case, a short line wholly inside the surface, costs
// a few nanoseconds; forced, because GCC at -O2 otherwise keeps it out of line
// and the call alone is a sizeable part of that. The pixels are those of the closed form used by SlowLine:
// for step k = 0..n-1 along the major axis (n = |major delta|), the minor offset
// is floor((2*k*|minor delta| + n) / (2*n)). Here the error term e tracks that
// division's remainder minus 2n, starting at -n for k = 0, so both paths agree.
[[gnu::always_inline]] inline void TCanvas::LineTo(int x, int y) {
  const int x0 = FPenPos.X;
  const int y0 = FPenPos.Y;
  FPenPos = TPoint{x, y};
  const TPixel pixel = ColorToPixel(Pen.Color);
  const int width = FSurface->Width();
  const unsigned w = unsigned(width);
  const unsigned h = unsigned(FSurface->Height());
  if (!(unsigned(x0) < w && unsigned(x) < w && unsigned(y0) < h && unsigned(y) < h)) [[unlikely]] {
    SlowLine(x0, y0, x, y, pixel);
    return;
  }
  // Both ends inside, so every delta is below kMaxSide and int arithmetic is
  // safe. Short lines in every direction are the common case, so the
  // direction is picked with selects rather than separate loops per octant.
  const int dx = x - x0;
  const int dy = y - y0;
  const int adx = dx < 0 ? -dx : dx;
  const int ady = dy < 0 ? -dy : dy;
  const int stepX = (dx >> 31) | 1;  // -1 or +1
  const int stepY = (dy >> 31) | 1;
  const std::ptrdiff_t rowStep = std::ptrdiff_t(stepY) * width;
  const bool xMajor = adx >= ady;
  const int n = xMajor ? adx : ady;
  const int twiceMinor = 2 * (xMajor ? ady : adx);
  const std::ptrdiff_t majorStep = xMajor ? std::ptrdiff_t(stepX) : rowStep;
  const std::ptrdiff_t minorStep = xMajor ? rowStep : std::ptrdiff_t(stepX);
  if (n == 0) return;
  const int twiceN = 2 * n;
  const std::ptrdiff_t diagonalStep = majorStep + minorStep;

  TPixel* p = FSurface->Row(y0) + x0;
  *p = pixel;
  for (int k = n - 1, e = -n; k > 0; --k) {
    e += twiceMinor;
    const bool advance = e >= 0;  // the minor coordinate steps too
    e = advance ? e - twiceN : e;
    p += advance ? diagonalStep : majorStep;
    *p = pixel;
  }

  // The last pixel drawn, which with the first spans the changed box. At step
  // n-1 the closed form gives a minor offset of m - 1 when 2m > n, else m
  // (m = |minor delta|), so the loop need not count its minor steps.
  const int minorDelta = twiceMinor / 2;
  const int lastMinor = minorDelta - int(twiceMinor > n);
  const int lastX = x0 + stepX * (xMajor ? n - 1 : lastMinor);
  const int lastY = y0 + stepY * (xMajor ? lastMinor : n - 1);
  FSurface->Invalidate(x0 < lastX ? x0 : lastX, y0 < lastY ? y0 : lastY,
                       (x0 > lastX ? x0 : lastX) + 1, (y0 > lastY ? y0 : lastY) + 1);
}

}  // namespace platform
