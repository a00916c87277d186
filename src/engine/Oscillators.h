#pragma once
// The figure's arithmetic, one point at a time: oscillator outputs, the five
// mixing formulas, the scale to pixels and the phase advance. Pure functions:
// the drawing loop calls them for every point with the settings of that moment.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/SinesCosines.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// Phases of the oscillators Z1..Z4 in radians; they grow without bound.
using TPhases = std::array<double, 4>;

// Slider positions of the four oscillator steps (S1, S2, s3, S4).
struct TOscillatorSteps {
  int Z1 = 0;
  int Z2 = 0;
  int Z3 = 0;
  int Z4 = 0;
  friend bool operator==(const TOscillatorSteps&, const TOscillatorSteps&) = default;
};

// Positions of the gain sliders sG1..sG4, 0..100.
struct TGainPositions {
  int G1 = 0;
  int G2 = 0;
  int G3 = 0;
  int G4 = 0;
  friend bool operator==(const TGainPositions&, const TGainPositions&) = default;
};

struct TGains {
  double G1 = 1.0;
  double G2 = 1.0;
  double G3 = 1.0;
  double G4 = 1.0;
};

struct TOutputs {
  std::array<double, 4> X{};  // sines
  std::array<double, 4> Y{};  // cosines
};

struct TMixedPoint {
  double X = 0.0;
  double Y = 0.0;
};

// The offset of a point from its run's centre in pixels, before rounding.
struct TExactOffset {
  double dx = 0.0;
  double dy = 0.0;
  friend bool operator==(const TExactOffset&, const TExactOffset&) = default;
};

struct TPixelOffset {
  int dx = 0;
  int dy = 0;
  friend bool operator==(const TPixelOffset&, const TPixelOffset&) = default;
};

constexpr int kFormulaCount = 5;

// One row per formula: the captions state exactly what Mix computes.
struct TFormula {
  const char* XCaption;
  const char* YCaption;
  double Scale;
};

constexpr std::array<TFormula, kFormulaCount> kFormulas{{
    {"X=X1*X2*X3*X4*G1",    "Y=Y1*Y2*Y3*Y4*G2",    2.8},
    {"X=X1*X2*G1+X3*X4*G2", "Y=Y1*Y2*G1+Y3*Y4*G2", 1.4},
    {"X=X1*G1+X2*X3*X4*G2", "Y=Y1*G3+Y2*Y3*Y4*G4", 1.4},
    {"X=X1*X2+X3+X4",       "Y=Y1*Y2+Y3+Y4",       1.0},
    {"X=sin(X1*X2-X3*X4)",  "Y=cos(Y1*Y2-Y3*Y4)",  2.0},
}};

// formula is 1..5.
inline const TFormula& FormulaOf(int formula) {
  return kFormulas[std::size_t(std::clamp(formula, 1, kFormulaCount) - 1)];
}

// The functions the loop calls for every point are defined here, so that
// they compile into its pass: the same arithmetic, without the calls.

// Gains from the gain sliders' positions, 0..100.
inline TGains GainsOf(int g1, int g2, int g3, int g4) {
  return TGains{g1 / 100.0, g2 / 100.0, g3 / 100.0, g4 / 100.0};
}
inline TGains GainsOf(const TGainPositions& p) { return GainsOf(p.G1, p.G2, p.G3, p.G4); }

inline TOutputs OutputsOf(const TPhases& phases) {
  TOutputs outputs;
  SinesAndCosines(phases, outputs.X, outputs.Y);
  return outputs;
}

// sin(x) and cos(y) by the same function as the oscillators' outputs.
inline TMixedPoint SineAndCosineOf(double x, double y) {
  std::array<double, 4> sines;
  std::array<double, 4> cosines;
  SinesAndCosines({x, y, 0.0, 0.0}, sines, cosines);
  return {sines[0], cosines[1]};
}

