// The sines and cosines worked out ahead on a helper thread: whatever the
// loop does to its phases and steps, and however far ahead of it or behind it
// the helper is, every output the loop takes is bit for bit the plain
// function's for the loop's phases of that moment; the helper does take over
// once it has a processor, and it ends at once whatever it is doing.

#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/OutputsAhead.h"

using engine::TOutputs;
using engine::TOutputsAhead;
using engine::TPhases;

namespace {

bool SameBits(const TOutputs& a, const TOutputs& b) {
  return std::memcmp(a.X.data(), b.X.data(), sizeof a.X) == 0 && std::memcmp(a.Y.data(), b.Y.data(), sizeof a.Y) == 0;
}

// Something the loop does before point At: new steps, new phases, or both.
struct TChange {
  long At;
  bool NewSteps;
  TPhases Steps;
  bool NewPhases;
  TPhases Phases;
};

struct TDrive {
  long Taken = 0;
  long Wrong = 0;  // taken outputs that are not the plain function's
};

// The loop's use of the helper: at every point Take, then the phases
// advanced by the steps, then Expect. Every `pauseEvery` points the loop
// pauses for `pause`, so that the helper can get ahead.
TDrive Drive(TOutputsAhead& ahead, TPhases phases, TPhases steps, long points, const std::vector<TChange>& changes,
             long pauseEvery = 0, std::chrono::microseconds pause = std::chrono::microseconds(0)) {
  TDrive drive;
  std::size_t next = 0;
  for (long point = 0; point < points; ++point) {
    for (; next < changes.size() && changes[next].At == point; ++next) {
      if (changes[next].NewSteps) steps = changes[next].Steps;
      if (changes[next].NewPhases) phases = changes[next].Phases;
    }
    if (const TOutputs* taken = ahead.Take(phases)) {
      ++drive.Taken;
      if (!SameBits(*taken, engine::OutputsOf(phases))) ++drive.Wrong;
    }
    engine::AdvancePhases(phases, steps);
    ahead.Expect(phases, steps);
    if (pauseEvery > 0 && point % pauseEvery == 0) std::this_thread::sleep_for(pause);
  }
  return drive;
}

// The demonstration's kind of steps: three oscillators moving, one held.
const TPhases kSteps{320e-6, 0.00123, 0.0, 0.0456};
const TPhases kStart{0.25, 1.0, 0.785, 0.0};
constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(OutputsAhead, TakesOverOnceAheadAndEveryOutputIsThePlainFunctions) {
  TOutputsAhead ahead(true);
  TPhases phases = kStart;
  // Paced so that the helper gets ahead, until it has given many points (or
  // the machine gave it no processor for half a minute).
  long taken = 0;
  long wrong = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (taken < 20000 && std::chrono::steady_clock::now() < until) {
    const TDrive drive = Drive(ahead, phases, kSteps, 4096, {}, 64, std::chrono::microseconds(200));
    taken += drive.Taken;
    wrong += drive.Wrong;
    for (int i = 0; i < 4096; ++i) engine::AdvancePhases(phases, kSteps);
  }
  EXPECT_GE(taken, 20000);
  EXPECT_EQ(wrong, 0);
}

struct TChangesCase {
  const char* Name;
  std::vector<TChange> Changes;
};

const TChangesCase kChangesCases[] = {
    {"a step changes, then changes back",
     {{3000, true, {320e-6, 0.00124, 0.0, 0.0456}, false, {}}, {6000, true, kSteps, false, {}}}},
    {"a step by its smallest amount",
     {{3000, true, {std::nextafter(320e-6, 1.0), 0.00123, 0.0, 0.0456}, false, {}}}},
    {"the phases set, as a preset sets them", {{2500, false, {}, true, {1.5, 2.5, 3.5, 4.5}}}},
    {"a phase set to the zero of the other sign",
     {{2000, true, {0.0, 0.0, 0.0, 0.0}, true, {0.0, 0.0, 0.0, 0.0}},
      {4000, false, {}, true, {-0.0, 0.0, -0.0, 0.0}},
      {4001, true, kSteps, false, {}}}},
    {"every step 0, then moving again",
     {{1000, true, {0.0, 0.0, 0.0, 0.0}, false, {}}, {5000, true, kSteps, false, {}}}},
    {"phases and steps that are not numbers or infinite",
     {{1500, false, {}, true, {kNaN, kInfinity, -kInfinity, 1.0}}, {3000, false, {}, true, kStart}}},
    {"phases far out, where the sine's reduction is long", {{2000, false, {}, true, {1e6, 1e15, 3e300, 1e-300}}}},
    {"the steps change at every point for a while",
     [] {
       std::vector<TChange> changes;
       for (long at = 1000; at < 3000; ++at)
         changes.push_back({at, true, {320e-6 * double(at % 7), 0.00123, 0.0, 0.0456}, false, {}});
       return changes;
     }()},
};

void PrintTo(const TChangesCase& changes, std::ostream* out) { *out << changes.Name; }

class OutputsAheadChanges : public ::testing::TestWithParam<TChangesCase> {};

// Paced, so that the helper is ahead when a change comes, and not paced, so
// that the loop keeps catching it up and it keeps walking on past the loop.
TEST_P(OutputsAheadChanges, EveryOutputTakenIsThePlainFunctions) {
  for (const long pauseEvery : {0L, 256L}) {
    TOutputsAhead ahead(true);
    const TDrive drive = Drive(ahead, kStart, kSteps, 8000, GetParam().Changes, pauseEvery, std::chrono::microseconds(100));
    EXPECT_EQ(drive.Wrong, 0) << (pauseEvery ? "paced" : "not paced");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OutputsAheadChanges, ::testing::ValuesIn(kChangesCases),
                         [](const ::testing::TestParamInfo<TChangesCase>& info) {
                           std::string name;
                           for (const char* c = info.param.Name; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

// A loop that never pauses runs into the helper's unfinished blocks and works
// those points out itself; every point after the first is one of the two.
TEST(OutputsAhead, ALoopAheadOfTheHelperCountsEveryPointOnce) {
  TOutputsAhead ahead(true);
  const TDrive drive = Drive(ahead, kStart, kSteps, 200000, {});
  EXPECT_EQ(drive.Wrong, 0);
  EXPECT_EQ(ahead.Taken() + ahead.Missed(), 200000 - 1);
}

TEST(OutputsAhead, OffTakesNothingAndOnAgainTakesOver) {
  TOutputsAhead off(false);
  EXPECT_FALSE(off.Enabled());
  EXPECT_EQ(Drive(off, kStart, kSteps, 5000, {}, 64, std::chrono::microseconds(100)).Taken, 0);

  TOutputsAhead ahead(true);
  TPhases phases = kStart;
  Drive(ahead, phases, kSteps, 5000, {}, 64, std::chrono::microseconds(100));
  ahead.SetEnabled(false);
  EXPECT_EQ(Drive(ahead, phases, kSteps, 5000, {}, 64, std::chrono::microseconds(100)).Taken, 0);
  ahead.SetEnabled(true);
  long taken = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (taken == 0 && std::chrono::steady_clock::now() < until) {
    const TDrive drive = Drive(ahead, phases, kSteps, 5000, {}, 64, std::chrono::microseconds(100));
    EXPECT_EQ(drive.Wrong, 0);
    taken += drive.Taken;
  }
  EXPECT_GT(taken, 0);
}

// Ended while it works, while it waits for room, before it was ever told
// anything, and while asleep after the loop stopped: each ends at once (a
// hang fails by the test's time limit).
TEST(OutputsAhead, EndsWhateverItIsDoing) {
  for (int round = 0; round < 20; ++round) {
    { TOutputsAhead never(true); }
    {
      TOutputsAhead working(true);
      Drive(working, kStart, kSteps, 10, {});
    }
    {
      TOutputsAhead full(true);
      Drive(full, kStart, kSteps, 10, {});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  auto asleep = std::make_unique<TOutputsAhead>(true);
  Drive(*asleep, kStart, kSteps, 10, {});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  asleep.reset();
}

TEST(OutputsAhead, OneThreadInTheEnvironmentTurnsItOffAsThePlainPumpSwitchIsRead) {
  const char* before = std::getenv("AG_ONE_THREAD");
  ::unsetenv("AG_ONE_THREAD");
  const bool unset = TOutputsAhead::Worthwhile();  // as the processors allow
  for (const char* on : {"1", "yes"}) {
    ::setenv("AG_ONE_THREAD", on, 1);
    EXPECT_FALSE(TOutputsAhead::Worthwhile()) << on;
  }
  for (const char* off : {"0", ""}) {
    ::setenv("AG_ONE_THREAD", off, 1);
    EXPECT_EQ(TOutputsAhead::Worthwhile(), unset) << "'" << off << "'";
  }
  if (before) ::setenv("AG_ONE_THREAD", before, 1);
  else ::unsetenv("AG_ONE_THREAD");
}

}  // namespace
