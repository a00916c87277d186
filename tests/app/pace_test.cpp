// The pace: Ctrl+Minus halves a cap on points per second, Ctrl+Plus (or
// Ctrl+=) doubles it, Ctrl+0 removes it; by default there is none. A capped
// run waits in its pumps: it keeps the cap, answers input at once and lets
// the processor rest.

#include <gtest/gtest.h>
#include <time.h>

#include <QTimer>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "RowNames.h"
#include "driver/Events.h"
#include "platform/EventDispatcher.h"

using namespace platform;
using namespace testing_support;
using testing_support::PrintTo;
using Clock = std::chrono::steady_clock;

namespace {

struct TKey {
  int Key;
  Qt::KeyboardModifiers Modifiers;
};

const TKey kCtrlMinus{Qt::Key_Minus, Qt::ControlModifier};
const TKey kCtrlPlus{Qt::Key_Plus, Qt::ControlModifier};

void Press(TMainForm& form, const TKey& key) {
  driver::PostKey(form.Widget(), key.Key, key.Modifiers);
  driver::Pump(3);
}

long Passes(const TMainForm& form) { return PassesBetween(0, form.Phase()[0]); }

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

TEST(Pace, NoneAtStartTheFirstHalvingStartsFromAMillionBeforeAnyFrame) {
  auto form = CreateMainForm(false);
  EXPECT_EQ(form->Pace(), 0);
  Press(*form, kCtrlMinus);
  EXPECT_EQ(form->Pace(), 500'000);
}

// Each row starts from a cap p (one Ctrl+Minus from none) and presses its key.
struct TPaceKeyCase {
  const char* Name;
  TKey Key;
  double Factor;  // the cap afterwards, as a share of p
};

class PaceKey : public ::testing::TestWithParam<TPaceKeyCase> {};

TEST_P(PaceKey, ChangesTheCap) {
  const TPaceKeyCase& row = GetParam();
  auto form = CreateMainForm();
  const std::string preset = form->Lbl->Caption();
  Press(*form, kCtrlMinus);
  const int before = form->Pace();
  ASSERT_GT(before, 0);
  Press(*form, row.Key);
  EXPECT_EQ(form->Pace(), int(before * row.Factor));
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_EQ(form->Lbl->Caption(), preset) << "no preset was loaded";
}

const TPaceKeyCase kPaceKeyCases[] = {
    {"CtrlMinusHalves", {Qt::Key_Minus, Qt::ControlModifier}, 0.5},
    {"CtrlPlusDoubles", {Qt::Key_Plus, Qt::ControlModifier}, 2.0},
    {"CtrlShiftPlusDoubles", {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier}, 2.0},
    {"CtrlEqualDoubles", {Qt::Key_Equal, Qt::ControlModifier}, 2.0},
    {"KeypadPlusDoubles", {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier}, 2.0},
    {"KeypadMinusHalves", {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier}, 0.5},
    {"Ctrl0Removes", {Qt::Key_0, Qt::ControlModifier}, 0.0},
    {"MinusAloneDoesNothing", {Qt::Key_Minus, Qt::NoModifier}, 1.0},
    {"AltMinusDoesNothing", {Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier}, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Keys, PaceKey, ::testing::ValuesIn(kPaceKeyCases), testing_support::RowName());

TEST(Pace, PlusWithoutACapLeavesNoneAndTheCapStaysWithinOneAndTheHighest) {
  auto form = CreateMainForm();
  Press(*form, kCtrlPlus);
  EXPECT_EQ(form->Pace(), 0);
  for (int press = 0; press < 40; ++press) Press(*form, kCtrlMinus);
  EXPECT_EQ(form->Pace(), 1);
  for (int press = 0; press < 40; ++press) Press(*form, kCtrlPlus);
  EXPECT_EQ(form->Pace(), TMainForm::kMostPace);
}

// After a run of several frames the first halving starts from the rate of the
// last frame, which is near the run's own.
TEST(Pace, TheFirstHalvingStartsFromTheRateOfTheLastFrame) {
  auto form = CreateMainForm();
  CountPassesWithZ1(*form);
  QTimer::singleShot(400, Qt::PreciseTimer, [&] { form->SpeedButton50Click(nullptr); });
  const auto start = Clock::now();
  form->playClick(nullptr);
  const double rate = double(Passes(*form)) / SecondsSince(start);
  ASSERT_GT(Passes(*form), 3 * TMainForm::kFramePoints) << "too few frames to judge";
  Press(*form, kCtrlMinus);
  EXPECT_GT(form->Pace(), rate / 2 / 3);
  EXPECT_LT(form->Pace(), rate / 2 * 3);
}

// A run capped at most at `most` points a second (Ctrl+Minus until it is) for
// `seconds`, stopped from the queue; keys may be posted on the way.
struct TPacedRun {
  int Pace;
  long Passes;
  double Seconds;
  double CpuSeconds;
  long Wakes;          // the dispatcher's full passes: each wait is one
  double StopSeconds;  // from the stop's handler to the run's return
};

TPacedRun RunPaced(TMainForm& form, int most, double seconds, std::vector<std::pair<int, TKey>> keysAt = {}) {
  CountPassesWithZ1(form);
  do Press(form, kCtrlMinus);
  while (form.Pace() > most);
  const int pace = form.Pace();
  Clock::time_point stopped{};
  QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, [&] {
    stopped = Clock::now();
    form.SpeedButton50Click(nullptr);
  });
  for (const auto& [milliseconds, key] : keysAt)
    QTimer::singleShot(milliseconds, Qt::PreciseTimer,
                       [&form, key] { driver::PostKey(form.Widget(), key.Key, key.Modifiers); });
  const auto start = Clock::now();
  const double cpuStart = ThreadCpuSeconds();
  const long passesStart = TEventDispatcher::Instance()->FullPasses();
  form.playClick(nullptr);
  return TPacedRun{pace,
                   Passes(form),
                   SecondsSince(start),
                   ThreadCpuSeconds() - cpuStart,
                   TEventDispatcher::Instance()->FullPasses() - passesStart,
                   std::chrono::duration<double>(Clock::now() - stopped).count()};
}

TEST(PacedRun, KeepsTheCapAndRests) {
  auto form = CreateMainForm();
  const TPacedRun run = RunPaced(*form, 4000, 1.0);
  ASSERT_GT(run.Pace, 2000);
  const double expected = run.Pace * run.Seconds;
  EXPECT_GT(run.Passes, expected * 0.8);
  EXPECT_LT(run.Passes, expected * 1.2);
  EXPECT_LT(run.CpuSeconds, run.Seconds * 0.2) << "the thread waited instead of spinning";
  // A wait costs processor time of its own: the passes of 16 ms are drawn
  // together, about 62 waits a second, beside the presents (60) and timers.
  EXPECT_LT(run.Wakes, 300 * run.Seconds) << "the thread woke for every millisecond or so of passes";
}

TEST(PacedRun, AStopEndsItAtOnceNotAtTheNextPass) {
  auto form = CreateMainForm();
  const TPacedRun run = RunPaced(*form, 4, 1.1);  // a pass every 250 to 500 ms
  EXPECT_LE(run.Passes, 7);
  EXPECT_GE(run.Passes, 2);
  EXPECT_LT(run.StopSeconds, 0.05);
}

TEST(PacedRun, CtrlZeroLetsItGoFullSpeedAtOnce) {
  auto form = CreateMainForm();
  const TPacedRun run = RunPaced(*form, 4, 0.6, {{300, TKey{Qt::Key_0, Qt::ControlModifier}}});
  EXPECT_EQ(form->Pace(), 0);
  EXPECT_GT(run.Passes, 10'000) << "after Ctrl+0 the run no longer waits";
}
