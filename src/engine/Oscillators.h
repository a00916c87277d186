#pragma once
// The figure's arithmetic, one point at a time: oscillator outputs, the five
// mixing formulas, the scale to pixels and the phase advance. Pure functions:
// the drawing loop calls them for every point with the settings of that moment.

#include <array>

namespace engine {

// Phases of the oscillators Z1..Z4 in radians; they grow without bound.
using TPhases = std::array<double, 4>;

// Slider positions of the four oscillator steps (S1, S2, s3, S4).
struct TOscillatorSteps {
  int Z1 = 0;
  int Z2 = 0;
  int Z3 = 0;
  int Z4 = 0;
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
const TFormula& FormulaOf(int formula);

// Gains from the gain sliders' positions, 0..100.
TGains GainsOf(int g1, int g2, int g3, int g4);
TOutputs OutputsOf(const TPhases& phases);
// Products are formed left to right, as the captions are written.
TMixedPoint Mix(int formula, const TOutputs& outputs, const TGains& gains);
double ScaleOf(int formula);

// Nearest integer, exact halves to the even one.
int RoundHalfEven(double value);
// (X * scale) * (width / 6), rounded: both axes scale with the drawing area's width.
TPixelOffset PixelOffsetOf(const TMixedPoint& point, double scale, int width);
// The same before rounding, and its rounding.
TExactOffset ExactOffsetOf(const TMixedPoint& point, double scale, int width);
TPixelOffset Rounded(const TExactOffset& offset);

// Radians per point: Z1 and Z4 in millionths, Z2 and Z3 in hundred-thousandths.
TPhases StepsOf(const TOscillatorSteps& steps);
void AdvancePhases(TPhases& phases, const TOscillatorSteps& steps);

}  // namespace engine
