#pragma once
// The trace a run draws in direct mode, worked out from the program's own
// arithmetic and canvas, and fitted to the trace seen on the screen.

#include <cstdint>
#include <vector>

#include "engine/Oscillators.h"

namespace window_testing {

struct TRunSettings {
  engine::TPhases Phases{};
  engine::TOscillatorSteps Steps;
  engine::TGains Gains;
  int Formula = 3;
};

// How well the best prefix of a run explains a screen.
struct TTraceFit {
  int Passes = 0;         // passes of the run that best explain the screen
  int ModelPixels = 0;    // pixels the computed trace covers after them
  int MatchedPixels = 0;  // of those, lit on the screen
  int ScreenPixels = 0;   // pixels lit on the screen
  int StrayPixels = 0;    // lit on the screen but more than 1 pixel from the computed trace
};

// `lit` holds width x height flags, row by row: the drawing area's pixels in
// the trace colour. The run starts with a frame refresh (a wiped area) and its
// first point; every 20,000 passes the area is wiped again. The fit chooses
// the number of passes, up to `maxPasses`, whose computed trace differs from
// the screen in the fewest pixels.
TTraceFit FitDirectTrace(const TRunSettings& settings, int width, int height, const std::vector<std::uint8_t>& lit,
                         int maxPasses);

}  // namespace window_testing
