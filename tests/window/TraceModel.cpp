#include "TraceModel.h"

#include <algorithm>

#include "raster/Bitmap.h"

namespace window_testing {

namespace {

constexpr int kFramePoints = 20000;
// Pixels no line has reached: a new bitmap is white, and no pass number used
// here comes near 0xFFFFFF.
constexpr platform::TColor kUnreached = platform::clWhite;

std::vector<platform::TPoint> RunPoints(const TRunSettings& settings, int width, int height, int passes) {
  const int cx = width / 2;
  const int cy = height / 2;
  engine::TPhases phases = settings.Phases;
  std::vector<platform::TPoint> points;
  points.reserve(std::size_t(passes));
  for (int pass = 0; pass < passes; ++pass) {
    const engine::TMixedPoint mixed = engine::Mix(settings.Formula, engine::OutputsOf(phases), settings.Gains);
    const engine::TPixelOffset offset = engine::PixelOffsetOf(mixed, engine::ScaleOf(settings.Formula), width);
    points.push_back({cx + offset.dx, cy + offset.dy});
    engine::AdvancePhases(phases, settings.Steps);
  }
  return points;
}

// For every pixel of one frame, the pass whose line reached it first (0: none).
// The lines are drawn with the canvas from the last to the first, each in the
// colour of its pass number, so the earliest line is the one left on a pixel.
std::vector<int> FirstPasses(const std::vector<platform::TPoint>& points, int first, int last, int width,
                             int height) {
  platform::TBitmap bitmap;
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  platform::TCanvas* canvas = bitmap.Canvas();
  for (int pass = last; pass > first; --pass) {
    canvas->Pen.Color = platform::TColor(pass);
    canvas->MoveTo(points[std::size_t(pass - 1)].X, points[std::size_t(pass - 1)].Y);
    canvas->LineTo(points[std::size_t(pass)].X, points[std::size_t(pass)].Y);
  }
  std::vector<int> firstPasses(std::size_t(width) * std::size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const platform::TColor colour = canvas->Pixel(x, y);
      if (colour != kUnreached) firstPasses[std::size_t(y) * std::size_t(width) + std::size_t(x)] = int(colour);
    }
  return firstPasses;
}

}  // namespace

TTraceFit FitDirectTrace(const TRunSettings& settings, int width, int height, const std::vector<std::uint8_t>& lit,
                         int maxPasses) {
  const std::vector<platform::TPoint> points = RunPoints(settings, width, height, maxPasses);
  const int screenPixels = int(std::count(lit.begin(), lit.end(), std::uint8_t(1)));

  TTraceFit best;
  best.ScreenPixels = screenPixels;
  long bestScore = -long(screenPixels) - 1;
  std::vector<int> bestFirstPasses;
  int bestFrameStart = 0;
  for (int frameStart = 0; frameStart < maxPasses; frameStart += kFramePoints) {
    // The pass numbered frameStart opens the frame: the area is wiped and the
    // pen moved to its point; each later pass draws one line.
    const int last = std::min(frameStart + kFramePoints, maxPasses) - 1;
    const std::vector<int> firstPasses = FirstPasses(points, frameStart, last, width, height);
    std::vector<int> reached(std::size_t(last - frameStart + 1), 0);
    std::vector<int> matched(reached.size(), 0);
    for (std::size_t i = 0; i < firstPasses.size(); ++i) {
      if (firstPasses[i] == 0) continue;
      ++reached[std::size_t(firstPasses[i] - frameStart)];
      matched[std::size_t(firstPasses[i] - frameStart)] += lit[i];
    }
    // After `passes` passes the lines of the passes frameStart + 1 .. passes - 1 are on the area.
    int modelPixels = 0;
    int matchedPixels = 0;
    for (int passes = frameStart + 1; passes <= last + 1; ++passes) {
      if (passes - 1 > frameStart) {
        modelPixels += reached[std::size_t(passes - 1 - frameStart)];
        matchedPixels += matched[std::size_t(passes - 1 - frameStart)];
      }
      // Pixels in which the screen and the computed trace differ, negated.
      const long score = 2L * matchedPixels - modelPixels - screenPixels;
      if (score > bestScore) {
        bestScore = score;
        best.Passes = passes;
        best.ModelPixels = modelPixels;
        best.MatchedPixels = matchedPixels;
        if (bestFirstPasses.empty() || bestFrameStart != frameStart) {
          bestFirstPasses = firstPasses;
          bestFrameStart = frameStart;
        }
      }
    }
  }

  if (bestFirstPasses.empty()) {
    best.StrayPixels = screenPixels;
    return best;
  }
  auto drawn = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const int pass = bestFirstPasses[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    return pass > bestFrameStart && pass < best.Passes;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!lit[std::size_t(y) * std::size_t(width) + std::size_t(x)]) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = drawn(x + dx, y + dy);
      best.StrayPixels += !near;
    }
  return best;
}

}  // namespace window_testing
