// TTimer on real (short) time: defaults, what restarts the countdown, and ticks
// handled by a pump inside the timer's own handler. Assertions are on counts
// and orderings with wide margins, never on exact times.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "driver/Events.h"
#include "platform/Timer.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

struct CountedTimer {
  CountedTimer() {
    Timer->OnTimer = [this](TObject* sender) {
      EXPECT_EQ(sender, Timer.get());
      ++Ticks;
    };
  }
  std::unique_ptr<TTimer> Timer = std::make_unique<TTimer>(nullptr);
  int Ticks = 0;
};

// Calls `action` every `period` ms while alive.
class Repeater {
 public:
  Repeater(int period, std::function<void()> action) {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(period);
    QObject::connect(&FTimer, &QTimer::timeout, std::move(action));
    FTimer.start();
  }

 private:
  QTimer FTimer;
};

}  // namespace

TEST(Timer, DefaultsToEnabledWithOneSecond) {
  TTimer timer(nullptr);
  EXPECT_EQ(timer.Interval(), 1000);
  EXPECT_TRUE(timer.Enabled());
}

TEST(Timer, TicksWhileEnabledAndStopsWhenDisabled) {
  CountedTimer counted;
  counted.Timer->SetInterval(20);
  ASSERT_TRUE(driver::PumpUntil([&] { return counted.Ticks >= 3; }, 5s));
  counted.Timer->SetEnabled(false);
  const int ticksWhenDisabled = counted.Ticks;
  driver::PumpFor(150ms);
  EXPECT_EQ(counted.Ticks, ticksWhenDisabled);
  counted.Timer->SetEnabled(true);
  EXPECT_TRUE(driver::PumpUntil([&] { return counted.Ticks > ticksWhenDisabled; }, 5s));
}

TEST(Timer, ChangingIntervalWhileDisabledOnlyStoresIt) {
  CountedTimer counted;
  counted.Timer->SetEnabled(false);
  counted.Timer->SetInterval(20);
  EXPECT_EQ(counted.Timer->Interval(), 20);
  EXPECT_FALSE(counted.Timer->Enabled());
  driver::PumpFor(150ms);
  EXPECT_EQ(counted.Ticks, 0);
  counted.Timer->SetEnabled(true);
  // The stored interval counts: well before the default second has gone by.
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(driver::PumpUntil([&] { return counted.Ticks >= 3; }, 5s));
  EXPECT_LT(clock.elapsed(), 900);
}

// A 100 ms timer whose properties are set every 20 ms for half a second: set
// to the values they have, it ticks on; really changed, its countdown starts
// again each time and it never gets to tick.
TEST(Timer, OnlyARealChangeRestartsTheCountdown) {
  struct Case {
    const char* Name;
    std::function<void(TTimer&)> EveryTwentyMilliseconds;
    bool Ticks;
  };
  const Case cases[] = {
      {"SameInterval", [](TTimer& timer) { timer.SetInterval(100); }, true},
      {"SameEnabled", [](TTimer& timer) { timer.SetEnabled(true); }, true},
      {"ChangedInterval", [](TTimer& timer) { timer.SetInterval(timer.Interval() == 100 ? 101 : 100); }, false},
      {"DisabledAndEnabledAgain",
       [](TTimer& timer) {
         timer.SetEnabled(false);
         timer.SetEnabled(true);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CountedTimer counted;
    counted.Timer->SetInterval(100);
    {
      Repeater repeater(20, [&] { c.EveryTwentyMilliseconds(*counted.Timer); });
      driver::PumpFor(500ms);
    }
    if (c.Ticks)
      EXPECT_GE(counted.Ticks, 2);  // five are due
    else
      EXPECT_EQ(counted.Ticks, 0);
  }
}

// The program's loop pumps inside a timer's handler; the next tick of that
// same timer must be handled there, nested, rather than wait for the handler
// to end.
TEST(Timer, APumpInsideOnTimerHandlesTheNextTickNested) {
  TTimer timer(nullptr);
  timer.SetInterval(10);
  int depth = 0;
  int deepest = 0;
  int nestedTicks = 0;
  int outerTicks = 0;
  timer.OnTimer = [&](TObject*) {
    ++depth;
    deepest = std::max(deepest, depth);
    if (depth == 1) {
      ++outerTicks;
      driver::PumpFor(150ms);
    } else {
      ++nestedTicks;
    }
    --depth;
  };
  ASSERT_TRUE(driver::PumpUntil([&] { return outerTicks >= 1 && depth == 0; }, 5s));
  timer.SetEnabled(false);
  EXPECT_EQ(deepest, 2);
  EXPECT_GE(nestedTicks, 3);  // about fifteen are due while the outer one pumps
}
