#pragma once
// A drawing surface's canvas, with the rules of a Windows-style canvas:
// a one-pixel solid pen, LineTo leaves out its end pixel, rectangles and
// ellipses exclude their right and bottom edges, and everything is clipped.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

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
  // CopyRect, then `wipe` (in the source's own coordinates) filled on the
  // source with the source's brush: the same pixels as the two one after the
  // other. Each row of `wipe` is filled as soon as the copy has read past it,
  // while it is still in the processor's cache; a copy within one surface
  // does the two in turn. Only the destination pixels inside `within` are
  // written (the wipe is whole).
  //
  // `changed`, tiles of the source's shape, limits both to the pixels that
  // sample or lie in a marked tile. The caller knows that elsewhere, and
  // where the copy falls off the source, the destination already shows what
  // the copy would write, and the source holds its brush's colour. A copy
  // within one surface, and tiles of another shape, are whole.
  void CopyRectThenWipe(const TRect& destRect, TCanvas& source, const TRect& sourceRect, const TRect& wipe,
                        const TRect& within = kEverywhere, const TTileMap* changed = nullptr);
  static constexpr TRect kEverywhere{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

  TColor Pixel(int x, int y) const { return FSurface->PixelColor(x, y); }
  TSurface& Surface() { return *FSurface; }
  const TSurface& Surface() const { return *FSurface; }

 private:
  struct TRowWiper;
  void Copy(const TRect& destRect, const TCanvas& source, const TRect& sourceRect, TRowWiper* wiper,
            const TRect& within, const TTileMap* only);
  // canvas_test draws lines through each path below directly, to compare them.
  friend struct TCanvasLinePaths;

  // The three ways a line is drawn; LineTo picks one. All draw the same pixels.
  //
  // Both ends on the surface and 1 <= max(|dx|, |dy|) <= kShortReach: the
  // drawing loop's lines, a few pixels long in every direction. A fixed number
  // of stores from a table, with no branch that depends on the line.
  void ShortLine(int x0, int y0, int x1, int y1, TPixel pixel);
  // Both ends on the surface, any length.
  void InsideLine(int x0, int y0, int x1, int y1, TPixel pixel);
  // Any line with an end outside the surface: clipped along the major axis first,
  // so far-off coordinates cost no more than the visible part.
  void SlowLine(int x0, int y0, int x1, int y1, TPixel pixel);

  // Short lines are those with both deltas within +-kShortReach.
  static constexpr int kShortReach = 8;
  static constexpr int kShortSide = 2 * kShortReach + 1;
  static constexpr std::size_t ShortIndex(int dx, int dy) {
    return std::size_t(dy + kShortReach) * std::size_t(kShortSide) + std::size_t(dx + kShortReach);
  }
  // The pixels of the short line (dx, dy) as offsets from its start: x and y
  // of step k at XY[2k] and XY[2k+1], for k = 0..kShortReach-1. Steps from n
  // = max(|dx|, |dy|) on repeat step n-1, so that drawing all of them draws
  // the line and nothing else. int16 pairs, so that one multiply-add per
  // pixel turns them into places in the pixel block.
  struct alignas(16) TShortSteps {
    std::int16_t XY[2 * kShortReach];
  };
  // The box of those pixels, from the start, right and bottom exclusive.
  struct TShortBox {
    std::int8_t Left, Top, Right, Bottom;
  };
  static const std::array<TShortSteps, kShortSide * kShortSide> kShortSteps;
  static const std::array<TShortBox, kShortSide * kShortSide> kShortBoxes;

  TSurface* FSurface;
  TPoint FPenPos;
};

// Inline so that the common case, a short line wholly inside the surface, costs
// a few nanoseconds; forced, because GCC at -O2 otherwise keeps it out of line
// and the call alone is a sizeable part of that. Every path draws the pixels of
// the closed form: for step k = 0..n-1 along the major axis (n = |major
// delta|, x-major when |dx| >= |dy|), the minor offset is
// floor((2*k*|minor delta| + n) / (2*n)); the end pixel is left out, and a
// line of length zero draws nothing.
[[gnu::always_inline]] inline void TCanvas::LineTo(int x, int y) {
  const int x0 = FPenPos.X;
  const int y0 = FPenPos.Y;
  FPenPos = TPoint{x, y};
  const TPixel pixel = ColorToPixel(Pen.Color);
  const unsigned w = unsigned(FSurface->Width());
  const unsigned h = unsigned(FSurface->Height());
  if (!(unsigned(x0) < w && unsigned(x) < w && unsigned(y0) < h && unsigned(y) < h)) [[unlikely]] {
    SlowLine(x0, y0, x, y, pixel);
    return;
  }
  // Both ends inside, so every delta is below kMaxSide and int arithmetic is safe.
  const int dx = x - x0;
  const int dy = y - y0;
  if ((dx | dy) == 0) return;
  const unsigned reachX = unsigned(dx + kShortReach);
  const unsigned reachY = unsigned(dy + kShortReach);
  if ((reachX > reachY ? reachX : reachY) <= unsigned(2 * kShortReach)) [[likely]] {
    ShortLine(x0, y0, x, y, pixel);
    return;
  }
  InsideLine(x0, y0, x, y, pixel);
}

[[gnu::always_inline]] inline void TCanvas::ShortLine(int x0, int y0, int x1, int y1, TPixel pixel) {
  const std::size_t line = ShortIndex(x1 - x0, y1 - y0);
  const TShortSteps& steps = kShortSteps[line];
  // A pixel's place in the block is origin + x + y * width, which fits an int:
  // every pixel drawn lies on the surface. x, y and the width fit an int16.
  const int width = FSurface->Width();
  const int origin = y0 * width + x0;
  TPixel* const pixels = FSurface->Pixels();
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i factors = _mm_set1_epi32(width << 16 | 1);
  const __m128i origins = _mm_set1_epi32(origin);
  for (int k = 0; k < kShortReach; k += 4) {
    const __m128i xy = _mm_load_si128(reinterpret_cast<const __m128i*>(steps.XY + 2 * k));
    const __m128i places = _mm_add_epi32(_mm_madd_epi16(xy, factors), origins);
    // Two places per 64-bit register: fewer moves out of the vector.
    const std::uint64_t first = std::uint64_t(_mm_cvtsi128_si64(places));
    const std::uint64_t second = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(places, places)));
    pixels[std::uint32_t(first)] = pixel;
    pixels[first >> 32] = pixel;
    pixels[std::uint32_t(second)] = pixel;
    pixels[second >> 32] = pixel;
  }
#else
  for (int k = 0; k < kShortReach; ++k)
    pixels[std::uint32_t(origin + steps.XY[2 * k] + steps.XY[2 * k + 1] * width)] = pixel;
#endif
  const TShortBox& box = kShortBoxes[line];
  FSurface->Invalidate(x0 + box.Left, y0 + box.Top, x0 + box.Right, y0 + box.Bottom);
}

// A walk along the major axis. The error term e tracks the closed form's
// division remainder minus 2n, starting at -n for k = 0, so the walk and the
// closed form agree.
inline void TCanvas::InsideLine(int x0, int y0, int x, int y, TPixel pixel) {
  const int width = FSurface->Width();
  // The direction is picked with selects rather than separate loops per octant.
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
