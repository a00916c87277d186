// The pump's promise, with the fast path of TEventDispatcher on and off: each
// kind of pending work is seen by the very next pump, also a pump nested in a
// handler of an unfinished pass, and a due timer within the bound the
// dispatcher states (kPumpsPerTimerLook pumps after its deadline). Runs on
// the offscreen platform, as OnX.* on the X server of the window tests, and
// as OnWayland.EventDispatcher on a headless weston (on_weston.sh); the keys
// typed on an X server run on that server only (the window label).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "RowNames.h"
#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/EventDispatcher.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using testing_support::PrintTo;

// A window that records the keys and custom events reaching it; the handler
// of a key or of a custom event may be given work to do (a nested pump).
class RecordingWidget : public QWidget {
 public:
  std::string keys;
  int customEvents = 0;
  std::function<void(int key)> onKey;
  std::function<void()> onCustomEvent;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    keys += char(event->key());
    if (onKey) onKey(event->key());
  }
  void customEvent(QEvent*) override {
    ++customEvents;
    if (onCustomEvent) onCustomEvent();
  }
};

TEventDispatcher* Dispatcher() { return TEventDispatcher::Instance(); }

// Every test runs with the dispatcher's fast path on and with it off.
struct TFastPath {
  const char* Name;
  bool On;
};
constexpr TFastPath kFastPaths[] = {{"On", true}, {"Off", false}};

class EventDispatcherTest : public ::testing::TestWithParam<TFastPath> {
 protected:
  void SetUp() override {
    ASSERT_NE(Dispatcher(), nullptr) << "the program's dispatcher is installed";
    Dispatcher()->SetFastPath(GetParam().On);
    ASSERT_EQ(Dispatcher()->FastPath(), GetParam().On);
    widget.resize(120, 90);
    widget.show();
    widget.activateWindow();
    ASSERT_TRUE(driver::PumpUntil([&] { return widget.isVisible() && widget.windowHandle()->isExposed(); }));
    driver::PumpFor(50ms);  // whatever showing it brought
  }
  void TearDown() override { Dispatcher()->SetFastPath(true); }

  RecordingWidget widget;
};

// Queues a key press through the window system's own queue, as the platform's
// reader does with input from the display.
void QueueWindowSystemKey(QWidget& widget, Qt::Key key) {
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
      widget.windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(char(key))));
}

}  // namespace

