#include "Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;
// Only the ellipse test needs it: squared box sides of up to 2^32 multiply to
// nearly 2^128, and the test must stay exact for any int coordinates.
__extension__ using u128 = unsigned __int128;

constexpr TPixel kBlackPixel = 0xFF000000u;

// Collects the box of the pixels an operation changed, so that the operation
// invalidates once, and not at all when everything fell outside the surface.
struct TChangedBox {
  int Left = INT_MAX;
  int Top = INT_MAX;
  int Right = INT_MIN;
  int Bottom = INT_MIN;

  void Add(int left, int top, int right, int bottom) {
    Left = std::min(Left, left);
    Top = std::min(Top, top);
    Right = std::max(Right, right);
    Bottom = std::max(Bottom, bottom);
  }
  void Report(TSurface& surface) const {
    if (Left < Right && Top < Bottom) surface.Invalidate(Left, Top, Right, Bottom);
  }
};

// Fills [left, right) x [top, bottom), clipped to the surface. The bounds are
// 64-bit because callers derive them from int coordinates plus or minus one.
void FillBlock(TSurface& surface, i64 left, i64 top, i64 right, i64 bottom, TPixel pixel,
               TChangedBox& changed) {
  left = std::max<i64>(left, 0);
  top = std::max<i64>(top, 0);
  right = std::min<i64>(right, surface.Width());
  bottom = std::min<i64>(bottom, surface.Height());
  if (left >= right || top >= bottom) return;
  const std::size_t count = std::size_t(right - left);
  // Only the first row is filled pixel by pixel; the others are copies of it,
  // which memcpy does faster than a fill loop the compiler may not vectorise.
  const TPixel* first = surface.Row(int(top)) + left;
  std::fill_n(surface.Row(int(top)) + left, count, pixel);
  for (i64 y = top + 1; y < bottom; ++y) std::memcpy(surface.Row(int(y)) + left, first, count * sizeof(TPixel));
  changed.Add(int(left), int(top), int(right), int(bottom));
}

// The line's minor-axis offset at major step k: floor((2*k*minor + n) / (2*n)),
// i.e. k*minor/n rounded half up. With k*minor = q*n + r (0 <= r < n) that is
// q, plus one when 2r >= n; the split keeps every product inside 64 bits even
// for deltas of nearly 2^32 (k < n and minor <= n).
i64 MinorOffset(i64 k, u64 minor, u64 n) {
  const u64 product = u64(k) * minor;
  const u64 q = product / n;
  const u64 r = product % n;
  return i64(q + (2 * r >= n ? 1 : 0));
}

i64 FloorHalf(i64 v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// One row of an ellipse: the pixels [Left, Right) whose centres lie inside.
struct TSpan {
  i64 Left = 0;
  i64 Right = 0;
  bool IsEmpty() const { return Right <= Left; }
};

// The ellipse inscribed in the box [left, left+width) x [top, top+height).
// In doubled coordinates, with X = 2x+1-(2*left+width) and Y likewise, a pixel
// centre is inside when X^2*H^2 + Y^2*W^2 <= W^2*H^2 (W, H the box sides).
class TEllipseRows {
 public:
  TEllipseRows(i64 left, i64 top, i64 width, i64 height)
      : FLeft(left), FTop(top), FWidth(width), FHeight(height),
        FHeightSquared(u64(height) * u64(height)) {}

  TSpan Row(i64 y) const {
    if (y < FTop || y >= FTop + FHeight) return TSpan{};
    const i64 centreY = 2 * (y - FTop) + 1 - FHeight;  // |centreY| < FHeight
    const u64 absY = u64(centreY < 0 ? -centreY : centreY);
    const u128 limit = u128(u64(FWidth) * u64(FWidth)) * (FHeightSquared - absY * absY);
    auto inside = [&](i64 x) { return u128(u64(x) * u64(x)) * FHeightSquared <= limit; };

    // Largest doubled offset |X| inside the ellipse: a floating estimate, made
    // exact by the integer test. No pixel of the box has |X| >= W.
    const long double ratio = static_cast<long double>(centreY) / static_cast<long double>(FHeight);
    const long double estimate = static_cast<long double>(FWidth) * std::sqrt(std::max(0.0L, 1.0L - ratio * ratio));
    i64 reach = std::clamp<i64>(i64(estimate), 0, FWidth - 1);
    while (reach + 1 < FWidth && inside(reach + 1)) ++reach;
    while (reach > 0 && !inside(reach)) --reach;

    // Pixels with |2x+1-S| <= reach, S = 2*left+width; the span is symmetric
    // about the centre, and empty when the parity of X skips every value.
    const i64 sum = 2 * FLeft + FWidth;
    const i64 right = FloorHalf(sum - 1 + reach);
    return TSpan{sum - 1 - right, right + 1};
  }

 private:
  i64 FLeft;
  i64 FTop;
  i64 FWidth;
  i64 FHeight;
  u64 FHeightSquared;
};

}  // namespace

