// Costs of the canvas operations the screen path leans on, at the size of a
// large window (1600x1000).

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/Canvas.h"
#include "raster/Surface.h"

namespace {

using namespace platform;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A closed walk of 16 steps, each 1 to 4 pixels long in a different direction,
// so the pen circles the centre of the surface forever.
constexpr TPoint kWalk[16] = {{1, 0},  {0, 2},  {-3, 1}, {2, -4}, {4, 3},  {-1, -1}, {-2, 2}, {3, -3},
                              {-4, 0}, {0, 4},  {1, -2}, {-2, -1}, {4, 1}, {-3, 3},  {2, -2}, {-2, -3}};

// Draws the closed path through `count` corners over and over, one line per
// iteration; with `draw` false the pen only moves, which is what the loop
// around the lines costs.
template <bool draw = true>
void DrawClosedPath(benchmark::State& state, const TPoint* corners, std::size_t count) {
  TSurface surface(kWidth, kHeight, clWhite);
  TCanvas canvas(&surface);
  canvas.MoveTo(corners[count - 1].X, corners[count - 1].Y);
  std::size_t step = 0;
  for (auto _ : state) {
    const TPoint& to = corners[step];
    if constexpr (draw)
      canvas.LineTo(to.X, to.Y);
    else
      canvas.MoveTo(to.X, to.Y);
    if (++step == count) step = 0;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

template <std::size_t N>
void DrawClosedPath(benchmark::State& state, const std::array<TPoint, N>& corners) {
  DrawClosedPath(state, corners.data(), N);
}

void BM_LineToShort(benchmark::State& state) {
  std::array<TPoint, 16> corners;
  TPoint at{kWidth / 2, kHeight / 2};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    at = TPoint{at.X + kWalk[i].X, at.Y + kWalk[i].Y};
    corners[i] = at;
  }
  DrawClosedPath(state, corners);
}
BENCHMARK(BM_LineToShort);

// Lines as the drawing loop draws them: 0 to 5 pixels along each axis, in an
// order no branch predictor learns (a walk of a few thousand steps it does).
// A fixed pseudo-random walk of 32768 steps round the centre, then the same
// corners back, so that every line, the one closing the path too, is short; a
// step that would leave a box of 400 x 400 pixels is turned round instead.
std::vector<TPoint> RandomWalk() {
  constexpr std::size_t kSteps = 32768;
  std::vector<TPoint> corners(2 * kSteps);
  std::uint32_t seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;  // the same walk on every machine
    return int((seed >> 16) % std::uint32_t(range));
  };
  TPoint at{kWidth / 2, kHeight / 2};
  for (std::size_t i = 0; i < kSteps; ++i) {
    int dx = next(11) - 5;
    int dy = next(11) - 5;
    if (at.X + dx < kWidth / 2 - 200 || at.X + dx > kWidth / 2 + 200) dx = -dx;
    if (at.Y + dy < kHeight / 2 - 200 || at.Y + dy > kHeight / 2 + 200) dy = -dy;
    at = TPoint{at.X + dx, at.Y + dy};
    corners[i] = at;
    corners[2 * kSteps - 1 - i] = at;
  }
  return corners;
}

void BM_LineToRandomWalk(benchmark::State& state) {
  const std::vector<TPoint> corners = RandomWalk();
  DrawClosedPath(state, corners.data(), corners.size());
}
BENCHMARK(BM_LineToRandomWalk);

// The same walk with MoveTo: the floor the lines above are measured against.
void BM_MoveToRandomWalk(benchmark::State& state) {
  const std::vector<TPoint> corners = RandomWalk();
  DrawClosedPath<false>(state, corners.data(), corners.size());
}
BENCHMARK(BM_MoveToRandomWalk);

// Long lines with both ends far off the surface, two of them crossing it: the
// clipped path.
void BM_LineToClipped(benchmark::State& state) {
  constexpr std::array<TPoint, 4> kCorners{
      {{-3000, -2000}, {kWidth + 2500, kHeight + 1800}, {kWidth + 4000, -1500}, {-2500, kHeight + 3000}}};
  DrawClosedPath(state, kCorners);
}
BENCHMARK(BM_LineToClipped);

void PaintPattern(TSurface& surface) {
  for (int y = 0; y < surface.Height(); ++y) {
    TPixel* row = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) row[x] = 0xFF000000u | TPixel(x * 7 + y * 13);
  }
}

