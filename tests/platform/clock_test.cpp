// The program's clock and its skipping (platform/Clock.h): off, nothing
// skips; on, a wait for nothing but a timer jumps to that timer, the timers
// keep their order and distances, and nothing is skipped while an event is
// pending. Checks are on the clock's readings and the time skipped, which
// the jumps decide, never on how long a test took.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { TClock::SetSkipping(false); }
};

// A timer of the platform that notes the clock at its first tick and stops.
struct NotingTimer {
  explicit NotingTimer(int interval) {
    timer->OnTimer = [this](TObject*) {
      if (!ticked) at = TClock::now();
      ticked = true;
      timer->SetEnabled(false);
    };
    timer->SetInterval(interval);
  }
  std::unique_ptr<TTimer> timer = std::make_unique<TTimer>(nullptr);
  bool ticked = false;
  TClock::time_point at{};
};

}  // namespace

TEST_F(ClockTest, WithoutSkippingNothingIsSkipped) {
  TClock::SetSkipping(false);
  NotingTimer timer(200);
  driver::Pump(20);
  const TClock::duration before = TClock::Skipped();
  EXPECT_FALSE(TClock::SkipToNextTimer());
  EXPECT_FALSE(TClock::SkipToNextTimer(TClock::now() + 1h));
  EXPECT_FALSE(TClock::SkipTowards(TClock::now() + 1h));
  EXPECT_EQ(TClock::Skipped(), before);
  EXPECT_FALSE(timer.ticked);
}

TEST_F(ClockTest, SkippingJumpsToEachTimerInTurnKeepingTheirDistances) {
  TClock::SetSkipping(true);
  driver::Pump(20);
  const TClock::duration skippedBefore = TClock::Skipped();
  const TClock::time_point start = TClock::now();
  NotingTimer later(7000);
  NotingTimer sooner(3000);
  ASSERT_TRUE(driver::PumpUntil([&] { return later.ticked; }, 60s));
  ASSERT_TRUE(sooner.ticked);
  EXPECT_GE(sooner.at - start, 3000ms);
  EXPECT_GE(later.at - sooner.at, 4000ms - 50ms) << "the later timer kept its distance";
  EXPECT_LT(sooner.at, later.at);
  // Seven seconds of waiting went by as jumps.
  EXPECT_GE(TClock::Skipped() - skippedBefore, 6000ms);
}

TEST_F(ClockTest, AfterAJumpTheNextPumpHandlesTheTimer) {
  TClock::SetSkipping(true);
  NotingTimer timer(5000);
  driver::Pump(20);
  ASSERT_TRUE(TClock::SkipToNextTimer());
  Application->ProcessMessages();
  EXPECT_TRUE(timer.ticked) << "the pump after a jump looks at the timers at once";
}

TEST_F(ClockTest, NoJumpWhileAnEventIsPending) {
  TClock::SetSkipping(true);
  NotingTimer timer(5000);
  driver::Pump(20);
  QObject receiver;
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  EXPECT_FALSE(TClock::SkipToNextTimer()) << "an event is waiting";
  EXPECT_FALSE(timer.ticked);
  Application->ProcessMessages();
  EXPECT_TRUE(TClock::SkipToNextTimer()) << "once it has been handled, only the timer is left";
}

TEST_F(ClockTest, AJumpGoesNoFurtherThanItsLimit) {
  TClock::SetSkipping(true);
  NotingTimer timer(9000);
  driver::Pump(20);
  const TClock::time_point start = TClock::now();
  ASSERT_TRUE(TClock::SkipToNextTimer(start + 2000ms));
  EXPECT_GE(TClock::now() - start, 2000ms);
  Application->ProcessMessages();
  EXPECT_FALSE(timer.ticked) << "the timer is still 7 s away";
}

// A watch of interval 0 comes at every pass, whatever the time: it does not
// stand in the way of a jump to the next timer, nor is it one to jump to.
TEST_F(ClockTest, ATimerOfIntervalZeroIsNoDeadline) {
  TClock::SetSkipping(true);
  int watched = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] { ++watched; });
  watch.start();
  driver::Pump(20);
  ASSERT_GT(watched, 0);
  EXPECT_FALSE(TClock::SkipToNextTimer()) << "no timer to jump to";
  const TClock::time_point start = TClock::now();
  EXPECT_TRUE(TClock::SkipTowards(start + 300ms)) << "a wait of a given length jumps to its end";
  EXPECT_GE(TClock::now() - start, 300ms);
  NotingTimer timer(4000);
  driver::Pump(20);
  ASSERT_TRUE(TClock::SkipToNextTimer());
  Application->ProcessMessages();
  EXPECT_TRUE(timer.ticked);
}

TEST_F(ClockTest, AWaitForMessagesSkipsToItsDeadline) {
  TClock::SetSkipping(true);
  driver::Pump(20);
  const TClock::duration skippedBefore = TClock::Skipped();
  const TClock::time_point deadline = TClock::now() + 10s;
  Application->WaitMessages(deadline);
  EXPECT_GE(TClock::now(), deadline);
  EXPECT_GE(TClock::Skipped() - skippedBefore, 9s);
}

TEST_F(ClockTest, PumpForCountsInTheSkippingClock) {
  TClock::SetSkipping(true);
  driver::Pump(20);
  const TClock::duration skippedBefore = TClock::Skipped();
  const TClock::time_point start = TClock::now();
  std::vector<TClock::time_point> ticks;
  TTimer timer(nullptr);
  timer.OnTimer = [&](TObject*) { ticks.push_back(TClock::now()); };
  timer.SetInterval(1000);
  driver::PumpFor(5500ms);
  EXPECT_GE(TClock::now() - start, 5500ms);
  EXPECT_EQ(ticks.size(), 5u) << "a tick a second for five and a half seconds";
  EXPECT_GE(TClock::Skipped() - skippedBefore, 5s);
}
