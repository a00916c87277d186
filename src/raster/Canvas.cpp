#include "Canvas.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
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

// A box of a surface's pixels, [Left, Right) x [Top, Bottom), inside it.
struct TSurfaceBox {
  int Left, Top, Right, Bottom;
  bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
};

// [left, right) x [top, bottom) clipped to the surface. The bounds are 64-bit
// because callers derive them from int coordinates plus or minus one.
TSurfaceBox ClippedBox(const TSurface& surface, i64 left, i64 top, i64 right, i64 bottom) {
  return TSurfaceBox{int(std::max<i64>(left, 0)), int(std::max<i64>(top, 0)),
                     int(std::min<i64>(right, surface.Width())), int(std::min<i64>(bottom, surface.Height()))};
}

// A rectangle given by two opposite corners in either order, clipped.
TSurfaceBox ClippedBox(const TSurface& surface, const TRect& rect) {
  return ClippedBox(surface, std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                    std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom));
}

// Fills the rows [from, to) of a box that is not empty. Only its first row is
// filled pixel by pixel; the others are copies of it, which memcpy does
// faster than a fill loop the compiler may not vectorise. The first row is
// filled by the call whose rows begin with it, before any other row.
void FillRows(TSurface& surface, const TSurfaceBox& box, TPixel pixel, int from, int to) {
  const std::size_t count = std::size_t(box.Right - box.Left);
  const TPixel* first = surface.Row(box.Top) + box.Left;
  for (int y = from; y < to; ++y) {
    TPixel* out = surface.Row(y) + box.Left;
    if (y == box.Top)
      std::fill_n(out, count, pixel);
    else
      std::memcpy(out, first, count * sizeof(TPixel));
  }
}

// Fills [left, right) x [top, bottom), clipped to the surface.
void FillBlock(TSurface& surface, i64 left, i64 top, i64 right, i64 bottom, TPixel pixel,
               TChangedBox& changed) {
  const TSurfaceBox box = ClippedBox(surface, left, top, right, bottom);
  if (box.IsEmpty()) return;
  FillRows(surface, box, pixel, box.Top, box.Bottom);
  changed.Add(box.Left, box.Top, box.Right, box.Bottom);
}

// The box of a shape given by two opposite corners in either order, right
// and bottom exclusive; nothing where it is less than a pixel either way.
struct TShapeBox {
  i64 Left, Top, Right, Bottom;
};
std::optional<TShapeBox> ShapeBox(int x1, int y1, int x2, int y2) {
  const TShapeBox box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  if (box.Right - box.Left < 1 || box.Bottom - box.Top < 1) return std::nullopt;
  return box;
}

// The line's minor-axis offset at major step k: floor((2*k*minor + n) / (2*n)),
// i.e. k*minor/n rounded half up. With k*minor = q*n + r (0 <= r < n) that is
// q, plus one when 2r >= n; the split keeps every product inside 64 bits even
// for deltas of nearly 2^32 (k < n and minor <= n).
constexpr i64 MinorOffset(i64 k, u64 minor, u64 n) {
  const u64 product = u64(k) * minor;
  const u64 q = product / n;
  const u64 r = product % n;
  return i64(q + (2 * r >= n ? 1 : 0));
}

