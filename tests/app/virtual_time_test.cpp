// The main window's tests run on the skipping clock, the ones named TIMING
// on the real one (tests/support/VirtualTime.h), and the filter that tells
// them apart reads patterns as GoogleTest does.
#include <gtest/gtest.h>

#include <chrono>

#include "MainFormFixture.h"
#include "VirtualTime.h"
#include "platform/Clock.h"

using namespace testing_support;
using namespace std::chrono_literals;
using platform::TClock;

// The fixture's wait for the demonstration's first tick (500 ms after the
// activation) is jumped over, not slept through; AG_REAL_TIME keeps it real.
TEST(VirtualTime, StartUpJumpsOverTheDemonstrationsWait) {
  const TClock::duration before = TClock::Skipped();
  auto form = CreateMainForm();
  EXPECT_TRUE(form->AutoStarted());
  if (RealTimeAsked()) {
    EXPECT_FALSE(TClock::Skipping());
    EXPECT_EQ(TClock::Skipped(), before);
  } else {
    EXPECT_TRUE(TClock::Skipping());
    EXPECT_GE(TClock::Skipped() - before, 250ms);
  }
}

// Named TIMING in tests/app/CMakeLists.txt.
TEST(VirtualTime, RealTimeTestsKeepTheRealClock) {
  EXPECT_FALSE(TClock::Skipping());
  const TClock::duration before = TClock::Skipped();
  auto form = CreateMainForm();
  EXPECT_TRUE(form->AutoStarted());
  EXPECT_EQ(TClock::Skipped(), before);
}

TEST(VirtualTime, TheFilterReadsPatternsAsGoogleTestDoes) {
  EXPECT_TRUE(MatchesFilter("Presentation.ShowsIt", "Presentation.*:Cycle.*"));
  EXPECT_TRUE(MatchesFilter("Cycle.Goes", "Presentation.*:Cycle.*"));
  EXPECT_FALSE(MatchesFilter("PresentationX.ShowsIt", "Presentation.*:Cycle.*"));
  EXPECT_TRUE(MatchesFilter("Inputs/NoEffectDuringRun.Neither/LeftWithCtrl", "Inputs/NoEffectDuringRun.*"));
  EXPECT_TRUE(MatchesFilter("Pace.AB", "Pace.A?"));
  EXPECT_FALSE(MatchesFilter("Pace.ABC", "Pace.A?"));
  EXPECT_TRUE(MatchesFilter("Any.Test", "*"));
  EXPECT_FALSE(MatchesFilter("Any.Test", ""));
  EXPECT_FALSE(MatchesFilter("Any.Test", ":"));
  EXPECT_TRUE(MatchesFilter("A.b", "A.b:"));
  EXPECT_TRUE(MatchesFilter("B.c", "-A.*"));
  EXPECT_FALSE(MatchesFilter("A.b", "-A.*"));
  EXPECT_FALSE(MatchesFilter("A.b", "*-A.b"));
  EXPECT_TRUE(MatchesFilter("A.c", "*-A.b"));
}