// Products are formed left to right, as the captions are written.
inline TMixedPoint Mix(int formula, const TOutputs& o, const TGains& g) {
  const auto& X = o.X;
  const auto& Y = o.Y;
  switch (formula) {
    case 1: return {X[0] * X[1] * X[2] * X[3] * g.G1, Y[0] * Y[1] * Y[2] * Y[3] * g.G2};
    case 2: return {(X[0] * X[1] * g.G1) + (X[2] * X[3] * g.G2), (Y[0] * Y[1] * g.G1) + (Y[2] * Y[3] * g.G2)};
    case 3: return {(X[0] * g.G1) + (X[1] * X[2] * X[3] * g.G2), (Y[0] * g.G3) + (Y[1] * Y[2] * Y[3] * g.G4)};
    case 4: return {(X[0] * X[1]) + X[2] + X[3], (Y[0] * Y[1]) + Y[2] + Y[3]};
    case 5: return SineAndCosineOf((X[0] * X[1]) - (X[2] * X[3]), (Y[0] * Y[1]) - (Y[2] * Y[3]));
    default: return {};
  }
}

inline double ScaleOf(int formula) { return FormulaOf(formula).Scale; }

// Nearest integer, exact halves to the even one: the floating-point rounding
// mode, which the program never changes, is to nearest with ties to even, and
// the processor's conversion rounds by it, as std::nearbyint does. `value` is
// within the range of int (a pixel offset).
inline int RoundHalfEven(double value) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(value));
#else
  return int(std::nearbyint(value));
#endif
}

// Pixels per unit of the mixed point, times the scale: width / 6.
inline double PerUnitOf(int width) { return width / 6.0; }

// (X * scale) * (width / 6) before rounding: both axes scale with the drawing area's width.
inline TExactOffset ExactOffsetOf(const TMixedPoint& point, double scale, double perUnit) {
  return TExactOffset{(point.X * scale) * perUnit, (point.Y * scale) * perUnit};
}
inline TExactOffset ExactOffsetOf(const TMixedPoint& point, double scale, int width) {
  return ExactOffsetOf(point, scale, PerUnitOf(width));
}

inline TPixelOffset Rounded(const TExactOffset& offset) {
  return TPixelOffset{RoundHalfEven(offset.dx), RoundHalfEven(offset.dy)};
}

// The same, rounded.
inline TPixelOffset PixelOffsetOf(const TMixedPoint& point, double scale, int width) {
  return Rounded(ExactOffsetOf(point, scale, width));
}

// Radians per point: Z1 and Z4 in millionths, Z2 and Z3 in hundred-thousandths.
inline TPhases StepsOf(const TOscillatorSteps& steps) {
  return TPhases{steps.Z1 / 1000000.0, steps.Z2 / 100000.0, steps.Z3 / 100000.0, steps.Z4 / 1000000.0};
}

// Each phase grows by its step in radians (StepsOf).
inline void AdvancePhases(TPhases& phases, const TPhases& step) {
  for (std::size_t k = 0; k < 4; ++k) phases[k] = phases[k] + step[k];
}
inline void AdvancePhases(TPhases& phases, const TOscillatorSteps& steps) { AdvancePhases(phases, StepsOf(steps)); }

