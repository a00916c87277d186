// A random figure worth looking at: the draws from a seed (replayable, in the
// sliders' ranges), the judgement of a figure's first frame (what it refuses
// and why, what it accepts) and the choice among the draws with its fallback.

#include "engine/RandomFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "presets/PresetBanks.h"

namespace {

using engine::TDrawingArea;
using engine::TFigureDraws;
using engine::TFigureScore;
using engine::TFigureSettings;
using engine::TGainPositions;
using engine::TOscillatorSteps;
using engine::TPhases;

constexpr TGainPositions kGainsAtStart{100, 100, 100, 100};
constexpr TPhases kStart = engine::kRandomFigurePhases;

// A stored preset as its button starts it with the gains at their start; a
// preset without phases of its own runs from the random figure's start.
TFigureSettings PresetFigure(bool bankB, int number) {
  const presets::TPreset* preset = presets::FindPreset(bankB, number);
  if (preset == nullptr) return {};
  return TFigureSettings{TOscillatorSteps{preset->S1, preset->S2, preset->s3, preset->S4}, kGainsAtStart,
                         preset->Formula, preset->HasPhases ? preset->Phases : kStart};
}

// The measures that fall short of their thresholds, by name.
std::set<std::string> ShortMeasures(const TFigureScore& score) {
  std::set<std::string> missing;
  if (score.Coverage < engine::kLeastCoverage) missing.insert("coverage");
  if (score.Renewal < engine::kLeastRenewal) missing.insert("renewal");
  if (score.Inside < engine::kLeastInside) missing.insert("inside");
  if (score.Breadth < engine::kLeastBreadth) missing.insert("breadth");
  return missing;
}

std::string Describe(const TFigureScore& score) {
  return "coverage " + std::to_string(score.Coverage) + ", renewal " + std::to_string(score.Renewal) + ", inside " +
         std::to_string(score.Inside) + ", breadth " + std::to_string(score.Breadth);
}

auto Key(const TFigureSettings& f) {
  return std::make_tuple(f.Steps.Z1, f.Steps.Z2, f.Steps.Z3, f.Steps.Z4, f.Gains.G1, f.Gains.G2, f.Gains.G3, f.Gains.G4,
                         f.Formula);
}

::testing::AssertionResult InRanges(const TFigureSettings& f) {
  const auto within = [](int value, int most) { return value >= 0 && value <= most; };
  if (!within(f.Steps.Z1, engine::kMostFastStep) || !within(f.Steps.Z4, engine::kMostFastStep))
    return ::testing::AssertionFailure() << "S1 " << f.Steps.Z1 << " or S4 " << f.Steps.Z4 << " outside 0..10000";
  if (!within(f.Steps.Z2, engine::kMostSlowStep) || !within(f.Steps.Z3, engine::kMostSlowStep))
    return ::testing::AssertionFailure() << "S2 " << f.Steps.Z2 << " or s3 " << f.Steps.Z3 << " outside 0..1000";
  for (int gain : {f.Gains.G1, f.Gains.G2, f.Gains.G3, f.Gains.G4})
    if (!within(gain, engine::kMostGain)) return ::testing::AssertionFailure() << "gain " << gain << " outside 0..100";
  if (f.Formula < 1 || f.Formula > engine::kFormulaCount)
    return ::testing::AssertionFailure() << "formula " << f.Formula << " outside 1..5";
  if (f.Phases != kStart) return ::testing::AssertionFailure() << "phases other than the random figure's start";
  return ::testing::AssertionSuccess();
}

constexpr int kSeeds = 200;

}  // namespace

// ---------------------------------------------------------------- the draws

TEST(FigureDraws, TheSameSeedReplaysTheSameFigures) {
  for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{20080401}, ~std::uint64_t{0}}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TFigureDraws first(seed);
    TFigureDraws again(seed);
    for (int draw = 0; draw < 50; ++draw) EXPECT_EQ(first.Next(), again.Next()) << "draw " << draw;
    EXPECT_EQ(engine::RandomFigure(seed), engine::RandomFigure(seed));
  }
}

TEST(FigureDraws, DifferentSeedsGiveDifferentFigures) {
  std::set<decltype(Key(TFigureSettings{}))> seen;
  for (std::uint64_t seed = 0; seed < kSeeds; ++seed) seen.insert(Key(engine::RandomFigure(seed)));
  EXPECT_EQ(seen.size(), std::size_t(kSeeds));
}

