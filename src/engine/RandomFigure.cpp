#include "RandomFigure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace engine {

namespace {

constexpr std::uint8_t kFirstHalf = 1;
constexpr std::uint8_t kSecondHalf = 2;

// The pixels of the area the frame's lines touch, each marked with the
// halves of the frame that touched it, and the coverage cells they lie in.
// The counts are kept while marking: every mark of the first half comes
// before any of the second, so a pixel new to the second half is one without
// a mark when the second half first reaches it.
class TFrameMarks {
 public:
  explicit TFrameMarks(TDrawingArea area)
      : FWidth(area.Width),
        FHeight(area.Height),
        FColumns((area.Width + kCoverageCell - 1) / kCoverageCell),
        FPixels(std::size_t(area.Width) * std::size_t(area.Height), 0),
        FCells(std::size_t(FColumns) * std::size_t((area.Height + kCoverageCell - 1) / kCoverageCell), 0) {}

  // Every pixel of the line from (x0, y0) to (x1, y1), both ends included,
  // one per step along the longer axis (Bresenham).
  void Line(int x0, int y0, int x1, int y1, std::uint8_t half) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Mark(x0, y0, half);
      if (x0 == x1 && y0 == y1) return;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }

  bool Inside(int x, int y) const { return x >= 0 && x < FWidth && y >= 0 && y < FHeight; }

  double Coverage() const { return double(FCellsCrossed) / double(FCells.size()); }
  double Renewal() const { return FSecondHalfPixels == 0 ? 0.0 : double(FNewPixels) / double(FSecondHalfPixels); }

 private:
  void Mark(int x, int y, std::uint8_t half) {
    if (!Inside(x, y)) return;
    std::uint8_t& pixel = FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
    if (pixel & half) return;
    if (half == kSecondHalf) {
      ++FSecondHalfPixels;
      if (pixel == 0) ++FNewPixels;
    }
    pixel |= half;
    const std::size_t row = std::size_t(y / kCoverageCell);
    std::uint8_t& cell = FCells[row * std::size_t(FColumns) + std::size_t(x / kCoverageCell)];
    if (cell == 0) {
      cell = 1;
      ++FCellsCrossed;
    }
  }

  int FWidth;
  int FHeight;
  int FColumns;
  std::vector<std::uint8_t> FPixels;
  std::vector<std::uint8_t> FCells;
  long FCellsCrossed = 0;
  long FSecondHalfPixels = 0;
  long FNewPixels = 0;
};

// Variances and covariance of the points' offsets, gathered one point at a
// time (Welford), so that a figure far from the centre loses no precision to
// the square of its mean.
class TSpread {
 public:
  void Add(const TExactOffset& offset) {
    ++FCount;
    const double dx = offset.dx - FMeanX;
    const double dy = offset.dy - FMeanY;
    FMeanX += dx / double(FCount);
    FMeanY += dy / double(FCount);
    FXX += dx * (offset.dx - FMeanX);
    FYY += dy * (offset.dy - FMeanY);
    FXY += dx * (offset.dy - FMeanY);
  }

  // sqrt(smaller / larger) of the eigenvalues of the covariance matrix.
  double Breadth() const {
    const double half = (FXX + FYY) / 2;
    const double gap = std::sqrt(((FXX - FYY) / 2) * ((FXX - FYY) / 2) + FXY * FXY);
    const double larger = half + gap;
    const double smaller = std::max(0.0, half - gap);
    return larger > 0.0 ? std::sqrt(smaller / larger) : 0.0;
  }

 private:
  long FCount = 0;
  double FMeanX = 0.0;
  double FMeanY = 0.0;
  double FXX = 0.0;
  double FYY = 0.0;
  double FXY = 0.0;
};

}  // namespace

TFigureScore ScoreFigure(const TFigureSettings& figure, TDrawingArea area) {
  if (area.Width <= 0 || area.Height <= 0) return {};
  TFrameMarks marks(area);
  TSpread spread;
  long inside = 0;

  // The loop's arithmetic, with the settings of a run that nobody touches.
  TPointArithmetic arithmetic;
  const TGains& gains = arithmetic.Gains(figure.Gains);
  const TPhases& step = arithmetic.Steps(figure.Steps);
  const double perUnit = arithmetic.PerUnit(area.Width);
  const double scale = ScaleOf(figure.Formula);
  // The run's centre, as the loop takes it.
  const int cx = area.Width / 2;
  const int cy = area.Height / 2;

  TPhases phases = figure.Phases;
  int lastX = 0;
  int lastY = 0;
  for (int point = 0; point < kJudgedPoints; ++point) {
    const TMixedPoint mixed = Mix(figure.Formula, arithmetic.Outputs(phases), gains);
    const TExactOffset exact = ExactOffsetOf(mixed, scale, perUnit);
    const TPixelOffset offset = Rounded(exact);
    const int x = cx + offset.dx;
    const int y = cy + offset.dy;
    if (point == 0) {
      lastX = x;
      lastY = y;
    }
    marks.Line(lastX, lastY, x, y, point < kJudgedPoints / 2 ? kFirstHalf : kSecondHalf);
    if (marks.Inside(x, y)) ++inside;
    spread.Add(exact);
    lastX = x;
    lastY = y;
    AdvancePhases(phases, step);
  }
  return TFigureScore{marks.Coverage(), marks.Renewal(), double(inside) / double(kJudgedPoints), spread.Breadth()};
}

bool WorthLookingAt(const TFigureScore& score) {
  return score.Coverage >= kLeastCoverage && score.Renewal >= kLeastRenewal && score.Inside >= kLeastInside &&
         score.Breadth >= kLeastBreadth;
}

bool WorthLookingAt(const TFigureSettings& figure, TDrawingArea area) {
  return WorthLookingAt(ScoreFigure(figure, area));
}

std::uint64_t TFigureDraws::NextWord() {
  FState += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = FState;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Words below 2^64 mod (most + 1) are drawn again, so that every value of
// the range is equally likely.
int TFigureDraws::UpTo(int most) {
  const std::uint64_t count = std::uint64_t(most) + 1;
  const std::uint64_t refused = (0 - count) % count;
  std::uint64_t word = NextWord();
  while (word < refused) word = NextWord();
  return int(word % count);
}

TFigureSettings TFigureDraws::Next() {
  TFigureSettings figure;
  figure.Steps.Z1 = UpTo(kMostFastStep);
  figure.Steps.Z2 = UpTo(kMostSlowStep);
  figure.Steps.Z3 = UpTo(kMostSlowStep);
  figure.Steps.Z4 = UpTo(kMostFastStep);
  figure.Gains.G1 = UpTo(kMostGain);
  figure.Gains.G2 = UpTo(kMostGain);
  figure.Gains.G3 = UpTo(kMostGain);
  figure.Gains.G4 = UpTo(kMostGain);
  figure.Formula = 1 + UpTo(kFormulaCount - 1);
  figure.Phases = kRandomFigurePhases;
  return figure;
}

TFigureSettings RandomFigure(std::uint64_t seed, int tries) {
  TFigureDraws draws(seed);
  for (int attempt = 0; attempt < tries; ++attempt) {
    const TFigureSettings candidate = draws.Next();
    if (WorthLookingAt(candidate)) return candidate;
  }
  return kFallbackFigure;
}

}  // namespace engine
