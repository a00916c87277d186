#pragma once
// The tests of the main window run with the program's clock skipping
// (platform/Clock.h): where a test waits for a timer with nothing else to
// do, such as the demonstration's first tick or the end of a settle period,
// the clock jumps to it instead of sleeping. The tests that judge real time
// (those a program's ag_test names TIMING or WINDOW) keep the real clock, as
// does every test when AG_REAL_TIME is set to anything but empty or 0.
//
// ag_test (tests/CMakeLists.txt) writes one of these into each such program,
// with that program's filter of real-time tests.

namespace testing_support {

class TVirtualTime {
 public:
  // `realTimeTests`: GoogleTest filter patterns (`*`, `?`, `:` between
  // patterns, `-` before those to leave out) of the tests that keep real time.
  explicit TVirtualTime(const char* realTimeTests);
};

// Whether AG_REAL_TIME keeps every test on the real clock.
bool RealTimeAsked();

// Whether the test's full name matches the filter, as GoogleTest matches.
bool MatchesFilter(const char* name, const char* filter);

}  // namespace testing_support