TEST(FigureDraws, EveryValueInItsSlidersRangeAndEveryEndReached) {
  TFigureDraws draws(7);
  std::vector<TFigureSettings> drawn;
  for (int draw = 0; draw < 5000; ++draw) drawn.push_back(draws.Next());
  for (std::size_t k = 0; k < drawn.size(); ++k) ASSERT_TRUE(InRanges(drawn[k])) << "draw " << k;

  // Both ends of each gain and every formula: a range cut short by one, or
  // shifted, shows here.
  struct Reach {
    const char* Name;
    int (*Of)(const TFigureSettings&);
    int Least;
    int Most;
  };
  const Reach reaches[] = {
      {"G1", [](const TFigureSettings& f) { return f.Gains.G1; }, 0, engine::kMostGain},
      {"G2", [](const TFigureSettings& f) { return f.Gains.G2; }, 0, engine::kMostGain},
      {"G3", [](const TFigureSettings& f) { return f.Gains.G3; }, 0, engine::kMostGain},
      {"G4", [](const TFigureSettings& f) { return f.Gains.G4; }, 0, engine::kMostGain},
      {"formula", [](const TFigureSettings& f) { return f.Formula; }, 1, engine::kFormulaCount},
  };
  for (const Reach& reach : reaches) {
    SCOPED_TRACE(reach.Name);
    std::set<int> values;
    for (const TFigureSettings& f : drawn) values.insert(reach.Of(f));
    EXPECT_EQ(*values.begin(), reach.Least);
    EXPECT_EQ(*values.rbegin(), reach.Most);
  }
  // The steps spread over their whole ranges: some within 1% of each end.
  struct Spread {
    const char* Name;
    int (*Of)(const TFigureSettings&);
    int Most;
  };
  const Spread spreads[] = {
      {"S1", [](const TFigureSettings& f) { return f.Steps.Z1; }, engine::kMostFastStep},
      {"S2", [](const TFigureSettings& f) { return f.Steps.Z2; }, engine::kMostSlowStep},
      {"s3", [](const TFigureSettings& f) { return f.Steps.Z3; }, engine::kMostSlowStep},
      {"S4", [](const TFigureSettings& f) { return f.Steps.Z4; }, engine::kMostFastStep},
  };
  for (const Spread& spread : spreads) {
    SCOPED_TRACE(spread.Name);
    int least = spread.Most;
    int most = 0;
    for (const TFigureSettings& f : drawn) {
      least = std::min(least, spread.Of(f));
      most = std::max(most, spread.Of(f));
    }
    EXPECT_LE(least, spread.Most / 100);
    EXPECT_GE(most, spread.Most - spread.Most / 100);
  }
}

TEST(RandomFigure, EveryFigureReturnedIsInRangeAndWorthLookingAt) {
  for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TFigureSettings figure = engine::RandomFigure(seed);
    EXPECT_TRUE(InRanges(figure));
    const TFigureScore score = engine::ScoreFigure(figure);
    EXPECT_TRUE(engine::WorthLookingAt(score)) << Describe(score);
  }
}

// The figure is the seed's first draw that passes, not merely some figure
// that passes: a --random run is replayed from its seed alone.
TEST(RandomFigure, IsTheFirstOfTheSeedsDrawsThatPasses) {
  int drawsRefused = 0;
  for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TFigureDraws draws(seed);
    TFigureSettings first = engine::kFallbackFigure;
    for (int attempt = 0; attempt < engine::kRandomFigureTries; ++attempt) {
      const TFigureSettings candidate = draws.Next();
      if (engine::WorthLookingAt(candidate)) {
        first = candidate;
        break;
      }
      ++drawsRefused;
    }
    EXPECT_EQ(engine::RandomFigure(seed), first);
  }
  // Some seeds open with a refused draw, so the retry is exercised.
  EXPECT_GT(drawsRefused, 0);
}