i64 FloorHalf(i64 v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// A line in the frame of its major axis, along which every step moves one
// pixel; the minor coordinate moves by MinorOffset. Steps are k = 0..Steps-1:
// the end pixel is left out.
struct TLineSteps {
  bool XMajor;
  u64 Steps;  // n, the size of the major delta
  u64 Minor;  // the size of the minor delta
  i64 Major0;
  i64 Minor0;
  bool MajorUp;
  bool MinorUp;

  constexpr i64 OffsetAt(i64 k) const { return MinorOffset(k, Minor, Steps); }
  constexpr i64 MajorAt(i64 k) const { return MajorUp ? Major0 + k : Major0 - k; }
  constexpr i64 MinorAt(i64 k) const { return MinorUp ? Minor0 + OffsetAt(k) : Minor0 - OffsetAt(k); }
  constexpr int XAt(i64 k) const { return int(XMajor ? MajorAt(k) : MinorAt(k)); }
  constexpr int YAt(i64 k) const { return int(XMajor ? MinorAt(k) : MajorAt(k)); }
};

constexpr TLineSteps LineSteps(int x0, int y0, int x1, int y1) {
  const i64 dx = i64(x1) - x0;
  const i64 dy = i64(y1) - y0;
  const u64 adx = u64(dx < 0 ? -dx : dx);
  const u64 ady = u64(dy < 0 ? -dy : dy);
  const bool xMajor = adx >= ady;
  return TLineSteps{.XMajor = xMajor,
                    .Steps = xMajor ? adx : ady,
                    .Minor = xMajor ? ady : adx,
                    .Major0 = xMajor ? x0 : y0,
                    .Minor0 = xMajor ? y0 : x0,
                    .MajorUp = (xMajor ? dx : dy) >= 0,
                    .MinorUp = (xMajor ? dy : dx) >= 0};
}

// The first k in [lo, hi] where `holds` is true, for a `holds` that is true at
// hi and stays true once it is.
template <class Predicate>
i64 FirstStepWhere(i64 lo, i64 hi, Predicate holds) {
  while (lo < hi) {
    const i64 mid = lo + (hi - lo) / 2;
    if (holds(mid)) hi = mid; else lo = mid + 1;
  }
  return lo;
}

// The last k in [lo, hi] where `holds` is true, for a `holds` that is true at
// lo and stays false once it is not.
template <class Predicate>
i64 LastStepWhere(i64 lo, i64 hi, Predicate holds) {
  while (lo < hi) {
    const i64 mid = lo + (hi - lo + 1) / 2;
    if (holds(mid)) lo = mid; else hi = mid - 1;
  }
  return lo;
}

struct TStepRange {
  i64 First;
  i64 Last;
};

// The steps whose pixel lies on a width x height surface, if any. Those with
// the major coordinate on it are an interval; the minor offset never decreases
// with k, so those with the minor coordinate on it are one too, and bisection
// finds its ends in O(log n) whatever the span.
std::optional<TStepRange> StepsOnSurface(const TLineSteps& line, i64 width, i64 height) {
  const i64 majorSize = line.XMajor ? width : height;
  const i64 minorSize = line.XMajor ? height : width;
  const i64 lastStep = i64(line.Steps - 1);
  i64 first = line.MajorUp ? std::max<i64>(0, -line.Major0) : std::max<i64>(0, line.Major0 - (majorSize - 1));
  i64 last = line.MajorUp ? std::min(lastStep, majorSize - 1 - line.Major0) : std::min(lastStep, line.Major0);
  if (first > last) return std::nullopt;

  // Offsets that keep the minor coordinate Minor0 +/- offset on the surface.
  const i64 offsetLo = line.MinorUp ? -line.Minor0 : line.Minor0 - (minorSize - 1);
  const i64 offsetHi = line.MinorUp ? minorSize - 1 - line.Minor0 : line.Minor0;
  if (line.OffsetAt(last) < offsetLo) return std::nullopt;
  first = FirstStepWhere(first, last, [&](i64 k) { return line.OffsetAt(k) >= offsetLo; });
  if (line.OffsetAt(first) > offsetHi) return std::nullopt;
  last = LastStepWhere(first, last, [&](i64 k) { return line.OffsetAt(k) <= offsetHi; });
  return TStepRange{first, last};
}

// Plots steps that are all on the surface. The walk keeps the remainder of
// 2*k*minor + n modulo 2n, which is what MinorOffset would recompute.
void PlotSteps(TSurface& surface, const TLineSteps& line, TStepRange steps, TPixel pixel) {
  const u64 twiceN = 2 * line.Steps;
  const u64 twiceMinor = 2 * line.Minor;
  const u64 product = u64(steps.First) * line.Minor;
  u64 remainder = 2 * (product % line.Steps) + line.Steps;
  if (remainder >= twiceN) remainder -= twiceN;

  const std::ptrdiff_t stepX = (line.XMajor ? line.MajorUp : line.MinorUp) ? 1 : -1;
  const std::ptrdiff_t stepY = ((line.XMajor ? line.MinorUp : line.MajorUp) ? 1 : -1) * std::ptrdiff_t(surface.Width());
  const std::ptrdiff_t majorStep = line.XMajor ? stepX : stepY;
  const std::ptrdiff_t minorStep = line.XMajor ? stepY : stepX;

  const int firstX = line.XAt(steps.First);
  const int firstY = line.YAt(steps.First);
  TPixel* p = surface.Row(firstY) + firstX;
  *p = pixel;
  for (i64 k = steps.First; k < steps.Last; ++k) {
    remainder += twiceMinor;
    if (remainder >= twiceN) {
      remainder -= twiceN;
      p += minorStep;
    }
    p += majorStep;
    *p = pixel;
  }

  const int lastX = line.XAt(steps.Last);
  const int lastY = line.YAt(steps.Last);
  surface.Invalidate(std::min(firstX, lastX), std::min(firstY, lastY), std::max(firstX, lastX) + 1,
                     std::max(firstY, lastY) + 1);
}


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

// Where each destination column (or row) of a stretching copy samples the
// source: Map[i] for the i-th clipped destination position. Nearest
// neighbour: destination offset d samples source offset
// floor(d * sourceSide / destSide). Both factors are below 2^32, so the
// product fits in 64 unsigned bits, and the result stays inside the source
// rectangle. Positions [First, End) sample the source surface; the others fall
// off it and read as black.
struct TSampleMap {
  std::vector<int> Map;
  int First = 0;
  int End = 0;
};

// `clippedStart` is the first destination position on the surface, `count`
// how many there are; the rectangles' sides are along the same axis.
TSampleMap SampleMap(i64 clippedStart, int count, i64 destStart, i64 destSide, i64 sourceStart, i64 sourceSide,
                     int sourceSurfaceSide) {
  TSampleMap result;
  result.Map.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const u64 offset = u64(clippedStart + i - destStart);
    result.Map[std::size_t(i)] = int(sourceStart + i64(offset * u64(sourceSide) / u64(destSide)));
  }
  // The map never decreases, so the positions that fall off the source are a
  // leading and a trailing run.
  result.First = int(std::lower_bound(result.Map.begin(), result.Map.end(), 0) - result.Map.begin());
  result.End = std::max(result.First,
                        int(std::lower_bound(result.Map.begin(), result.Map.end(), sourceSurfaceSide) - result.Map.begin()));
  return result;
}

