// The loop's arithmetic with its results kept: after every input, each result
// is bit for bit what the plain function gives for that input, whatever came
// before (an input changed, changed back, changed by its smallest amount, or
// the zero of the other sign).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SameBits.h"
#include "engine/Oscillators.h"

using engine::TGainPositions;
using engine::TOscillatorSteps;
using engine::TPhases;
using engine::TPointArithmetic;

namespace {

using test_support::SameBits;

const double kNextAfterOne = std::nextafter(1.0, 2.0);

struct TPhasesCase {
  const char* Name;
  std::vector<TPhases> Sequence;
};

const TPhasesCase kPhaseCases[] = {
    {"the start, +0", {{0.0, 0.0, 0.0, 0.0}}},
    {"-0 first, then +0, then -0", {{-0.0, 0.0, -0.0, 0.0}, {0.0, -0.0, 0.0, -0.0}, {-0.0, -0.0, -0.0, -0.0}}},
    {"one phase held, the others moving",
     {{0.1, 0.2, 0.785, 0.4}, {0.1003, 0.2077, 0.785, 0.400001}, {0.1006, 0.2154, 0.785, 0.400002}}},
    {"changed by one unit in the last place and back",
     {{1.0, 1.0, 1.0, 1.0}, {kNextAfterOne, 1.0, kNextAfterOne, 1.0}, {1.0, 1.0, 1.0, 1.0}}},
    {"large phases, as a long run reaches",
     {{12345.678, 98765.4321, 3.0e6, 7.5e7}, {12345.678, 98765.4322, 3.0e6, 7.5e7}}},
    {"a preset's jump and the same phases again",
     {{0.5, 0.5, 0.5, 0.5}, {0.0, 0.0, 0.785398, 0.0}, {0.0, 0.0, 0.785398, 0.0}}},
    {"not a number, held", {{std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0, 3.0},
                            {std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0, 3.0}}},
};

}  // namespace

TEST(PointArithmetic, OutputsAreThoseOfThePhasesOfThisMoment) {
  for (const TPhasesCase& c : kPhaseCases) {
    SCOPED_TRACE(c.Name);
    TPointArithmetic arithmetic;
    for (std::size_t i = 0; i < c.Sequence.size(); ++i) {
      SCOPED_TRACE(i);
      const engine::TOutputs got = arithmetic.Outputs(c.Sequence[i]);
      const engine::TOutputs want = engine::OutputsOf(c.Sequence[i]);
      for (std::size_t k = 0; k < 4; ++k) {
        // NaN's bits are what sin gives for it, so compare those too.
        EXPECT_TRUE(SameBits(got.X[k], want.X[k]) || (std::isnan(got.X[k]) && std::isnan(want.X[k]))) << k;
        EXPECT_TRUE(SameBits(got.Y[k], want.Y[k]) || (std::isnan(got.Y[k]) && std::isnan(want.Y[k]))) << k;
      }
    }
  }
}

TEST(PointArithmetic, GainsStepsAndWidthFollowEveryChangeOfTheirPositions) {
  struct TInputs {
    TGainPositions Gains;
    TOscillatorSteps Steps;
    int Width;
  };
  const std::vector<TInputs> sequence = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},              // the start values themselves
      {{100, 100, 100, 100}, {408, 768, 0, 1}, 600},
      {{100, 100, 100, 100}, {408, 768, 0, 1}, 600},  // nothing changed
      {{100, 37, 100, 100}, {408, 768, 0, 1}, 600},   // one gain
      {{100, 37, 100, 1}, {408, 768, 7, 1}, 600},     // the last gain and one step
      {{100, 37, 100, 1}, {408, 768, 7, 10000}, 599},  // the last step and the width
      {{100, 100, 100, 100}, {408, 768, 0, 1}, 600},  // all back
      {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},
  };
  TPointArithmetic arithmetic;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    SCOPED_TRACE(i);
    const TInputs& in = sequence[i];
    const engine::TGains got = arithmetic.Gains(in.Gains);
    const engine::TGains want = engine::GainsOf(in.Gains.G1, in.Gains.G2, in.Gains.G3, in.Gains.G4);
    EXPECT_TRUE(SameBits(std::array<double, 4>{got.G1, got.G2, got.G3, got.G4},
                         std::array<double, 4>{want.G1, want.G2, want.G3, want.G4}));
    EXPECT_TRUE(SameBits(arithmetic.Steps(in.Steps), engine::StepsOf(in.Steps)));
    EXPECT_TRUE(SameBits(arithmetic.PerUnit(in.Width), in.Width / 6.0));
  }
}

// Driven as the loop drives it: the phases advanced by the steps read in each
// pass, with the user's changes in between (a step moved, a phase set by a
// preset, to -0, or to exactly the phases one step on). Whatever the outputs
// worked out ahead, each point's are the plain function's for its phases.
TEST(PointArithmetic, OutputsWorkedOutAheadAreThoseOfThePhasesTheLoopReaches) {
  struct TChange {
    int AtPoint;
    const char* What;
    void (*Apply)(TPhases& phases, TOscillatorSteps& steps);
  };
  const TChange changes[] = {
      {7, "a step moved", [](TPhases&, TOscillatorSteps& s) { s.Z2 = 769; }},
      {8, "moved back at once", [](TPhases&, TOscillatorSteps& s) { s.Z2 = 768; }},
      {20, "every step 0", [](TPhases&, TOscillatorSteps& s) { s = TOscillatorSteps{}; }},
      {25, "a preset's phases with -0", [](TPhases& p, TOscillatorSteps&) { p = TPhases{-0.0, 0.0, 0.785398, -0.0}; }},
      {26, "steps again", [](TPhases&, TOscillatorSteps& s) { s = TOscillatorSteps{320, 768, 0, 1}; }},
      {40, "the phases one step on, set by hand",
       [](TPhases& p, TOscillatorSteps& s) { engine::AdvancePhases(p, s); }},
      {41, "an odd step", [](TPhases&, TOscillatorSteps& s) { s.Z3 = 7; }},
      {60, "far out", [](TPhases& p, TOscillatorSteps&) { p = TPhases{1.0e6, 3.0e7, 2.0e9, 1.0e12}; }},
  };
  TPointArithmetic arithmetic;
  TPhases phases{0.25, 1.0, 0.785398163397448279, 0.0};
  TOscillatorSteps steps{320, 768, 0, 1};
  for (int point = 0; point < 2000; ++point) {
    for (const TChange& change : changes)
      if (change.AtPoint == point) change.Apply(phases, steps);
    SCOPED_TRACE(point);
    const engine::TOutputs& got = arithmetic.Outputs(phases);
    const engine::TOutputs want = engine::OutputsOf(phases);
    ASSERT_TRUE(SameBits(got.X, want.X));
    ASSERT_TRUE(SameBits(got.Y, want.Y));
    engine::AdvancePhases(phases, arithmetic.Steps(steps));
  }
}