// Each row makes something pending (directly, or by a pass that leaves it
// behind), then runs exactly one pump (from the test, or nested in a handler
// of an unfinished pass) and asks whether it was seen. A post from another
// thread comes when that thread gets to it: it must reach one of the pumps
// running then within a second.
TEST_P(EventDispatcherTest, TheVeryNextPumpSeesWhatIsPending) {
  struct Case {
    const char* Name;
    std::function<bool(RecordingWidget&)> PendingThenOnePump;
  };
  const Case cases[] = {
      {"PostedEvent",
       [](RecordingWidget& widget) {
         QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
         Application->ProcessMessages();
         return widget.customEvents == 1;
       }},
      {"PostFromAnotherThread",
       [](RecordingWidget& widget) {
         std::thread poster([&widget] { QCoreApplication::postEvent(&widget, new QEvent(QEvent::User)); });
         poster.join();
         Application->ProcessMessages();
         return widget.customEvents == 1;
       }},
      {"PostedEventQueuedBehindOneWhoseHandlerPumps",
       [](RecordingWidget& widget) {
         bool seenInside = false;
         driver::Queue([&] {
           Application->ProcessMessages();
           seenInside = widget.customEvents == 1;
         });
         QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
         Application->ProcessMessages();
         return seenInside;
       }},
      {"WindowSystemEvent",
       [](RecordingWidget& widget) {
         QueueWindowSystemKey(widget, Qt::Key_A);
         Application->ProcessMessages();
         return widget.keys == "A";
       }},
      {"WindowSystemEventQueuedBehindOneWhoseHandlerPumps",
       [](RecordingWidget& widget) {
         std::string seenInside;
         widget.onKey = [&](int key) {
           if (key != Qt::Key_A) return;
           Application->ProcessMessages();
           seenInside = widget.keys;
         };
         QueueWindowSystemKey(widget, Qt::Key_A);
         QueueWindowSystemKey(widget, Qt::Key_B);
         Application->ProcessMessages();
         widget.onKey = nullptr;
         return seenInside == "AB";
       }},
      {"SocketNotifier",
       [](RecordingWidget&) {
         int fds[2];
         if (pipe(fds) != 0) return false;
         bool activated = false;
         {
           QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
           QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
             char byte;
             activated = read(fds[0], &byte, 1) == 1;
           });
           Application->ProcessMessages();  // registered, nothing to read yet
           if (activated || write(fds[1], "x", 1) != 1) return false;
           Application->ProcessMessages();
         }
         close(fds[0]);
         close(fds[1]);
         return activated;
       }},
      // Qt holds a delete asked for in a handler back while that handler runs,
      // its own pumps included, and queues it again, without a wake-up, for
      // after the handler's pass; the next pump deletes the object.
      {"DeferredDeleteFromAHandlerThatPumped",
       [](RecordingWidget& widget) {
         QPointer<QObject> doomed = new QObject;
         bool aliveAfterItsOwnPump = false;
         widget.onCustomEvent = [&] {
           doomed->deleteLater();
           Application->ProcessMessages();
           aliveAfterItsOwnPump = !doomed.isNull();
         };
         QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
         Application->ProcessMessages();  // the handler's pass
         EXPECT_TRUE(aliveAfterItsOwnPump && !doomed.isNull()) << "deleted before its handler's pass was over";
         Application->ProcessMessages();
         const bool deleted = doomed.isNull();
         delete doomed.data();
         return deleted;
       }},
      // A pass without user input (as a modal wait's may run) keeps a queued
      // key in the queue; the next pump, taking everything, delivers it.
      {"KeyLeftByAPassThatExcludedUserInput",
       [](RecordingWidget& widget) {
         QueueWindowSystemKey(widget, Qt::Key_A);
         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
         EXPECT_EQ(widget.keys, "") << "the pass without user input delivered the key";
         Application->ProcessMessages();
         return widget.keys == "A";
       }},
      // A key's handler pumps, then starts a zero-time timer. The key's pass
      // has run its timers before its window-system events, so the timer is
      // left to the next pump, which must find it due.
      {"ZeroTimeTimerStartedAfterANestedPump",
       [](RecordingWidget& widget) {
         bool fired = false;
         QTimer timer;
         timer.setSingleShot(true);
         QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
         widget.onKey = [&](int) {
           Application->ProcessMessages();
           timer.start(0);
         };
         QueueWindowSystemKey(widget, Qt::Key_A);
         Application->ProcessMessages();  // the key's pass
         EXPECT_EQ(widget.keys, "A");
         EXPECT_FALSE(fired) << "the key's pass ran the timer itself";
         Application->ProcessMessages();
         return fired;
       }},
      // Another thread posts while a key's handler keeps pumping, after its
      // first pump drained the rest of the key's pass: a later pump of the
      // handler delivers it, not only the loop once the handler has returned.
      {"PostFromAnotherThreadWhileAHandlerPumps",
       [](RecordingWidget& widget) {
         bool seenWhilePumping = false;
         widget.onKey = [&](int) {
           std::atomic<bool> pumping{false};
           std::thread poster([&] {
             while (!pumping.load()) std::this_thread::yield();
             QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
           });
           Application->ProcessMessages();
           pumping = true;
           seenWhilePumping = driver::PumpUntil([&] { return widget.customEvents == 1; }, 1s);
           poster.join();
         };
         QueueWindowSystemKey(widget, Qt::Key_A);
         Application->ProcessMessages();  // the key's pass, the handler's pumps in it
         return seenWhilePumping;
       }},
      // QTimer::singleShot(0) from a handler queues a call behind the events
      // its pass took on, so the pass does not run it; the next pump does.
      {"SingleShotZeroPostedDuringAPass",
       [](RecordingWidget& widget) {
         bool ran = false;
         widget.onCustomEvent = [&] { QTimer::singleShot(0, &widget, [&] { ran = true; }); };
         QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
         Application->ProcessMessages();  // the handler's pass
         widget.onCustomEvent = nullptr;
         EXPECT_FALSE(ran) << "the handler's pass ran the call itself";
         Application->ProcessMessages();
         return ran;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    widget.keys.clear();
    widget.customEvents = 0;
    EXPECT_TRUE(c.PendingThenOnePump(widget));
    widget.onKey = nullptr;
    widget.onCustomEvent = nullptr;
    driver::PumpFor(5ms);
  }
}

