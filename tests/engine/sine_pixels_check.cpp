// The program's sines and cosines (SLEEF) against the C library's, where it
// matters: the pixel each point lands on. Every preset of both banks (the
// demonstration among them), in every formula, with two sets of gains, from
// the preset's phases and from phases far out (as a long run reaches), on
// two drawing-area widths: each point's offset worked out with both sets of
// outputs and rounded as the loop rounds it. Prints how many points landed
// on a different pixel, the largest difference of an exact offset, and how
// close any exact offset came to a rounding boundary; exit status 1 when a
// pixel differs.
//
//   sine_pixels_check [points per case (100000000)] [threads (all processors)]

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/Oscillators.h"
#include "engine/SinesCosines.h"
#include "presets/PresetBanks.h"

namespace {

using engine::TOutputs;
using engine::TPhases;

struct TCase {
  const presets::TPreset* Preset;
  int Formula;
  engine::TGains Gains;
  double PhaseOrigin;  // added to every phase at the start
  int Width;
};

struct TResult {
  long Points = 0;
  long DifferentPixels = 0;
  double LargestDifference = 0.0;  // of an exact offset, in pixels
  double ClosestToBoundary = 1.0;  // |fraction - 0.5| of an exact offset, in pixels
};

TOutputs OfTheCLibrary(const TPhases& phases) {
  TOutputs outputs;
  for (std::size_t k = 0; k < 4; ++k) {
    outputs.X[k] = std::sin(phases[k]);
    outputs.Y[k] = std::cos(phases[k]);
  }
  return outputs;
}

engine::TMixedPoint MixOfTheCLibrary(int formula, const TOutputs& o, const engine::TGains& g) {
  if (formula != 5) return engine::Mix(formula, o, g);
  return {std::sin((o.X[0] * o.X[1]) - (o.X[2] * o.X[3])), std::cos((o.Y[0] * o.Y[1]) - (o.Y[2] * o.Y[3]))};
}

double ToBoundary(double exact) { return std::abs(std::abs(exact - std::floor(exact)) - 0.5); }

TResult Check(const TCase& c, long points) {
  TResult result;
  TPhases phases = c.Preset->HasPhases ? c.Preset->Phases : TPhases{0.0, 0.0, std::numbers::pi / 4, 0.0};
  for (double& phase : phases) phase += c.PhaseOrigin;
  const TPhases steps = engine::StepsOf(engine::TOscillatorSteps{c.Preset->S1, c.Preset->S2, c.Preset->s3, c.Preset->S4});
  const double scale = engine::ScaleOf(c.Formula);
  const double perUnit = engine::PerUnitOf(c.Width);
  engine::TPointArithmetic arithmetic;  // the loop's own, with its outputs worked out ahead
  arithmetic.Steps(engine::TOscillatorSteps{c.Preset->S1, c.Preset->S2, c.Preset->s3, c.Preset->S4});
  for (long point = 0; point < points; ++point) {
    const engine::TExactOffset own =
        engine::ExactOffsetOf(engine::Mix(c.Formula, arithmetic.Outputs(phases), c.Gains), scale, perUnit);
    const engine::TExactOffset library =
        engine::ExactOffsetOf(MixOfTheCLibrary(c.Formula, OfTheCLibrary(phases), c.Gains), scale, perUnit);
    if (!(engine::Rounded(own) == engine::Rounded(library))) ++result.DifferentPixels;
    result.LargestDifference =
        std::max({result.LargestDifference, std::abs(own.dx - library.dx), std::abs(own.dy - library.dy)});
    result.ClosestToBoundary = std::min({result.ClosestToBoundary, ToBoundary(own.dx), ToBoundary(own.dy)});
    engine::AdvancePhases(phases, steps);
  }
  result.Points = points;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const long points = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100'000'000;
  const unsigned threads =
      argc > 2 ? unsigned(std::max(1, std::atoi(argv[2]))) : std::max(1u, std::thread::hardware_concurrency());

  // Every gain at 100, the figure at its largest; the drawing area of a
  // 1600 x 1000 window. Far out: after some 15 minutes of the demonstration
  // at full speed (Z2 at 7.68e-3 rad a point), and far beyond.
  std::vector<TCase> cases;
  for (bool bankB : {false, true})
    for (int number = 1; number <= presets::kPresetCount; ++number)
      for (int formula = 1; formula <= engine::kFormulaCount; ++formula)
        for (double origin : {0.0, 1.0e7, 1.0e12})
          cases.push_back({presets::FindPreset(bankB, number), formula, {1.0, 1.0, 1.0, 1.0}, origin, 1284});

  std::atomic<std::size_t> next{0};
  std::mutex lock;
  TResult all;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < cases.size(); i = next++) {
        const TResult r = Check(cases[i], points);
        const std::lock_guard<std::mutex> guard(lock);
        all.Points += r.Points;
        all.DifferentPixels += r.DifferentPixels;
        all.LargestDifference = std::max(all.LargestDifference, r.LargestDifference);
        all.ClosestToBoundary = std::min(all.ClosestToBoundary, r.ClosestToBoundary);
        if (r.DifferentPixels > 0) {
          const TCase& c = cases[i];
          std::printf("different: preset %d%s, formula %d, phases from %g, width %d: %ld pixels\n",
                      int(c.Preset - (c.Preset >= presets::kBankB.data() ? presets::kBankB.data()
                                                                          : presets::kBankA.data())) + 1,
                      c.Preset >= presets::kBankB.data() ? "B" : "A", c.Formula, c.PhaseOrigin, c.Width,
                      r.DifferentPixels);
        }
      }
    });
  for (std::thread& worker : workers) worker.join();

  std::printf("sine pixels check (%s): %zu cases, %ld points; %ld on a different pixel from the C library's sines; "
              "largest difference of an exact offset %.3g px; closest to a rounding boundary %.3g px\n",
              engine::SinesAndCosinesKind(), cases.size(), all.Points, all.DifferentPixels, all.LargestDifference,
              all.ClosestToBoundary);
  return all.DifferentPixels == 0 ? 0 : 1;
}