// The source pixels a copy reads: the source surface itself, or, when a copy
// reads and writes one surface, a snapshot of the part it needs, taken before
// anything is overwritten, so that it reads the picture as it was.
class TSourcePixels {
 public:
  TSourcePixels(const TSurface& from, bool snapshot, const TSampleMap& columns, const TSampleMap& rows)
      : FBase(from.Pixels()), FStride(from.Width()) {
    if (!snapshot || columns.First >= columns.End || rows.First >= rows.End) return;
    FOriginX = columns.Map[std::size_t(columns.First)];
    FOriginY = rows.Map[std::size_t(rows.First)];
    const int width = columns.Map[std::size_t(columns.End - 1)] - FOriginX + 1;
    const int height = rows.Map[std::size_t(rows.End - 1)] - FOriginY + 1;
    FSnapshot.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
      std::memcpy(FSnapshot.data() + std::size_t(y) * std::size_t(width), from.Row(FOriginY + y) + FOriginX,
                  std::size_t(width) * sizeof(TPixel));
    }
    FBase = FSnapshot.data();
    FStride = width;
  }
  TSourcePixels(const TSourcePixels&) = delete;
  TSourcePixels& operator=(const TSourcePixels&) = delete;

  // Source row y, indexed by source column minus OriginX().
  const TPixel* Row(int y) const { return FBase + std::ptrdiff_t(y - FOriginY) * FStride; }
  int OriginX() const { return FOriginX; }

 private:
  std::vector<TPixel> FSnapshot;
  const TPixel* FBase;
  std::ptrdiff_t FStride;
  int FOriginX = 0;
  int FOriginY = 0;
};

// A stretch of destination columns that sample consecutive source columns:
// one memcpy per row. An unstretched copy is one run; a shrink or stretch by
// a little keeps long runs.
struct TColumnRun {
  int Dest;
  int Source;
  int Length;
};

std::vector<TColumnRun> ColumnRuns(const TSampleMap& columns, int sourceOriginX) {
  std::vector<TColumnRun> runs;
  for (int c = columns.First; c < columns.End; ++c) {
    const int sourceColumn = columns.Map[std::size_t(c)] - sourceOriginX;
    if (!runs.empty() && runs.back().Source + runs.back().Length == sourceColumn &&
        runs.back().Dest + runs.back().Length == c)
      ++runs.back().Length;
    else
      runs.push_back(TColumnRun{c, sourceColumn, 1});
  }
  return runs;
}

