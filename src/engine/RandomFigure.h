#pragma once
// A random figure worth looking at, for the R key and --random: slider
// positions, gains and a formula drawn from a seed, kept only if one frame of
// the figure passes a judgement that can be measured. The judgement works the
// frame out with the drawing loop's own per-point arithmetic (Oscillators.h)
// on a model drawing area and measures the pixels its lines would touch;
// nothing here draws on a screen.
//
// Worth looking at means all four of, over the 20,000 points of the frame:
//   Coverage >= 0.06  the lines cross at least 6% of the 32 x 32 pixel cells
//                     of the area: not a dot, a short line or a small loop;
//   Renewal  >= 0.20  at least a fifth of the pixels the frame's second half
//                     draws are ones its first half did not: not one closed
//                     curve drawn over and over;
//   Inside   >= 0.75  at least three quarters of the points lie inside the
//                     area (formulas 1 to 4 can leave it at the top and bottom);
//   Breadth  >= 0.05  the points' standard deviation across the figure's main
//                     axis is at least a twentieth of that along it: not a
//                     straight line.
// Of the 42 stored presets, run from their start with the gains at 100, 39
// pass; the three refused (bank A 10 and 14, bank B 6) are vertical lines in
// their first frame (Breadth 0.012) and open out only over later ones. Of
// 20,000 uniform random draws 83.9% pass; coverage refuses most of the rest.
//
// A seed gives the same figure on every run of the same build, so a --random
// run can be replayed from its seed (the caller seeds from std::random_device).
// Across builds a borderline figure may be judged differently where the
// library's sines differ in the last bit.

#include <cstdint>

#include "engine/FrameRules.h"
#include "engine/Oscillators.h"

namespace engine {

// Everything a run of a figure starts from.
struct TFigureSettings {
  TOscillatorSteps Steps;  // S1 0..10000, S2 0..1000, s3 0..1000, S4 0..10000
  TGainPositions Gains;    // sG1..sG4, 0..100
  int Formula = 1;         // 1..5
  TPhases Phases{};        // Z1..Z4 at the run's first point, radians
  friend bool operator==(const TFigureSettings&, const TFigureSettings&) = default;
};

// The sliders' ranges; each starts at 0.
constexpr int kMostFastStep = 10000;  // S1 and S4, millionths of a radian per point
constexpr int kMostSlowStep = 1000;   // S2 and s3, hundred-thousandths
constexpr int kMostGain = 100;

// A random figure starts from the demonstration's phases, Z3 at pi/4 and the
// others at 0. A sine of 0 holds every product of X outputs it is in at 0
// for as long as its oscillator barely moves; Z3 at pi/4 gives both of its
// outputs sqrt(1/2) instead. Measured: from this start 39 of the 42 stored
// presets pass the judgement, from all phases 0 only 37 (bank A 12 and bank
// B 9 besides); random draws pass alike from either (83.9% and 84.1%).
constexpr TPhases kRandomFigurePhases{0.0, 0.0, 0.7853981633974483, 0.0};  // pi/4

// The model drawing area, in pixels: the program's on a 1600 x 1000 screen.
// The figure's size follows the width; the height decides what is inside.
struct TDrawingArea {
  int Width = 1284;
  int Height = 891;
};

// One frame, as the loop shows it.
constexpr int kJudgedPoints = kFramePoints;

// Side of a coverage cell, in pixels.
constexpr int kCoverageCell = 32;

constexpr double kLeastCoverage = 0.06;
constexpr double kLeastRenewal = 0.20;
constexpr double kLeastInside = 0.75;
constexpr double kLeastBreadth = 0.05;

// Measures of a figure's first frame, each 0..1. The points are joined by
// lines as the loop joins them, the first point on its own; pixels and cells
// outside the area do not count.
struct TFigureScore {
  // Share of the coverage cells over the area that the lines cross.
  double Coverage = 0.0;
  // Share of the pixels the lines to points 10,000..19,999 touch that the
  // first point and the lines to points 1..9,999 do not touch (0 if the
  // second half touches none).
  double Renewal = 0.0;
  // Share of the points whose pixel is inside the area.
  double Inside = 0.0;
  // Square root of the smaller over the larger variance along the principal
  // axes of the points' offsets: 0 for a dot or a straight line, 1 for a
  // figure as wide as it is long, such as a circle.
  double Breadth = 0.0;
};

TFigureScore ScoreFigure(const TFigureSettings& figure, TDrawingArea area = {});
bool WorthLookingAt(const TFigureScore& score);
bool WorthLookingAt(const TFigureSettings& figure, TDrawingArea area = {});

// The candidates of a seed, one after the other: each slider and the formula
// uniform over its whole range, the phases kRandomFigurePhases. The stream is
// SplitMix64 with its own mapping to a range, so it is the same with every
// standard library.
class TFigureDraws {
 public:
  explicit TFigureDraws(std::uint64_t seed) : FState(seed) {}
  TFigureSettings Next();

 private:
  std::uint64_t NextWord();
  int UpTo(int most);  // uniform over 0..most
  std::uint64_t FState;
};

// Candidates judged before falling back. With about 84% passing, all 16
// failing has a chance near 1e-13; a judgement takes about 1.5 ms, so even
// 16 of them stay short for a key press.
constexpr int kRandomFigureTries = 16;

// The demonstration (bank A, preset 21) with the gains at their start, 100:
// a stored figure that passes the judgement.
constexpr TFigureSettings kFallbackFigure{
    TOscillatorSteps{320, 768, 0, 1}, TGainPositions{100, 100, 100, 100}, 3, kRandomFigurePhases};

// The first of the seed's first `tries` candidates that is worth looking at
// on the model area, else kFallbackFigure. Never loops for ever.
TFigureSettings RandomFigure(std::uint64_t seed, int tries = kRandomFigureTries);

}  // namespace engine