// The loop's per-point arithmetic with each result kept beside the inputs it
// came from. A result is worked out again whenever one of its inputs differs
// from last time (the phases bit for bit, a slider position, the width), and
// otherwise is the very value the plain function above gives for them: what
// the loop draws is a function of the settings read at that moment, exactly
// as without the keeping. The sliders and the drawing area change only
// between points, when the user moves them, so their divisions are seldom
// made.
//
// The sines and cosines are the bulk of a point's time. Where eight cost
// about as much as four, each call works out two points: the phases one and
// two steps on (by the last steps read, with the additions AdvancePhases
// makes), issued as the first of the two points kept before is taken, so
// that the processor works them out while it draws that point. A point
// takes kept outputs only where its phases are the kept ones bit for bit:
// for a figure whose steps stay put, half the calls, and no wait for them.
class TPointArithmetic {
 public:
  // The sine and cosine of each phase.
  const TOutputs& Outputs(const TPhases& phases) {
    if (SameBits(phases, FPhases)) return FOutputs;
    FPhases = phases;
    if (FAheadCount > 0 && SameBits(phases, FAhead[FAheadFirst].Phases)) {
      FOutputs = FAhead[FAheadFirst].Outputs;
      FAheadFirst ^= 1;
      --FAheadCount;
      // The last point kept ahead is in use: the two after it are worked
      // out now, and are ready by the time the next point needs them.
      if (FAheadCount == 0) {
        TPhases first = phases;
        AdvancePhases(first, FStep);
        TPhases second = first;
        AdvancePhases(second, FStep);
        WorkOutTwo(first, second, FAhead[0].Outputs, FAhead[1].Outputs);
        FAhead[0].Phases = first;
        FAhead[1].Phases = second;
        FAheadFirst = 0;
        FAheadCount = 2;
      }
      return FOutputs;
    }
    if (!FByEight) {
      SinesAndCosines(phases, FOutputs.X, FOutputs.Y);
      return FOutputs;
    }
    // Not foreseen (the start, a phase set by hand, a step changed): this
    // point and the next one together.
    TPhases next = phases;
    AdvancePhases(next, FStep);
    WorkOutTwo(phases, next, FOutputs, FAhead[0].Outputs);
    FAhead[0].Phases = next;
    FAheadFirst = 0;
    FAheadCount = 1;
    return FOutputs;
  }
  const TGains& Gains(const TGainPositions& positions) {
    if (!(positions == FGainPositions)) {
      FGainPositions = positions;
      FGains = GainsOf(positions);
    }
    return FGains;
  }
  const TPhases& Steps(const TOscillatorSteps& steps) {
    if (!(steps == FSteps)) {
      FSteps = steps;
      FStep = StepsOf(steps);
    }
    return FStep;
  }
  double PerUnit(int width) {
    if (width != FWidth) {
      FWidth = width;
      FPerUnit = PerUnitOf(width);
    }
    return FPerUnit;
  }

 private:
  // Each start value is what the plain function gives for the start input:
  // sin(+0) = +0 and cos(+0) = 1 exactly; positions, steps and width 0 give +0.
  TPhases FPhases{};
  TOutputs FOutputs{{}, {1.0, 1.0, 1.0, 1.0}};
  TGainPositions FGainPositions;
  TGains FGains{0.0, 0.0, 0.0, 0.0};
  TOscillatorSteps FSteps;
  TPhases FStep{};
  int FWidth = 0;
  double FPerUnit = 0.0;
  bool FByEight = EightCostAboutFour();
  // Points worked out ahead, in order from FAheadFirst.
  struct TAhead {
    TPhases Phases{};
    TOutputs Outputs;
  };
  std::array<TAhead, 2> FAhead;
  int FAheadFirst = 0;
  int FAheadCount = 0;

  static void WorkOutTwo(const TPhases& first, const TPhases& second, TOutputs& firstOutputs, TOutputs& secondOutputs) {
    std::array<double, 8> values;
    std::array<double, 8> sines;
    std::array<double, 8> cosines;
    std::copy(first.begin(), first.end(), values.begin());
    std::copy(second.begin(), second.end(), values.begin() + 4);
    SinesAndCosinesOfEight(values, sines, cosines);
    std::copy(sines.begin(), sines.begin() + 4, firstOutputs.X.begin());
    std::copy(cosines.begin(), cosines.begin() + 4, firstOutputs.Y.begin());
    std::copy(sines.begin() + 4, sines.end(), secondOutputs.X.begin());
    std::copy(cosines.begin() + 4, cosines.end(), secondOutputs.Y.begin());
  }

  // Bitwise: +0 and -0, whose sines differ, are different phases.
  static bool SameBits(const TPhases& a, const TPhases& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }
};

}  // namespace engine