// The pixel columns [Left, Right) of a row that lie in marked tiles.
struct TStretch {
  int Left;
  int Right;
};

// Appends the stretches of marked tiles of tile row `tileRow` that lie in
// the columns [from, to), which are on the map's surface. They may take in
// an unmarked tile, where writing it changes nothing.
void AddMarkedStretches(const TTileMap& tiles, int tileRow, int from, int to, std::vector<TStretch>& stretches) {
  constexpr int kShift = TTileMap::kColumnShift;
  const std::uint8_t* marks = tiles.Row(tileRow);
  int column = from;
  while (column < to) {
    int tile = column >> kShift;
    if (!marks[tile]) {
      column = (tile + 1) << kShift;
      continue;
    }
    // An unmarked tile between two marked ones is copied through: one
    // longer copy costs less than two (measured, 16-pixel tiles).
    for (;;) {
      if (((tile + 1) << kShift) < to && marks[tile + 1])
        ++tile;
      else if (((tile + 2) << kShift) < to && marks[tile + 2])
        tile += 2;
      else
        break;
    }
    const int end = std::min(to, (tile + 1) << kShift);
    stretches.push_back(TStretch{column, end});
    column = end;
  }
}

// One destination row of `width` pixels from one source row: black where the
// columns fall off the source, the runs in between.
void CopyRow(TPixel* out, int width, const TPixel* in, const TSampleMap& columns,
             const std::vector<TColumnRun>& runs) {
  std::fill_n(out, columns.First, kBlackPixel);
  for (const TColumnRun& run : runs)
    std::memcpy(out + run.Dest, in + run.Source, std::size_t(run.Length) * sizeof(TPixel));
  std::fill_n(out + columns.End, width - columns.End, kBlackPixel);
}

// The copy's rows, limited to the destination pixels that sample a marked
// tile of the source; the others, and those that fall off the source, are
// left as they are. The source is not the destination (no snapshot), so the
// runs' source columns are the surface's own.
// `rowRead(sourceRow)` follows each row's copy.
template <typename TRowRead>
void CopyMarked(TSurface& dest, int left, int top, const TSampleMap& rows, const std::vector<TColumnRun>& runs,
                const TSourcePixels& pixels, const TTileMap& only, TRowRead rowRead) {
  if (runs.empty()) return;  // every column falls off the source
  struct TPiece {
    int Dest;
    int Source;
    int Length;
  };
  std::vector<TPiece> pieces;
  std::vector<TStretch> stretches;
  int piecesRow = -1;
  const TPixel* previousOut = nullptr;
  int previousSourceRow = INT_MIN;
  for (int r = rows.First; r < rows.End; ++r) {
    const int sourceRow = rows.Map[std::size_t(r)];
    const int tileRow = sourceRow >> TTileMap::kRowShift;
    if (tileRow != piecesRow) {
      // The row's marked stretches, cut to each run. The runs' source
      // columns begin and end in order (an enlargement's runs may share one).
      pieces.clear();
      stretches.clear();
      AddMarkedStretches(only, tileRow, runs.front().Source, runs.back().Source + runs.back().Length, stretches);
      std::size_t first = 0;  // the first stretch not wholly left of the run
      for (const TColumnRun& run : runs) {
        const int runEnd = run.Source + run.Length;
        while (first < stretches.size() && stretches[first].Right <= run.Source) ++first;
        for (std::size_t k = first; k < stretches.size() && stretches[k].Left < runEnd; ++k) {
          const int from = std::max(stretches[k].Left, run.Source);
          const int to = std::min(stretches[k].Right, runEnd);
          pieces.push_back(TPiece{run.Dest + from - run.Source, from, to - from});
        }
      }
      piecesRow = tileRow;
    }
    TPixel* out = dest.Row(top + r) + left;
    if (previousOut && sourceRow == previousSourceRow) {
      // Vertical enlargement repeats a source row, which may be wiped by
      // now: the row just written is it.
      for (const TPiece& piece : pieces)
        std::memcpy(out + piece.Dest, previousOut + piece.Dest, std::size_t(piece.Length) * sizeof(TPixel));
    } else {
      const TPixel* in = pixels.Row(sourceRow);
      for (const TPiece& piece : pieces)
        std::memcpy(out + piece.Dest, in + piece.Source, std::size_t(piece.Length) * sizeof(TPixel));
      rowRead(sourceRow);
    }
    previousOut = out;
    previousSourceRow = sourceRow;
  }
}

}  // namespace

