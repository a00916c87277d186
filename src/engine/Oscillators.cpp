/*
 * Turns four oscillator phases into one pixel offset and moves the phases on for the next point.
 * Phases pass through OutputsOf, Mix and PixelOffsetOf in that order, then AdvancePhases readies
 * the following point. Nothing is kept between calls: the caller owns the phases.
 */
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

namespace engine {

const TFormula& FormulaOf(int formula) {
  // A number outside 1..5 takes the nearest row, 0 the first and 9 the last, so the index stays in
  // bounds; Mix returns the origin for such numbers.
  return kFormulas[std::size_t(std::clamp(formula, 1, kFormulaCount) - 1)];
}

TGains GainsOf(int g1, int g2, int g3, int g4) {
  return TGains{g1 / 100.0, g2 / 100.0, g3 / 100.0, g4 / 100.0};
}

TOutputs OutputsOf(const TPhases& phases) {
  TOutputs outputs;
  for (std::size_t k = 0; k < 4; ++k) {
    outputs.X[k] = std::sin(phases[k]);
    outputs.Y[k] = std::cos(phases[k]);
  }
  return outputs;
}

TMixedPoint Mix(int formula, const TOutputs& o, const TGains& g) {
  const auto& X = o.X;
  const auto& Y = o.Y;
  switch (formula) {
    case 1: return {X[0] * X[1] * X[2] * X[3] * g.G1, Y[0] * Y[1] * Y[2] * Y[3] * g.G2};
    case 2: return {(X[0] * X[1] * g.G1) + (X[2] * X[3] * g.G2), (Y[0] * Y[1] * g.G1) + (Y[2] * Y[3] * g.G2)};
    case 3: return {(X[0] * g.G1) + (X[1] * X[2] * X[3] * g.G2), (Y[0] * g.G3) + (Y[1] * Y[2] * Y[3] * g.G4)};
    case 4: return {(X[0] * X[1]) + X[2] + X[3], (Y[0] * Y[1]) + Y[2] + Y[3]};
    case 5: return {std::sin((X[0] * X[1]) - (X[2] * X[3])), std::cos((Y[0] * Y[1]) - (Y[2] * Y[3]))};
    default: return {};
  }
}

double ScaleOf(int formula) { return FormulaOf(formula).Scale; }

// The default floating-point rounding mode, which the program never changes,
// is to nearest with ties to even.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

TExactOffset ExactOffsetOf(const TMixedPoint& point, double scale, int width) {
  // At width 600 a unit is 100 pixels, so X = 0.5 at scale 2.8 gives dx = 140.
  const double perUnit = width / 6.0;
  return TExactOffset{(point.X * scale) * perUnit, (point.Y * scale) * perUnit};
}

TPixelOffset Rounded(const TExactOffset& offset) {
  return TPixelOffset{RoundHalfEven(offset.dx), RoundHalfEven(offset.dy)};
}

TPixelOffset PixelOffsetOf(const TMixedPoint& point, double scale, int width) {
  return Rounded(ExactOffsetOf(point, scale, width));
}

TPhases StepsOf(const TOscillatorSteps& steps) {
  return TPhases{steps.Z1 / 1000000.0, steps.Z2 / 100000.0, steps.Z3 / 100000.0, steps.Z4 / 1000000.0};
}

void AdvancePhases(TPhases& phases, const TOscillatorSteps& steps) {
  const TPhases step = StepsOf(steps);
  // Phases are compared bit for bit elsewhere, so keep this repeated addition: start + n * step
  // can round differently.
  for (std::size_t k = 0; k < 4; ++k) phases[k] = phases[k] + step[k];
}

}  // namespace engine
