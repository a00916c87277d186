// The figure's per-point arithmetic: outputs, the five mixing formulas with
// their left-to-right products, the scale factors, the pixel offset with its
// rounding, and the phase advance.

#include "engine/Oscillators.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using engine::TGains;
using engine::TMixedPoint;
using engine::TOscillatorSteps;
using engine::TOutputs;
using engine::TPhases;
using engine::TPixelOffset;

constexpr double kPi = M_PI;
constexpr double kHalfRootTwo = 0.70710678118654752440;  // sqrt(2) / 2

// ---------------------------------------------------------------- outputs

struct OutputCase {
  const char* Name;
  double Phase;
  double Sine;
  double Cosine;
};

TEST(OscillatorOutputs, SineIsXAndCosineIsY) {
  const OutputCase cases[] = {
      {"zero", 0.0, 0.0, 1.0},
      {"quarter pi", kPi / 4, kHalfRootTwo, kHalfRootTwo},
      {"half pi", kPi / 2, 1.0, 0.0},
      {"pi", kPi, 0.0, -1.0},
      {"three halves pi", 3 * kPi / 2, -1.0, 0.0},
      {"beyond two pi, never wrapped", 2 * kPi + kPi / 2, 1.0, 0.0},
      {"negative quarter pi", -kPi / 4, -kHalfRootTwo, kHalfRootTwo},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each oscillator has its own phase; put the case on each slot in turn
    // while the others hold distinct phases, so that no slot reads another's.
    for (std::size_t slot = 0; slot < 4; ++slot) {
      TPhases phases{0.1, 0.2, 0.3, 0.4};
      phases[slot] = c.Phase;
      const TOutputs outputs = engine::OutputsOf(phases);
      EXPECT_NEAR(outputs.X[slot], c.Sine, 1e-15) << "X" << slot + 1;
      EXPECT_NEAR(outputs.Y[slot], c.Cosine, 1e-15) << "Y" << slot + 1;
      for (std::size_t other = 0; other < 4; ++other) {
        if (other == slot) continue;
        EXPECT_NEAR(outputs.X[other], std::sin(0.1 * double(other + 1)), 1e-15);
        EXPECT_NEAR(outputs.Y[other], std::cos(0.1 * double(other + 1)), 1e-15);
      }
    }
  }
}

TEST(OscillatorOutputs, QuarterPiGivesHalfRootTwoOnBothAxes) {
  const TOutputs outputs = engine::OutputsOf(TPhases{0, 0, kPi / 4, 0});
  EXPECT_DOUBLE_EQ(outputs.X[2], std::sqrt(2.0) / 2);
  EXPECT_DOUBLE_EQ(outputs.Y[2], std::sqrt(2.0) / 2);
}