void TCanvas::SlowLine(int x0, int y0, int x1, int y1, TPixel pixel) {
  const i64 dx = i64(x1) - x0;
  const i64 dy = i64(y1) - y0;
  const u64 adx = u64(dx < 0 ? -dx : dx);
  const u64 ady = u64(dy < 0 ? -dy : dy);
  const bool xMajor = adx >= ady;
  const u64 n = xMajor ? adx : ady;
  const u64 minor = xMajor ? ady : adx;
  if (n == 0) return;

  const i64 width = FSurface->Width();
  const i64 height = FSurface->Height();
  const i64 major0 = xMajor ? x0 : y0;
  const i64 minor0 = xMajor ? y0 : x0;
  const i64 majorSize = xMajor ? width : height;
  const i64 minorSize = xMajor ? height : width;
  const bool majorUp = (xMajor ? dx : dy) >= 0;
  const bool minorUp = (xMajor ? dy : dx) >= 0;
  const i64 lastStep = i64(n - 1);

  // Steps whose major coordinate major0 +/- k lies on the surface.
  i64 kLo = majorUp ? std::max<i64>(0, -major0) : std::max<i64>(0, major0 - (majorSize - 1));
  i64 kHi = majorUp ? std::min(lastStep, majorSize - 1 - major0) : std::min(lastStep, major0);
  if (kLo > kHi) return;

  // Offsets that keep the minor coordinate minor0 +/- offset on the surface.
  const i64 offsetLo = minorUp ? -minor0 : minor0 - (minorSize - 1);
  const i64 offsetHi = minorUp ? minorSize - 1 - minor0 : minor0;

  // The offset never decreases with k, so the steps with an offset in range
  // form one interval; bisection finds its ends in O(log n) whatever the span.
  auto offsetAt = [&](i64 k) { return MinorOffset(k, minor, n); };
  if (offsetAt(kHi) < offsetLo) return;
  {
    i64 lo = kLo;
    i64 hi = kHi;
    while (lo < hi) {
      const i64 mid = lo + (hi - lo) / 2;
      if (offsetAt(mid) >= offsetLo) hi = mid; else lo = mid + 1;
    }
    kLo = lo;
  }
  if (offsetAt(kLo) > offsetHi) return;
  {
    i64 lo = kLo;
    i64 hi = kHi;
    while (lo < hi) {
      const i64 mid = lo + (hi - lo + 1) / 2;
      if (offsetAt(mid) <= offsetHi) lo = mid; else hi = mid - 1;
    }
    kHi = lo;
  }

  // Every step in [kLo, kHi] is now on the surface. Walk it with the remainder
  // of 2*k*minor + n modulo 2n, which is what MinorOffset would recompute.
  const u64 twiceN = 2 * n;
  const u64 twiceMinor = 2 * minor;
  const u64 product = u64(kLo) * minor;
  u64 remainder = 2 * (product % n) + n;
  if (remainder >= twiceN) remainder -= twiceN;

  const i64 firstOffset = offsetAt(kLo);
  const i64 lastOffset = offsetAt(kHi);
  const i64 firstMajor = majorUp ? major0 + kLo : major0 - kLo;
  const i64 lastMajor = majorUp ? major0 + kHi : major0 - kHi;
  const i64 firstMinor = minorUp ? minor0 + firstOffset : minor0 - firstOffset;
  const i64 lastMinor = minorUp ? minor0 + lastOffset : minor0 - lastOffset;
  const int firstX = int(xMajor ? firstMajor : firstMinor);
  const int firstY = int(xMajor ? firstMinor : firstMajor);
  const int lastX = int(xMajor ? lastMajor : lastMinor);
  const int lastY = int(xMajor ? lastMinor : lastMajor);

  const std::ptrdiff_t stepX = (xMajor ? majorUp : minorUp) ? 1 : -1;
  const std::ptrdiff_t stepY = ((xMajor ? minorUp : majorUp) ? 1 : -1) * std::ptrdiff_t(width);
  const std::ptrdiff_t majorStep = xMajor ? stepX : stepY;
  const std::ptrdiff_t minorStep = xMajor ? stepY : stepX;

  TPixel* p = FSurface->Row(firstY) + firstX;
  *p = pixel;
  for (i64 k = kLo; k < kHi; ++k) {
    remainder += twiceMinor;
    if (remainder >= twiceN) {
      remainder -= twiceN;
      p += minorStep;
    }
    p += majorStep;
    *p = pixel;
  }

  FSurface->Invalidate(std::min(firstX, lastX), std::min(firstY, lastY), std::max(firstX, lastX) + 1,
                       std::max(firstY, lastY) + 1);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const i64 left = std::min(x1, x2);
  const i64 right = std::max(x1, x2);
  const i64 top = std::min(y1, y2);
  const i64 bottom = std::max(y1, y2);
  if (right - left < 1 || bottom - top < 1) return;

  const TPixel pen = ColorToPixel(Pen.Color);
  TChangedBox changed;
  FillBlock(*FSurface, left, top, right, top + 1, pen, changed);
  FillBlock(*FSurface, left, bottom - 1, right, bottom, pen, changed);
  FillBlock(*FSurface, left, top + 1, left + 1, bottom - 1, pen, changed);
  FillBlock(*FSurface, right - 1, top + 1, right, bottom - 1, pen, changed);
  if (Brush.Style != TBrushStyle::bsClear) {
    FillBlock(*FSurface, left + 1, top + 1, right - 1, bottom - 1, ColorToPixel(Brush.Color), changed);
  }
  changed.Report(*FSurface);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const i64 left = std::min(x1, x2);
  const i64 right = std::max(x1, x2);
  const i64 top = std::min(y1, y2);
  const i64 bottom = std::max(y1, y2);
  if (right - left < 1 || bottom - top < 1) return;
  // Rows and columns of the box that are on the surface; the rest are never computed.
  const i64 firstRow = std::max<i64>(top, 0);
  const i64 endRow = std::min<i64>(bottom, FSurface->Height());
  if (firstRow >= endRow || std::max<i64>(left, 0) >= std::min<i64>(right, FSurface->Width())) return;

  const TPixel pen = ColorToPixel(Pen.Color);
  const bool filled = Brush.Style != TBrushStyle::bsClear;
  const TPixel brush = ColorToPixel(Brush.Color);
  const TEllipseRows rows(left, top, right - left, bottom - top);
  TChangedBox changed;

  TSpan above = rows.Row(firstRow - 1);
  TSpan span = rows.Row(firstRow);
  for (i64 y = firstRow; y < endRow; ++y) {
    const TSpan below = rows.Row(y + 1);
    if (!span.IsEmpty()) {
      // Interior pixels have all four neighbours inside: not the ends of their
      // own span, and inside the spans above and below.
      const i64 innerLeft = std::max({span.Left + 1, above.Left, below.Left});
      const i64 innerRight = std::min({span.Right - 1, above.Right, below.Right});
      if (innerLeft < innerRight) {
        FillBlock(*FSurface, span.Left, y, innerLeft, y + 1, pen, changed);
        FillBlock(*FSurface, innerRight, y, span.Right, y + 1, pen, changed);
        if (filled) FillBlock(*FSurface, innerLeft, y, innerRight, y + 1, brush, changed);
      } else {
        FillBlock(*FSurface, span.Left, y, span.Right, y + 1, pen, changed);
      }
    }
    above = span;
    span = below;
  }
  changed.Report(*FSurface);
}

void TCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  TChangedBox changed;
  FillBlock(*FSurface, std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
            std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom), ColorToPixel(Brush.Color),
            changed);
  changed.Report(*FSurface);
}

void TCanvas::CopyRect(const TRect& destRect, const TCanvas& source, const TRect& sourceRect) {
  const i64 destWidth = i64(destRect.Right) - destRect.Left;
  const i64 destHeight = i64(destRect.Bottom) - destRect.Top;
  const i64 sourceWidth = i64(sourceRect.Right) - sourceRect.Left;
  const i64 sourceHeight = i64(sourceRect.Bottom) - sourceRect.Top;
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;

  const int left = int(std::max<i64>(destRect.Left, 0));
  const int top = int(std::max<i64>(destRect.Top, 0));
  const int right = int(std::min<i64>(destRect.Right, FSurface->Width()));
  const int bottom = int(std::min<i64>(destRect.Bottom, FSurface->Height()));
  if (left >= right || top >= bottom) return;
  const int columns = right - left;
  const int rowCount = bottom - top;

  // Nearest neighbour: destination offset i samples source offset
  // floor(i * sourceSide / destSide). Both factors are below 2^32, so the
  // product fits in 64 unsigned bits, and the result stays inside sourceRect.
  auto sample = [](i64 offset, i64 sourceSide, i64 destSide, int origin) {
    return int(origin + i64(u64(offset) * u64(sourceSide) / u64(destSide)));
  };
  const TSurface& from = source.Surface();
  std::vector<int> columnMap(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    columnMap[std::size_t(c)] = sample(i64(left) + c - destRect.Left, sourceWidth, destWidth, sourceRect.Left);
  }
  std::vector<int> rowMap(static_cast<std::size_t>(rowCount));
  for (int r = 0; r < rowCount; ++r) {
    rowMap[std::size_t(r)] = sample(i64(top) + r - destRect.Top, sourceHeight, destHeight, sourceRect.Top);
  }

  // The maps never decrease, so the samples that fall off the source surface
  // (and read as black) are a leading and a trailing run of each map.
  auto firstInside = [](const std::vector<int>& map) {
    return int(std::lower_bound(map.begin(), map.end(), 0) - map.begin());
  };
  auto endInside = [](const std::vector<int>& map, int side) {
    return int(std::lower_bound(map.begin(), map.end(), side) - map.begin());
  };
  const int columnFirst = firstInside(columnMap);
  const int columnEnd = std::max(columnFirst, endInside(columnMap, from.Width()));
  const int rowFirst = firstInside(rowMap);
  const int rowEnd = std::max(rowFirst, endInside(rowMap, from.Height()));

  // Source rows are addressed relative to sourceOrigin (column) so that a
  // snapshot of part of the surface can stand in for the surface itself.
  const TPixel* sourceBase = from.Pixels();
  std::ptrdiff_t sourceStride = from.Width();
  int sourceOriginX = 0;
  int sourceOriginY = 0;
  std::vector<TPixel> snapshot;
  if (&from == FSurface && columnFirst < columnEnd && rowFirst < rowEnd) {
    // Copying within one surface reads the picture as it was before the copy:
    // take the source pixels this copy needs before overwriting any.
    sourceOriginX = columnMap[std::size_t(columnFirst)];
    sourceOriginY = rowMap[std::size_t(rowFirst)];
    const int snapWidth = columnMap[std::size_t(columnEnd - 1)] - sourceOriginX + 1;
    const int snapHeight = rowMap[std::size_t(rowEnd - 1)] - sourceOriginY + 1;
    snapshot.resize(std::size_t(snapWidth) * std::size_t(snapHeight));
    for (int y = 0; y < snapHeight; ++y) {
      std::memcpy(snapshot.data() + std::size_t(y) * std::size_t(snapWidth), from.Row(sourceOriginY + y) + sourceOriginX,
                  std::size_t(snapWidth) * sizeof(TPixel));
    }
    sourceBase = snapshot.data();
    sourceStride = snapWidth;
  }
  for (int c = columnFirst; c < columnEnd; ++c) columnMap[std::size_t(c)] -= sourceOriginX;

  const bool sameWidth = sourceWidth == destWidth;
  const std::size_t insideCount = std::size_t(columnEnd - columnFirst);
  struct TColumnRun {
    int Dest;
    int Source;
    int Length;
  };
  std::vector<TColumnRun> runs;
  for (int c = columnFirst; c < columnEnd; ++c) {
    const int sourceColumn = columnMap[std::size_t(c)];
    if (!runs.empty() && runs.back().Source + runs.back().Length == sourceColumn &&
        runs.back().Dest + runs.back().Length == c)
      ++runs.back().Length;
    else
      runs.push_back(TColumnRun{c, sourceColumn, 1});
  }
  const TPixel* previousOut = nullptr;
  int previousSourceRow = INT_MIN;
  for (int r = 0; r < rowCount; ++r) {
    TPixel* out = FSurface->Row(top + r) + left;
    const int sourceRow = rowMap[std::size_t(r)];
    if (r < rowFirst || r >= rowEnd) {
      std::fill_n(out, columns, kBlackPixel);
      continue;
    }
    if (sourceRow == previousSourceRow) {
      // Vertical enlargement repeats a source row: the row just written is it.
      std::memcpy(out, previousOut, std::size_t(columns) * sizeof(TPixel));
      previousOut = out;
      continue;
    }
    const TPixel* in = sourceBase + std::ptrdiff_t(sourceRow - sourceOriginY) * sourceStride;
    std::fill_n(out, columnFirst, kBlackPixel);
    if (insideCount > 0) {
      if (sameWidth) {
        std::memcpy(out + columnFirst, in + columnMap[std::size_t(columnFirst)], insideCount * sizeof(TPixel));
      } else {
        // A shrink or stretch by a little keeps long runs of consecutive
        // source columns; each run is one memcpy.
        for (const TColumnRun& run : runs)
          std::memcpy(out + run.Dest, in + run.Source, std::size_t(run.Length) * sizeof(TPixel));
      }
    }
    std::fill_n(out + columnEnd, columns - columnEnd, kBlackPixel);
    previousOut = out;
    previousSourceRow = sourceRow;
  }
  FSurface->Invalidate(left, top, right, bottom);
}

}  // namespace platform