// No pump before a timer's deadline handles it, and one of the first
// kPumpsPerTimerLook pumps that start after it does; without the fast path,
// where every pump is a full pass, the first of them. The deadline Qt keeps
// lies between the two clock readings around the timer's start, so a pump
// that starts after the later one starts past the deadline. The pumps here
// start kPumpSpacing apart, no less than the time between those readings, so
// at most one pump past the deadline goes uncounted. Each round's deadline
// falls at another point of the cycle of looks at the timers: a dispatcher
// that looked half as often would break the bound in about half of the
// rounds, one that did not look at all in every round.
TEST_P(EventDispatcherTest, APreciseTimerIsHandledWithinTheBoundAfterItsDeadline) {
  constexpr auto kInterval = std::chrono::milliseconds(5);
  constexpr auto kPumpSpacing = std::chrono::microseconds(2);
  constexpr int kRounds = 12;
  // A start slower than kPumpSpacing is made again. Such a start costs no
  // wait, and on a loaded machine (or under a sanitizer) most starts may be
  // that slow: many tries are allowed.
  constexpr int kStartsAllowed = 100 * kRounds;
  const long bound = GetParam().On ? TEventDispatcher::kPumpsPerTimerLook : 1;
  int rounds = 0;
  for (int starts = 0; rounds < kRounds && starts < kStartsAllowed; ++starts) {
    SCOPED_TRACE("round " + std::to_string(rounds));
    bool fired = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
    const auto beforeStart = Clock::now();
    timer.start(kInterval);
    const auto afterStart = Clock::now();
    if (afterStart - beforeStart > kPumpSpacing) continue;
    long pumpsPastDeadline = 0;
    for (;;) {
      const auto pumpStarts = Clock::now();
      Application->ProcessMessages();
      const auto pumpEnds = Clock::now();
      if (pumpStarts >= afterStart + kInterval) ++pumpsPastDeadline;
      if (fired) {
        EXPECT_GE(pumpEnds, beforeStart + kInterval) << "handled before its deadline";
        break;
      }
      ASSERT_LT(pumpsPastDeadline, bound) << "that many pumps past the deadline missed the timer";
      while (Clock::now() < pumpStarts + kPumpSpacing) {
      }
    }
    EXPECT_LE(pumpsPastDeadline, bound);
    ++rounds;
  }
  EXPECT_EQ(rounds, kRounds) << "the timer's start took longer than kPumpSpacing too often";
}