TEST(OscillatorGains, SliderPositionsInHundredths) {
  struct Case {
    const char* Name;
    int G1, G2, G3, G4;
    TGains Expected;
  };
  const Case cases[] = {
      {"all at the top", 100, 100, 100, 100, {1.0, 1.0, 1.0, 1.0}},
      {"all at the bottom", 0, 0, 0, 0, {0.0, 0.0, 0.0, 0.0}},
      {"each its own", 37, 59, 83, 11, {0.37, 0.59, 0.83, 0.11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TGains gains = engine::GainsOf(c.G1, c.G2, c.G3, c.G4);
    EXPECT_EQ(gains.G1, c.Expected.G1);
    EXPECT_EQ(gains.G2, c.Expected.G2);
    EXPECT_EQ(gains.G3, c.Expected.G3);
    EXPECT_EQ(gains.G4, c.Expected.G4);
  }
}

// ---------------------------------------------------------------- formulas

// Phases whose outputs make every other grouping of the products (and of the
// sums of formula 4) round differently in double precision, with gains that
// are all different, so each formula is pinned to its exact order of
// operations and to the gains it uses.
class MixingFormulas : public ::testing::Test {
 protected:
  const TOutputs o = engine::OutputsOf(TPhases{0.25, 0.9, 0.4, 1.9});
  const TGains g = engine::GainsOf(37, 59, 83, 11);
  const double X1 = o.X[0], X2 = o.X[1], X3 = o.X[2], X4 = o.X[3];
  const double Y1 = o.Y[0], Y2 = o.Y[1], Y3 = o.Y[2], Y4 = o.Y[3];
  const double G1 = g.G1, G2 = g.G2, G3 = g.G3, G4 = g.G4;
};

TEST_F(MixingFormulas, EachFormulaFormsItsProductsLeftToRight) {
  struct Case {
    const char* Name;
    int Formula;
    double X;  // the formula as its caption reads, grouped left to right
    double Y;
    double XOtherGrouping;  // the same terms grouped from the right
    double YOtherGrouping;
  };
  const Case cases[] = {
      {"1: X1*X2*X3*X4*G1, Y1*Y2*Y3*Y4*G2", 1,
       (((X1 * X2) * X3) * X4) * G1, (((Y1 * Y2) * Y3) * Y4) * G2,
       X1 * (X2 * (X3 * (X4 * G1))), Y1 * (Y2 * (Y3 * (Y4 * G2)))},
      {"2: X1*X2*G1+X3*X4*G2, Y1*Y2*G1+Y3*Y4*G2", 2,
       ((X1 * X2) * G1) + ((X3 * X4) * G2), ((Y1 * Y2) * G1) + ((Y3 * Y4) * G2),
       (X1 * (X2 * G1)) + (X3 * (X4 * G2)), (Y1 * (Y2 * G1)) + (Y3 * (Y4 * G2))},
      {"3: X1*G1+X2*X3*X4*G2, Y1*G3+Y2*Y3*Y4*G4", 3,
       (X1 * G1) + (((X2 * X3) * X4) * G2), (Y1 * G3) + (((Y2 * Y3) * Y4) * G4),
       (X1 * G1) + (X2 * (X3 * (X4 * G2))), (Y1 * G3) + (Y2 * (Y3 * (Y4 * G4)))},
      {"4: X1*X2+X3+X4, Y1*Y2+Y3+Y4", 4,
       ((X1 * X2) + X3) + X4, ((Y1 * Y2) + Y3) + Y4,
       (X1 * X2) + (X3 + X4), (Y1 * Y2) + (Y3 + Y4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The phases are chosen so that the grouping shows in the result.
    ASSERT_NE(c.X, c.XOtherGrouping);
    ASSERT_NE(c.Y, c.YOtherGrouping);
    const TMixedPoint point = engine::Mix(c.Formula, o, g);
    EXPECT_EQ(point.X, c.X);
    EXPECT_EQ(point.Y, c.Y);
  }
}

// The program's own sine (the oscillators' one function), which is within
// one unit in the last place of the C library's.
TEST_F(MixingFormulas, FormulaFiveIsSineAndCosineOfTheDifferenceOfProducts) {
  const TMixedPoint point = engine::Mix(5, o, g);
  const double x = (X1 * X2) - (X3 * X4);
  const double y = (Y1 * Y2) - (Y3 * Y4);
  const TMixedPoint own = engine::SineAndCosineOf(x, y);
  EXPECT_EQ(point.X, own.X);
  EXPECT_EQ(point.Y, own.Y);
  EXPECT_LE(std::abs(point.X - std::sin(x)), std::abs(std::nextafter(point.X, 2.0) - point.X));
  EXPECT_LE(std::abs(point.Y - std::cos(y)), std::abs(std::nextafter(point.Y, 2.0) - point.Y));
}

TEST_F(MixingFormulas, FormulasFourAndFiveIgnoreTheGainsTheOthersDoNot) {
  const TGains others[] = {
      engine::GainsOf(0, 0, 0, 0),
      engine::GainsOf(100, 100, 100, 100),
      engine::GainsOf(1, 100, 50, 3),
  };
  for (int formula = 1; formula <= engine::kFormulaCount; ++formula) {
    SCOPED_TRACE("formula " + std::to_string(formula));
    const TMixedPoint reference = engine::Mix(formula, o, g);
    bool changed = false;
    for (const TGains& gains : others) {
      const TMixedPoint point = engine::Mix(formula, o, gains);
      changed = changed || point.X != reference.X || point.Y != reference.Y;
    }
    EXPECT_EQ(changed, formula <= 3);
  }
}

TEST_F(MixingFormulas, GainsThreeAndFourActOnlyInFormulaThree) {
  for (int formula = 1; formula <= engine::kFormulaCount; ++formula) {
    SCOPED_TRACE("formula " + std::to_string(formula));
    const TMixedPoint reference = engine::Mix(formula, o, g);
    const TMixedPoint point = engine::Mix(formula, o, TGains{G1, G2, 0.5, 0.25});
    EXPECT_EQ(point.X, reference.X);  // G3 and G4 weight only Y
    EXPECT_EQ(point.Y != reference.Y, formula == 3);
  }
}

TEST(MixingFormulaOne, NoGainOneCollapsesTheFigureOntoTheVerticalLine) {
  TPhases phases{0.3, 1.1, 0.7, 2.9};
  const TOscillatorSteps steps{408, 768, 350, 1};
  const TGains gains = engine::GainsOf(0, 100, 100, 100);
  bool yMoved = false;
  double firstY = engine::Mix(1, engine::OutputsOf(phases), gains).Y;
  for (int pass = 0; pass < 5000; ++pass) {
    const TMixedPoint point = engine::Mix(1, engine::OutputsOf(phases), gains);
    ASSERT_EQ(point.X, 0.0) << "pass " << pass;
    yMoved = yMoved || point.Y != firstY;
    engine::AdvancePhases(phases, steps);
  }
  EXPECT_TRUE(yMoved);  // only the horizontal axis collapses
}

// ---------------------------------------------------------------- scale and pixels

TEST(FormulaScale, EachFormulaHasItsScaleFactor) {
  struct Case {
    const char* Name;
    int Formula;
    double Scale;
  };
  const Case cases[] = {
      {"formula 1", 1, 2.8},
      {"formula 2", 2, 1.4},
      {"formula 3", 3, 1.4},
      {"formula 4", 4, 1.0},
      {"formula 5", 5, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(engine::ScaleOf(c.Formula), c.Scale);
  }
}

TEST(DemonstrationFigure, FirstPointOnASixHundredPixelArea) {
  const TOutputs outputs = engine::OutputsOf(TPhases{0, 0, kPi / 4, 0});
  const TMixedPoint point = engine::Mix(3, outputs, engine::GainsOf(100, 100, 100, 100));
  EXPECT_EQ(point.X, 0.0);
  EXPECT_DOUBLE_EQ(point.Y, 1.0 + std::sqrt(2.0) / 2);
  EXPECT_EQ(engine::PixelOffsetOf(point, engine::ScaleOf(3), 600), (TPixelOffset{0, 239}));
}

TEST(PixelOffset, ExactHalvesGoToTheEvenInteger) {
  struct Case {
    const char* Name;
    double X;
    double Y;
    double Scale;
    int Width;
    TPixelOffset Expected;
  };
  const Case cases[] = {
      // A width of 6 makes W / 6 exactly 1, so the product is X * scale.
      {"2.5 -> 2 and 3.5 -> 4", 2.5, 3.5, 1.0, 6, {2, 4}},
      {"-2.5 -> -2 and -3.5 -> -4", -2.5, -3.5, 1.0, 6, {-2, -4}},
      {"0.5 -> 0 and -0.5 -> 0", 0.5, -0.5, 1.0, 6, {0, 0}},
      {"1.5 -> 2 and -1.5 -> -2", 1.5, -1.5, 1.0, 6, {2, -2}},
      {"ties through the scale: 1.25 * 2", 1.25, 1.75, 2.0, 6, {2, 4}},
      {"ties through the width: 1.25 * 12 / 6", 1.25, -1.25, 1.0, 12, {2, -2}},
      {"just below and above a half", 2.4999999, 2.5000001, 1.0, 6, {2, 3}},
      {"nearest otherwise", 2.7, -2.2, 1.0, 6, {3, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(engine::PixelOffsetOf(TMixedPoint{c.X, c.Y}, c.Scale, c.Width), c.Expected);
  }
}

TEST(PixelOffset, ProductIsScaledPointTimesSixthOfTheWidth) {
  struct Case {
    const char* Name;
    double X;
    double Scale;
    int Width;
    double Tie;    // (x * scale) * (width / 6), exactly
    int Expected;  // the even neighbour of the tie
  };
  // In each case (x * scale) * (width / 6) is an exact half, while the other
  // groupings, x * (scale * (width / 6)) and (x * scale * width) / 6, miss the
  // half by one rounding step and would round the other way.
  const Case cases[] = {
      {"positive, scale 2.8 on 600", 0.14464285714285716, 2.8, 600, 40.5, 40},
      {"positive, scale 1.4 on 600", 0.28928571428571431, 1.4, 600, 40.5, 40},
      {"negative, scale 2.8 on 184", -1.9739906832298135, 2.8, 184, -169.5, -170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const double sixth = c.Width / 6.0;
    ASSERT_EQ((c.X * c.Scale) * sixth, c.Tie);
    ASSERT_NE(c.X * (c.Scale * sixth), c.Tie);
    ASSERT_NE((c.X * c.Scale * c.Width) / 6.0, c.Tie);
    const TPixelOffset offset = engine::PixelOffsetOf(TMixedPoint{c.X, c.X}, c.Scale, c.Width);
    EXPECT_EQ(offset.dx, c.Expected);
    EXPECT_EQ(offset.dy, c.Expected);
  }
}

TEST(PixelOffset, BothAxesScaleWithTheWidth) {
  // The same point on a wider area lands proportionally further out on both axes.
  const TMixedPoint point{0.5, -0.25};
  EXPECT_EQ(engine::PixelOffsetOf(point, 1.0, 600), (TPixelOffset{50, -25}));
  EXPECT_EQ(engine::PixelOffsetOf(point, 1.0, 1200), (TPixelOffset{100, -50}));
  EXPECT_EQ(engine::PixelOffsetOf(point, 2.0, 600), (TPixelOffset{100, -50}));
}

// ---------------------------------------------------------------- phase advance

// The steps are compared exactly: a step of S millionths is the double
// nearest to S * 10^-6, which the literal S e-6 also is. (S * 1e-6 misses it
// by an ulp for many positions, the demonstration's 320 and 768 among them.)
TEST(PhaseAdvance, StepsInMillionthsAndHundredThousandths) {
  struct Case {
    const char* Name;
    TOscillatorSteps Steps;
    TPhases PerPoint;
  };
  const Case cases[] = {
      {"one slider step each", {1, 1, 1, 1}, {1e-6, 1e-5, 1e-5, 1e-6}},
      {"every slider at its maximum", {10000, 1000, 1000, 10000}, {0.01, 0.01, 0.01, 0.01}},
      {"the demonstration's settings", {320, 768, 0, 1}, {320e-6, 768e-5, 0.0, 1e-6}},
      {"small odd positions", {5, 3, 7, 9999}, {5e-6, 3e-5, 7e-5, 9999e-6}},
      {"all held", {0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPhases steps = engine::StepsOf(c.Steps);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(steps[k], c.PerPoint[k]) << "Z" << k + 1;
  }
}

// The double nearest to position * 10^-exponent, read from its decimal
// spelling: the correctly rounded quotient of the position by the power of ten.
double DecimalStep(int position, int exponent) {
  const std::string spelled = std::to_string(position) + "e-" + std::to_string(exponent);
  double value = -1.0;
  const auto [end, error] = std::from_chars(spelled.data(), spelled.data() + spelled.size(), value);
  EXPECT_TRUE(error == std::errc() && end == spelled.data() + spelled.size()) << spelled;
  return value;
}

// Numbers with all their digits.
template <typename... Parts>
std::string Spelled(const Parts&... parts) {
  std::ostringstream text;
  text << std::setprecision(17);
  (text << ... << parts);
  return text.str();
}

// Every position of every oscillator slider, one oscillator at a time with
// the others at 0: the step StepsOf gives, and one advance from a phase that
// is not zero, each exactly the decimal step (and its sum with the phase).
TEST(PhaseAdvance, EverySliderPositionStepsByTheExactQuotient) {
  struct Oscillator {
    const char* Name;
    int TOscillatorSteps::*Slider;
    int Maximum;
    int Exponent;  // the step is position * 10^-exponent radians
  };
  const Oscillator oscillators[] = {
      {"Z1", &TOscillatorSteps::Z1, 10000, 6},
      {"Z2", &TOscillatorSteps::Z2, 1000, 5},
      {"Z3", &TOscillatorSteps::Z3, 1000, 5},
      {"Z4", &TOscillatorSteps::Z4, 10000, 6},
  };
  // Small phases keep most of the step's digits in the sum; the others are those of the presets.
  const TPhases start{0.0009765625, 0.7853981633974483, 1.0471975511965979, 0.0078125};
  for (std::size_t k = 0; k < 4; ++k) {
    const Oscillator& oscillator = oscillators[k];
    SCOPED_TRACE(oscillator.Name);
    int stepMismatches = 0;
    int phaseMismatches = 0;
    int multiplicationWouldDiffer = 0;  // the sweep can tell S * 1e-6 from S / 10^6
    std::string firstStepMismatch, firstPhaseMismatch;
    for (int position = 0; position <= oscillator.Maximum; ++position) {
      TOscillatorSteps steps;
      steps.*oscillator.Slider = position;
      const double expected = DecimalStep(position, oscillator.Exponent);
      multiplicationWouldDiffer += position * (oscillator.Exponent == 6 ? 1e-6 : 1e-5) != expected;

      const double step = engine::StepsOf(steps)[k];
      if (step != expected && stepMismatches++ == 0)
        firstStepMismatch = Spelled("position ", position, ": step ", step, ", expected ", expected);

      TPhases phases = start;
      engine::AdvancePhases(phases, steps);
      TPhases expectedPhases = start;
      expectedPhases[k] = start[k] + expected;
      if (phases != expectedPhases && phaseMismatches++ == 0)
        firstPhaseMismatch = Spelled("position ", position, ": phase ", phases[k], ", expected ", expectedPhases[k]);
    }
    EXPECT_EQ(stepMismatches, 0) << "steps that are not the quotient; the first at " << firstStepMismatch;
    EXPECT_EQ(phaseMismatches, 0) << "phases wrong after one advance; the first at " << firstPhaseMismatch;
    EXPECT_GT(multiplicationWouldDiffer, 0);
  }
}

TEST(PhaseAdvance, EachPhaseGrowsByItsOwnStepWithoutWrapping) {
  TPhases phases{1.0, 2.0, 3.0, 6.28};
  const TOscillatorSteps steps{408, 768, 5, 10000};
  engine::AdvancePhases(phases, steps);
  EXPECT_EQ(phases[0], 1.0 + 408 / 1000000.0);
  EXPECT_EQ(phases[1], 2.0 + 768 / 100000.0);
  EXPECT_EQ(phases[2], 3.0 + 5 / 100000.0);
  EXPECT_EQ(phases[3], 6.28 + 10000 / 1000000.0);
  EXPECT_GT(phases[3], 2 * kPi);  // past a full turn and kept there

  // A hundred points at the largest Z4 step carry it a whole radian further.
  TPhases many{0, 0, 0, 0};
  for (int point = 0; point < 100; ++point) engine::AdvancePhases(many, TOscillatorSteps{0, 0, 0, 10000});
  EXPECT_NEAR(many[3], 1.0, 1e-12);
  EXPECT_EQ(many[0], 0.0);
}

TEST(PhaseAdvance, AllStepsZeroGiveTheSamePointOnEveryPass) {
  const TPhases start{0.25, 1.5, kPi / 4, 4.0};
  const TGains gains = engine::GainsOf(80, 60, 40, 20);
  for (int formula = 1; formula <= engine::kFormulaCount; ++formula) {
    SCOPED_TRACE("formula " + std::to_string(formula));
    TPhases phases = start;
    const TPixelOffset first =
        engine::PixelOffsetOf(engine::Mix(formula, engine::OutputsOf(phases), gains), engine::ScaleOf(formula), 600);
    for (int pass = 0; pass < 1000; ++pass) {
      const TPixelOffset offset = engine::PixelOffsetOf(engine::Mix(formula, engine::OutputsOf(phases), gains),
                                                        engine::ScaleOf(formula), 600);
      ASSERT_EQ(offset, first) << "pass " << pass;
      engine::AdvancePhases(phases, TOscillatorSteps{0, 0, 0, 0});
    }
    EXPECT_EQ(phases, start);
  }
}

}  // namespace