// The closed form for every short line, worked out by the compiler: the
// tables are constants in the program. Line (0, 0), never drawn from them, is
// all zero.
constinit const std::array<TCanvas::TShortSteps, TCanvas::kShortSide * TCanvas::kShortSide> TCanvas::kShortSteps =
    [] {
      std::array<TShortSteps, kShortSide * kShortSide> table{};
      for (int dy = -kShortReach; dy <= kShortReach; ++dy) {
        for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
          const TLineSteps line = LineSteps(0, 0, dx, dy);
          for (int k = 0; k < kShortReach && line.Steps > 0; ++k) {
            const i64 step = std::min<i64>(k, i64(line.Steps) - 1);
            table[ShortIndex(dx, dy)].XY[2 * k] = std::int16_t(line.XAt(step));
            table[ShortIndex(dx, dy)].XY[2 * k + 1] = std::int16_t(line.YAt(step));
          }
        }
      }
      return table;
    }();

constinit const std::array<TCanvas::TShortBox, TCanvas::kShortSide * TCanvas::kShortSide> TCanvas::kShortBoxes =
    [] {
      std::array<TShortBox, kShortSide * kShortSide> table{};
      for (int dy = -kShortReach; dy <= kShortReach; ++dy) {
        for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
          const TLineSteps line = LineSteps(0, 0, dx, dy);
          if (line.Steps == 0) continue;
          // The first and the last pixel are opposite corners of the box.
          const int lastX = line.XAt(i64(line.Steps) - 1);
          const int lastY = line.YAt(i64(line.Steps) - 1);
          table[ShortIndex(dx, dy)] = TShortBox{std::int8_t(std::min(0, lastX)), std::int8_t(std::min(0, lastY)),
                                                std::int8_t(std::max(0, lastX) + 1), std::int8_t(std::max(0, lastY) + 1)};
        }
      }
      return table;
    }();

void TCanvas::SlowLine(int x0, int y0, int x1, int y1, TPixel pixel) {
  const TLineSteps line = LineSteps(x0, y0, x1, y1);
  if (line.Steps == 0) return;
  if (const std::optional<TStepRange> steps = StepsOnSurface(line, FSurface->Width(), FSurface->Height()))
    PlotSteps(*FSurface, line, *steps, pixel);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const std::optional<TShapeBox> box = ShapeBox(x1, y1, x2, y2);
  if (!box) return;
  const auto [left, top, right, bottom] = *box;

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
  const std::optional<TShapeBox> box = ShapeBox(x1, y1, x2, y2);
  if (!box) return;
  const auto [left, top, right, bottom] = *box;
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
  const TSurfaceBox box = ClippedBox(*FSurface, rect);
  if (box.IsEmpty()) return;
  FillRows(*FSurface, box, ColorToPixel(Brush.Color), box.Top, box.Bottom);
  FSurface->Invalidate(box.Left, box.Top, box.Right, box.Bottom);
}

// Fills the rows of a box of a surface in order, each once the copy has
// read past it (FillRows: the first row filled is the one the others copy).
// Given tiles, it fills only what lies in the marked ones.
struct TCanvas::TRowWiper {
  TSurface& Surface;
  TPixel Pixel;
  TSurfaceBox Box;  // clipped to the surface; may be empty
  int Next;         // the first row not filled yet
  const TTileMap* Only = nullptr;
  std::vector<TStretch> Stretches{};
  int StretchesRow = -1;  // the tile row the stretches are of

  // Fills the rows above `row` not filled yet.
  void Before(int row) {
    const int end = std::min(row, Box.Bottom);
    if (Next >= end || Box.IsEmpty()) return;
    if (!Only) {
      FillRows(Surface, Box, Pixel, Next, end);
      Next = end;
      return;
    }
    // Within a tile row the stretches are the same: each is a box of its
    // own for FillRows, from the tile row's first row in the box.
    while (Next < end) {
      const int tileRow = Next >> TTileMap::kRowShift;
      const int rowsEnd = std::min(end, (tileRow + 1) << TTileMap::kRowShift);
      if (tileRow != StretchesRow) {
        Stretches.clear();
        AddMarkedStretches(*Only, tileRow, Box.Left, Box.Right, Stretches);
        StretchesRow = tileRow;
      }
      const int tileTop = std::max(Box.Top, tileRow << TTileMap::kRowShift);
      for (const TStretch& stretch : Stretches)
        FillRows(Surface, TSurfaceBox{stretch.Left, tileTop, stretch.Right, rowsEnd}, Pixel, Next, rowsEnd);
      Next = rowsEnd;
    }
  }
};

