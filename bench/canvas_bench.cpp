// Costs of the canvas operations the screen path leans on, at the size of a
// large window (1600x1000).

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "platform/raster/Canvas.h"
#include "platform/raster/Surface.h"

namespace {

using namespace platform;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A closed walk of 16 steps, each 1 to 4 pixels long in a different direction,
// so the pen circles the centre of the surface forever.
constexpr TPoint kWalk[16] = {{1, 0},  {0, 2},  {-3, 1}, {2, -4}, {4, 3},  {-1, -1}, {-2, 2}, {3, -3},
                              {-4, 0}, {0, 4},  {1, -2}, {-2, -1}, {4, 1}, {-3, 3},  {2, -2}, {-2, -3}};

// Draws the closed path through `corners` over and over, one line per iteration.
template <std::size_t N>
void DrawClosedPath(benchmark::State& state, const std::array<TPoint, N>& corners) {
  TSurface surface(kWidth, kHeight, clWhite);
  TCanvas canvas(&surface);
  canvas.MoveTo(corners[N - 1].X, corners[N - 1].Y);
  std::size_t step = 0;
  for (auto _ : state) {
    const TPoint& to = corners[step % N];
    canvas.LineTo(to.X, to.Y);
    ++step;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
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

}  // namespace