TEST(RandomFigure, FallsBackToTheDemonstrationWhenNoDrawIsLeft) {
  const TFigureSettings demonstration = PresetFigure(false, presets::kDemonstrationPreset);
  EXPECT_EQ(engine::kFallbackFigure, demonstration);
  const TFigureScore score = engine::ScoreFigure(engine::kFallbackFigure);
  EXPECT_TRUE(engine::WorthLookingAt(score)) << Describe(score);
  for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{99}}) {
    EXPECT_EQ(engine::RandomFigure(seed, 0), engine::kFallbackFigure) << "seed " << seed;
    // One try is the seed's first draw if it passes, else the fallback.
    const TFigureSettings firstDraw = TFigureDraws(seed).Next();
    EXPECT_EQ(engine::RandomFigure(seed, 1), engine::WorthLookingAt(firstDraw) ? firstDraw : engine::kFallbackFigure)
        << "seed " << seed;
  }
}

// ---------------------------------------------------------------- the judgement

namespace {

struct RefusedCase {
  const char* Name;
  TFigureSettings Figure;
  std::set<std::string> Short;  // exactly the measures that must fall short
  TDrawingArea Area{};
};

const RefusedCase kRefused[] = {
    {"all steps 0: a dot", {{0, 0, 0, 0}, kGainsAtStart, 1, kStart}, {"coverage", "renewal", "breadth"}},
    {"only Z1 moving in formula 1: the X product held at 0, a vertical line",
     {{5000, 0, 0, 0}, kGainsAtStart, 1, kStart},
     {"coverage", "renewal", "breadth"}},
    {"gains all 0 in formula 1: a dot at the centre",
     {{4370, 756, 437, 1}, {0, 0, 0, 0}, 1, kStart},
     {"coverage", "renewal", "breadth"}},
    {"the bank A preset 10 in its first frame: a line that opens out only later",
     PresetFigure(false, 10),
     {"coverage", "breadth"}},
    {"a small loop: formula 2 at low gains",
     {{5271, 452, 304, 6303}, {19, 12, 22, 54}, 2, kStart},
     {"coverage"}},
    {"formula 3, only Z1 moving, G2 and G4 0: one centred circle drawn over and over",
     {{3000, 0, 0, 0}, {100, 0, 100, 0}, 3, kStart},
     {"renewal"}},
    {"formula 3, only Z1 moving, G2 0: one circle below the centre drawn over and over",
     {{5000, 0, 0, 0}, {100, 0, 100, 100}, 3, kStart},
     {"coverage", "renewal"}},
    {"formula 4 with Z3 and Z4 near phase 0: a circle around the bottom edge, half of it below",
     {{0, 0, 3, 5000}, kGainsAtStart, 4, TPhases{0, 0, 0, 0}},
     {"inside"}},
    {"formula 2 with the cosines of Z1 and Z3 adding up: beyond the top and the bottom",
     {{5820, 2, 581, 0}, kGainsAtStart, 2, TPhases{0, 0, 0, 0}},
     {"inside"}},
    {"the demonstration on a letterbox area: mostly above and below it",
     PresetFigure(false, presets::kDemonstrationPreset),
     {"inside"},
     TDrawingArea{1284, 300}},
};

struct AcceptedCase {
  const char* Name;
  bool BankB;
  int Number;
};

// Stored figures that are rich from their first frame.
const AcceptedCase kAccepted[] = {
    {"the demonstration, bank A 21", false, presets::kDemonstrationPreset},
    {"bank A 3, formula 3 with all four moving", false, 3},
    {"bank A 18, formula 4", false, 18},
    {"bank A 20, formula 4, the widest", false, 20},
    {"bank A 2, formula 5, a low band", false, 2},
    {"bank B 1, formula 3", true, 1},
    {"bank B 11, formula 3 with all four moving", true, 11},
    {"bank B 3, formula 1, a dense star", true, 3},
};

}  // namespace

TEST(WorthLookingAt, RefusesFiguresForTheMeasuresTheyFallShortOf) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.Name);
    const TFigureScore score = engine::ScoreFigure(c.Figure, c.Area);
    EXPECT_FALSE(engine::WorthLookingAt(score));
    EXPECT_FALSE(engine::WorthLookingAt(c.Figure, c.Area));
    EXPECT_EQ(ShortMeasures(score), c.Short) << Describe(score);
  }
}

