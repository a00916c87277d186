// The per-point arithmetic side by side: the plain functions (every sine and
// cosine, step, gain and width / 6 worked out for every point) against the
// loop's TPointArithmetic, which works out again only what a changed input
// changes, and the rounding by std::nearbyint against the processor's
// conversion. The demonstration's settings (steps 320, 768, 0, 1; formula 3;
// gains 100) on a drawing area 1284 pixels wide; the inputs are read through
// a volatile pointer for every point, as the loop reads the sliders.
//
// For side-by-side figures on a noisy machine:
//   arithmetic_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "engine/Oscillators.h"

namespace {

using namespace engine;

struct TSettings {
  int Steps[4];
  int Gains[4];
  int Width;
  int Formula;
};

volatile TSettings gSettings{{320, 768, 0, 1}, {100, 100, 100, 100}, 1284, 3};

TOscillatorSteps Steps() {
  return TOscillatorSteps{gSettings.Steps[0], gSettings.Steps[1], gSettings.Steps[2], gSettings.Steps[3]};
}
TGainPositions Gains() {
  return TGainPositions{gSettings.Gains[0], gSettings.Gains[1], gSettings.Gains[2], gSettings.Gains[3]};
}

constexpr TPhases kStart{0.0, 0.0, std::numbers::pi / 4, 0.0};

int RoundByNearbyint(double value) { return int(std::nearbyint(value)); }

template <bool kProcessorRounding>
void BM_PlainArithmetic(benchmark::State& state) {
  TPhases phases = kStart;
  for (auto _ : state) {
    const int formula = gSettings.Formula;
    const TMixedPoint point = Mix(formula, OutputsOf(phases), GainsOf(Gains()));
    const TExactOffset exact = ExactOffsetOf(point, ScaleOf(formula), gSettings.Width);
    const TPixelOffset offset = kProcessorRounding ? Rounded(exact)
                                                   : TPixelOffset{RoundByNearbyint(exact.dx), RoundByNearbyint(exact.dy)};
    benchmark::DoNotOptimize(offset);
    AdvancePhases(phases, Steps());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainArithmetic<false>)->Name("PlainArithmetic/nearbyint");
BENCHMARK(BM_PlainArithmetic<true>)->Name("PlainArithmetic/processor_rounding");

void BM_KeptArithmetic(benchmark::State& state) {
  TPhases phases = kStart;
  TPointArithmetic arithmetic;
  for (auto _ : state) {
    const int formula = gSettings.Formula;
    const TMixedPoint point = Mix(formula, arithmetic.Outputs(phases), arithmetic.Gains(Gains()));
    const TExactOffset exact = ExactOffsetOf(point, ScaleOf(formula), arithmetic.PerUnit(gSettings.Width));
    benchmark::DoNotOptimize(Rounded(exact));
    AdvancePhases(phases, arithmetic.Steps(Steps()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeptArithmetic)->Name("KeptArithmetic/processor_rounding");

// The floor under both: one sincos per moving phase (three of the four here).
void BM_ThreeSineCosinePairs(benchmark::State& state) {
  TPhases phases = kStart;
  const TPhases step = StepsOf(TOscillatorSteps{320, 768, 0, 1});
  for (auto _ : state) {
    for (std::size_t k : {0u, 1u, 3u}) {
      const double phase = phases[k];
      benchmark::DoNotOptimize(std::sin(phase));
      benchmark::DoNotOptimize(std::cos(phase));
    }
    AdvancePhases(phases, step);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThreeSineCosinePairs)->Name("ThreeSineCosinePairs");

}  // namespace

BENCHMARK_MAIN();