// The whole picture squeezed into the area below and right of a 17-pixel inset.
void BM_CopyRectFull(benchmark::State& state) {
  TSurface source(kWidth, kHeight, clWhite);
  PaintPattern(source);
  TCanvas from(&source);
  TSurface dest(kWidth, kHeight, clWhite);
  TCanvas canvas(&dest);
  for (auto _ : state) {
    canvas.CopyRect(Rect(17, 17, kWidth, kHeight), from, Rect(0, 0, kWidth, kHeight));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth - 17) * (kHeight - 17));
}
BENCHMARK(BM_CopyRectFull)->Unit(benchmark::kMicrosecond);

// An unstretched full copy: the row-copy path.
void BM_CopyRectUnstretched(benchmark::State& state) {
  TSurface source(kWidth, kHeight, clWhite);
  PaintPattern(source);
  TCanvas from(&source);
  TSurface dest(kWidth, kHeight, clWhite);
  TCanvas canvas(&dest);
  for (auto _ : state) {
    canvas.CopyRect(Rect(0, 0, kWidth, kHeight), from, Rect(0, 0, kWidth, kHeight));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CopyRectUnstretched)->Unit(benchmark::kMicrosecond);

void BM_FillRectFull(benchmark::State& state) {
  TSurface surface(kWidth, kHeight, clWhite);
  TCanvas canvas(&surface);
  canvas.Brush.Color = clBtnFace;
  for (auto _ : state) {
    canvas.FillRect(Rect(0, 0, kWidth, kHeight));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_FillRectFull)->Unit(benchmark::kMicrosecond);

// The buffered frame's wipe, which blacks the buffer's dirty rectangle only:
// the whole buffer of a 1600 x 1000 window (1265 x 905), and the box the
// demonstration's figure covers in a frame (978 x 784, about two thirds).
void BM_FrameWipe(benchmark::State& state) {
  TSurface surface(1265, 905, clWhite);
  TCanvas canvas(&surface);
  canvas.Brush.Color = clBlack;
  const int width = int(state.range(0));
  const int height = int(state.range(1));
  const TRect box = Rect((1265 - width) / 2, (905 - height) / 2, (1265 + width) / 2, (905 + height) / 2);
  for (auto _ : state) {
    canvas.FillRect(box);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(width) * height);
}
BENCHMARK(BM_FrameWipe)->Args({1265, 905})->Args({978, 784})->Unit(benchmark::kMicrosecond);

// A buffered frame's refresh in a 1600 x 1000 window: the buffer (1265 x 905)
// shown inset by 17 on the drawing area (1285 x 924), then the figure's box
// wiped; as a copy and then a fill (0), and with each row wiped as soon as
// the copy has read it (1).
void BM_FrameRefresh(benchmark::State& state) {
  TSurface buffer(1265, 905, clWhite);
  PaintPattern(buffer);
  TCanvas from(&buffer);
  from.Brush.Color = clBlack;
  TSurface area(1285, 924, clBlack);
  TCanvas to(&area);
  const TRect dest = Rect(17, 17, 1285, 924);
  const TRect source = Rect(0, 0, 1285, 924);
  const TRect box = Rect(143, 60, 1121, 844);
  const bool fused = state.range(0) != 0;
  for (auto _ : state) {
    if (fused) {
      to.CopyRectThenWipe(dest, from, source, box);
    } else {
      to.CopyRect(dest, from, source);
      from.FillRect(box);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