TEST(WorthLookingAt, AcceptsStoredFiguresThatAreRich) {
  for (const AcceptedCase& c : kAccepted) {
    SCOPED_TRACE(c.Name);
    const TFigureSettings figure = PresetFigure(c.BankB, c.Number);
    const TFigureScore score = engine::ScoreFigure(figure);
    EXPECT_TRUE(engine::WorthLookingAt(score));
    EXPECT_TRUE(engine::WorthLookingAt(figure));
    EXPECT_EQ(ShortMeasures(score), std::set<std::string>{}) << Describe(score);
  }
}

// The measures against figures whose values follow from their geometry: a
// circle formula 3 draws from Z1 alone, G1 on its X and G3 on its Y, of
// radius G * 1.4 * width / 6 pixels (299.6 at full gain on the model area).
namespace {

TFigureSettings Circle(int s1, int g1, int g3) { return {{s1, 0, 0, 0}, {g1, 0, g3, 0}, 3, kStart}; }

struct MeasureCase {
  const char* Name;
  TFigureSettings Figure;
  TDrawingArea Area;
  double (*Measure)(const TFigureScore&);
  double Expected;
  double Tolerance;
};

double InsideOf(const TFigureScore& s) { return s.Inside; }
double BreadthOf(const TFigureScore& s) { return s.Breadth; }
double RenewalOf(const TFigureScore& s) { return s.Renewal; }

// Share of a frame of whole turns that a circle of `radius` pixels spends
// within `half` pixels of the centre line.
double ShareWithin(double half, double radius) { return 2 / M_PI * std::asin(half / radius); }

// S1 = 3142 turns the circle ten times in a frame (20,000 x 3142 millionths
// of a radian, 10.0007 turns); S1 = 314 once round, 628 twice.
const MeasureCase kMeasures[] = {
    {"inside: the circle within an area just taller than it", Circle(3142, 100, 100), {1284, 604}, InsideOf, 1.0, 0.0},
    {"inside: an area half as tall as the circle", Circle(3142, 100, 100), {1284, 300}, InsideOf,
     ShareWithin(150, 1.4 * 1284 / 6), 0.01},
    {"inside: the circle grows with the width, not the height", Circle(3142, 100, 100), {4000, 300}, InsideOf,
     ShareWithin(150, 1.4 * 4000 / 6), 0.01},
    {"breadth: a circle", Circle(3142, 100, 100), {}, BreadthOf, 1.0, 0.01},
    {"breadth: an ellipse half as tall as wide", Circle(3142, 100, 50), {}, BreadthOf, 0.5, 0.01},
    {"breadth: an ellipse a tenth as wide as tall", Circle(3142, 10, 100), {}, BreadthOf, 0.1, 0.01},
    {"breadth: a flat circle is a line", Circle(3142, 100, 0), {}, BreadthOf, 0.0, 0.0},
    // The halves of a circle drawn once round share only their ends.
    {"renewal: a circle drawn once round", Circle(314, 100, 100), {}, RenewalOf, 1.0, 0.02},
    {"renewal: a circle drawn twice round", Circle(628, 100, 100), {}, RenewalOf, 0.0, 0.02},
};

}  // namespace

TEST(FigureScore, MeasuresFollowTheFiguresGeometry) {
  for (const MeasureCase& c : kMeasures) {
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(c.Measure(engine::ScoreFigure(c.Figure, c.Area)), c.Expected, c.Tolerance);
  }
}

// A circle's lines cross more cells as it grows, and more than a dot's one.
TEST(FigureScore, CoverageGrowsWithTheFigure) {
  double last = engine::ScoreFigure(Circle(3142, 0, 0)).Coverage;
  EXPECT_GT(last, 0.0);
  for (int gain : {10, 25, 50, 100}) {
    SCOPED_TRACE("gain " + std::to_string(gain));
    const double coverage = engine::ScoreFigure(Circle(3142, gain, gain)).Coverage;
    EXPECT_GT(coverage, last);
    last = coverage;
  }
}

TEST(FigureScore, AnEmptyAreaScoresNothing) {
  const TFigureScore score = engine::ScoreFigure(engine::kFallbackFigure, TDrawingArea{0, 891});
  EXPECT_FALSE(engine::WorthLookingAt(score));
  EXPECT_EQ(score.Coverage, 0.0);
  EXPECT_EQ(score.Inside, 0.0);
}