// What may bring a timer's deadline nearer, or lets the clock pass it while
// no pump runs, has the very next pump look at the timers: a timer made due
// by a long step is handled by that pump, whatever point of the cycle of
// looks the pumps before the step had reached. Each row takes the clock past
// the deadline of a timer started before it, and gives the notice (a row's
// step may itself be a pump, the full pass of a key whose handler takes
// long); then one pump runs.
TEST_P(EventDispatcherTest, TheNextPumpAfterALongStepSeesATimerItMadeDue) {
  constexpr auto kInterval = std::chrono::milliseconds(20);
  QTimer other;
  QPointer<QObject> withTimer;
  struct Case {
    const char* Name;
    std::function<void()> BeforeTheTimer;  // may be empty
    std::function<void(RecordingWidget&, Clock::time_point pastDeadline)> StepPastDeadline;
  };
  const Case cases[] = {
      {"LongStepDone",
       {},
       [](RecordingWidget&, Clock::time_point pastDeadline) {
         std::this_thread::sleep_until(pastDeadline);
         Dispatcher()->LongStepDone();
       }},
      {"AnotherTimerStarted",
       {},
       [&](RecordingWidget&, Clock::time_point pastDeadline) {
         std::this_thread::sleep_until(pastDeadline);
         other.start(60000);
       }},
      {"AnotherTimerStopped", [&] { other.start(60000); },
       [&](RecordingWidget&, Clock::time_point pastDeadline) {
         std::this_thread::sleep_until(pastDeadline);
         other.stop();
       }},
      {"AnObjectWithATimerDeleted",
       [&] {
         withTimer = new QObject;
         withTimer->startTimer(60000);
       },
       [&](RecordingWidget&, Clock::time_point pastDeadline) {
         std::this_thread::sleep_until(pastDeadline);
         delete withTimer.data();
       }},
      // The pass runs its timers before its window-system events, so the
      // timer is not yet due when it runs them. The handler's own pumps,
      // after the first, look at the timers (not due yet either) before it
      // goes on with its long work, as a run started by a click does.
      {"AFullPassWhoseKeyHandlerPumpedThenTookLong",
       {},
       [](RecordingWidget& widget, Clock::time_point pastDeadline) {
         widget.onKey = [pastDeadline](int) {
           for (int pump = 0; pump < 3; ++pump) Application->ProcessMessages();
           std::this_thread::sleep_until(pastDeadline);
         };
         QueueWindowSystemKey(widget, Qt::Key_A);
         Application->ProcessMessages();
         EXPECT_EQ(widget.keys, "A");
       }},
  };
  constexpr int kPhases[] = {1, TEventDispatcher::kPumpsPerTimerLook / 2};
  constexpr int kAttempts = 3;  // a stalled machine may let the timer come early
  for (const Case& c : cases) {
    for (const int pumpsBefore : kPhases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(pumpsBefore) + " pumps before the step");
      bool judged = false;
      for (int attempt = 0; attempt < kAttempts && !judged; ++attempt) {
        widget.keys.clear();
        if (c.BeforeTheTimer) c.BeforeTheTimer();
        bool fired = false;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
        timer.start(kInterval);
        const auto pastDeadline = Clock::now() + kInterval + std::chrono::milliseconds(1);
        for (int pump = 0; pump < pumpsBefore; ++pump) Application->ProcessMessages();
        c.StepPastDeadline(widget, pastDeadline);
        widget.onKey = nullptr;
        if (fired) {  // before the pump under test: no judgement, once more
          other.stop();
          driver::PumpFor(5ms);
          continue;
        }
        Application->ProcessMessages();
        EXPECT_TRUE(fired) << "the pump after the step did not handle the due timer";
        judged = true;
        other.stop();
        delete withTimer.data();
        driver::PumpFor(5ms);
      }
      EXPECT_TRUE(judged) << "the timer came before the step's end in every attempt";
    }
  }
}

// A tick whose handler pumps once after a second timer has become due: the
// second one is handled inside that pump.
TEST_P(EventDispatcherTest, ASecondDueTimerIsSeenInsideANestedPump) {
  bool secondFired = false;
  bool secondFiredInside = false;
  bool firstDone = false;
  QTimer second;
  second.setSingleShot(true);
  second.setTimerType(Qt::PreciseTimer);
  QObject::connect(&second, &QTimer::timeout, [&] { secondFired = true; });
  QTimer first;
  first.setSingleShot(true);
  first.setTimerType(Qt::PreciseTimer);
  QObject::connect(&first, &QTimer::timeout, [&] {
    QThread::msleep(30);  // the second is due now
    Application->ProcessMessages();
    secondFiredInside = secondFired;
    firstDone = true;
  });
  first.start(5);
  second.start(15);
  ASSERT_TRUE(driver::PumpUntil([&] { return firstDone; }));
  EXPECT_TRUE(secondFiredInside);
}