void TCanvas::CopyRect(const TRect& destRect, const TCanvas& source, const TRect& sourceRect) {
  Copy(destRect, source, sourceRect, nullptr, kEverywhere, nullptr);
}

void TCanvas::CopyRectThenWipe(const TRect& destRect, TCanvas& source, const TRect& sourceRect, const TRect& wipe,
                               const TRect& within, const TTileMap* changed) {
  TSurface& surface = source.Surface();
  if (changed && !changed->SameShape(surface.Tiles())) changed = nullptr;
  if (&surface == FSurface || source.Brush.Style == TBrushStyle::bsClear) {
    Copy(destRect, source, sourceRect, nullptr, within, nullptr);
    source.FillRect(wipe);
    return;
  }
  const TSurfaceBox box = ClippedBox(surface, wipe);
  TRowWiper wiper{surface, ColorToPixel(source.Brush.Color), box, box.Top, changed};
  Copy(destRect, source, sourceRect, &wiper, within, changed);
  wiper.Before(INT_MAX);
  if (!box.IsEmpty()) surface.Invalidate(box.Left, box.Top, box.Right, box.Bottom);
}

void TCanvas::Copy(const TRect& destRect, const TCanvas& source, const TRect& sourceRect, TRowWiper* wiper,
                   const TRect& within, const TTileMap* only) {
  const i64 destWidth = i64(destRect.Right) - destRect.Left;
  const i64 destHeight = i64(destRect.Bottom) - destRect.Top;
  const i64 sourceWidth = i64(sourceRect.Right) - sourceRect.Left;
  const i64 sourceHeight = i64(sourceRect.Bottom) - sourceRect.Top;
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;

  const int left = int(std::max<i64>({destRect.Left, 0, within.Left}));
  const int top = int(std::max<i64>({destRect.Top, 0, within.Top}));
  const int right = int(std::min<i64>({destRect.Right, FSurface->Width(), within.Right}));
  const int bottom = int(std::min<i64>({destRect.Bottom, FSurface->Height(), within.Bottom}));
  if (left >= right || top >= bottom) return;
  const int width = right - left;
  const int height = bottom - top;

  const TSurface& from = source.Surface();
  const TSampleMap columns =
      SampleMap(left, width, destRect.Left, destWidth, sourceRect.Left, sourceWidth, from.Width());
  const TSampleMap rows = SampleMap(top, height, destRect.Top, destHeight, sourceRect.Top, sourceHeight, from.Height());
  const TSourcePixels pixels(from, &from == FSurface, columns, rows);
  const std::vector<TColumnRun> runs = ColumnRuns(columns, pixels.OriginX());
  if (only) {
    CopyMarked(*FSurface, left, top, rows, runs, pixels, *only, [wiper](int sourceRow) {
      if (wiper) wiper->Before(sourceRow + 1);
    });
    FSurface->Invalidate(left, top, right, bottom);
    return;
  }

  const TPixel* previousOut = nullptr;
  int previousSourceRow = INT_MIN;
  for (int r = 0; r < height; ++r) {
    TPixel* out = FSurface->Row(top + r) + left;
    const int sourceRow = rows.Map[std::size_t(r)];
    if (r < rows.First || r >= rows.End) {
      std::fill_n(out, width, kBlackPixel);
    } else if (sourceRow == previousSourceRow) {
      // Vertical enlargement repeats a source row: the row just written is it.
      std::memcpy(out, previousOut, std::size_t(width) * sizeof(TPixel));
      previousOut = out;
    } else {
      CopyRow(out, width, pixels.Row(sourceRow), columns, runs);
      previousOut = out;
      previousSourceRow = sourceRow;
      // The map never decreases, and a repeated row is copied from the row
      // just written: no source row up to this one is read again.
      if (wiper) wiper->Before(sourceRow + 1);
    }
  }
  FSurface->Invalidate(left, top, right, bottom);
}

}  // namespace platform
