/*
 * Switches the program's clock between skipping and real time around each test. A listener
 * appended to GoogleTest's list decides at a test's start, from AG_REAL_TIME and a filter matched
 * against the full test name, and turns skipping off again at its end.
 */
#include "VirtualTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/Clock.h"

namespace testing_support {

namespace {

// The pattern ends at `patternEnd`, not at a null, because patterns are slices of one filter
// string.
bool MatchesPattern(const char* name, const char* pattern, const char* patternEnd) {
  if (pattern == patternEnd) return *name == '\0';
  // A '*' first stands for nothing, then swallows one character and tries again: "T*e" meets "Tie"
  // once '*' has taken the 'i'.
  if (*pattern == '*')
    return MatchesPattern(name, pattern + 1, patternEnd) || (*name && MatchesPattern(name + 1, pattern, patternEnd));
  if (*name == '\0') return false;
  return (*pattern == '?' || *pattern == *name) && MatchesPattern(name + 1, pattern + 1, patternEnd);
}

// Any of the patterns between `begin` and `end`, separated by ':'.
bool MatchesAny(const char* name, const char* begin, const char* end) {
  while (begin < end) {
    const char* colon = std::find(begin, end, ':');
    // Empty patterns, as in "A::B", are passed over and match nothing.
    if (colon > begin && MatchesPattern(name, begin, colon)) return true;
    begin = colon + 1;
  }
  return false;
}

class TClockPerTest : public ::testing::EmptyTestEventListener {
 public:
  explicit TClockPerTest(std::string realTimeTests) : FRealTimeTests(std::move(realTimeTests)) {}

  void OnTestStart(const ::testing::TestInfo& test) override {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    // Skipping needs both: real time not asked for, and the test not in the filter.
    platform::TClock::SetSkipping(!RealTimeAsked() && !MatchesFilter(name.c_str(), FRealTimeTests.c_str()));
  }
  void OnTestEnd(const ::testing::TestInfo&) override { platform::TClock::SetSkipping(false); }

 private:
  std::string FRealTimeTests;
};

}  // namespace

bool RealTimeAsked() {
  const char* value = std::getenv("AG_REAL_TIME");
  return value && *value && std::strcmp(value, "0") != 0;
}

// As GoogleTest reads a filter: no pattern before the '-' means every test.
bool MatchesFilter(const char* name, const char* filter) {
  const char* end = filter + std::strlen(filter);
  const char* dash = std::find(filter, end, '-');
  // An empty filter chooses no test, while "-A" chooses all but A.
  const bool chosen = dash == filter ? dash < end : MatchesAny(name, filter, dash);
  return chosen && !(dash < end && MatchesAny(name, dash + 1, end));
}

// GoogleTest owns the listener from here on.
TVirtualTime::TVirtualTime(const char* realTimeTests) {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TClockPerTest(realTimeTests));
}

}  // namespace testing_support