// With nothing pending the fast path makes no pass of the platform's
// dispatcher at all; without it every pump makes one.
TEST_P(EventDispatcherTest, IdlePumpsMakeFullPassesOnlyWithoutTheFastPath) {
  QTimer later;  // a timer that is not due keeps nothing pending
  later.start(60000);
  driver::PumpFor(20ms);
  const long before = Dispatcher()->FullPasses();
  for (int pump = 0; pump < 1000; ++pump) Application->ProcessMessages();
  const long passes = Dispatcher()->FullPasses() - before;
  if (GetParam().On)
    EXPECT_LT(passes, 20) << "idle pumps entered the platform's dispatcher";
  else
    EXPECT_EQ(passes, 1000);
}

// The cost of an idle pump is mostly the clock read of a look at the timers,
// so the fast path looks once in kPumpsPerTimerLook idle pumps, and no less
// often (a full pass stands in for a look: it runs the due timers itself).
// Without it no pump looks: each is a full pass.
TEST_P(EventDispatcherTest, IdlePumpsLookAtTheTimersAsOftenAsTheBoundNeeds) {
  constexpr int kPumps = 100 * TEventDispatcher::kPumpsPerTimerLook;
  QTimer later;
  later.setTimerType(Qt::PreciseTimer);
  later.start(60000);
  driver::PumpFor(20ms);
  const long looksBefore = Dispatcher()->TimerLooks();
  const long passesBefore = Dispatcher()->FullPasses();
  for (int pump = 0; pump < kPumps; ++pump) Application->ProcessMessages();
  const long looks = Dispatcher()->TimerLooks() - looksBefore;
  const long passes = Dispatcher()->FullPasses() - passesBefore;
  if (GetParam().On) {
    const long runs = kPumps / TEventDispatcher::kPumpsPerTimerLook;
    EXPECT_GE(looks + passes, runs) << "idle pumps went longer than the bound without a look";
    EXPECT_LE(looks, runs + passes + 1) << "idle pumps looked at the timers more often than the bound needs";
  } else {
    EXPECT_EQ(looks, 0);
    EXPECT_EQ(passes, kPumps);
  }
}

// Input from outside the program: a key typed on the X server by xdotool
// reaches the window while only pumps run, as does a second key queued behind
// one whose handler pumps.
TEST_P(EventDispatcherTest, KeysFromTheXServerReachTheWindowThroughThePumps) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  const std::string id = std::to_string(widget.winId());
  ASSERT_EQ(std::system(("xdotool windowactivate --sync " + id + " 2>/dev/null").c_str()), 0);
  ASSERT_TRUE(driver::PumpUntil([&] { return widget.isActiveWindow(); }));

  ASSERT_EQ(std::system("xdotool key x"), 0);
  EXPECT_TRUE(driver::PumpUntil([&] { return widget.keys == "X"; }, 3s)) << widget.keys;

  widget.keys.clear();
  std::string seenInside;
  widget.onKey = [&](int key) {
    if (key == Qt::Key_Y) {
      driver::PumpUntil([&] { return widget.keys.size() >= 2; }, 3s);
      seenInside = widget.keys;
    }
  };
  ASSERT_EQ(std::system("xdotool key y z"), 0);
  EXPECT_TRUE(driver::PumpUntil([&] { return widget.keys.size() >= 2; }, 3s));
  widget.onKey = nullptr;
  EXPECT_EQ(seenInside, "YZ");
}

INSTANTIATE_TEST_SUITE_P(FastPath, EventDispatcherTest, ::testing::ValuesIn(kFastPaths), testing_support::RowName());
