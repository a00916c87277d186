// The main form closed while a handler pumps: a figure being drawn runs inside
// the handler that started it, and the close arrives in one of its pumps,
// which go on until the run sees the stop. Once the handler returns, the
// message loop ends, however the loop reached the handler and whether the
// pumps take their shortcut or not: nothing else has to come first. A close
// is for good, so each case is a program of its own (ctest runs them so).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <ostream>

#include "RowNames.h"
#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/EventDispatcher.h"
#include "platform/Form.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

// How the message loop reaches the handler.
enum class TReached {
  ZeroTimeTimer,  // Qt queues the call of a zero-time timer: the loop's pass
                  // handles it before its wait, and waits once it returns
  PostedEvent,    // an event of ours, posted
  Timer,          // a timer's tick, after the pass's wait
};

struct TClosedInAPump {
  const char* Name;
  TReached Reached;
  bool FastPath;  // the pumps' shortcut for passes with nothing pending
  int PumpsAfterTheClose;
};

class MainFormClosedInAPump : public ::testing::TestWithParam<TClosedInAPump> {};

// Long enough that a loop it ends has plainly waited for it.
constexpr int kLateTimerMilliseconds = 5000;

TEST_P(MainFormClosedInAPump, EndsTheMessageLoopOnceTheHandlerReturns) {
  const TClosedInAPump& row = GetParam();
  if (Application->Terminated()) GTEST_SKIP() << "an earlier case closed the program: run one case per program";
  if (TEventDispatcher* dispatcher = TEventDispatcher::Instance()) dispatcher->SetFastPath(row.FastPath);
  TForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  form->SetClientSize(200, 100);
  form->Show();
  ASSERT_TRUE(driver::PumpUntil([&] { return form->Active(); }));

  bool returned = false;
  const auto handler = [&] {
    // The close comes in one of the handler's pumps, as it comes into a run's.
    driver::PostCall(form->Widget(), [form] { form->Close(); });
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
    for (int pump = 0; pump < row.PumpsAfterTheClose; ++pump) Application->ProcessMessages();
    returned = true;
  };
  switch (row.Reached) {
    case TReached::ZeroTimeTimer: driver::Queue(handler); break;
    case TReached::PostedEvent: driver::PostCall(form->Widget(), handler); break;
    case TReached::Timer: driver::QueueAfter(1ms, handler); break;
  }
  bool lateTimer = false;
  QTimer late;
  late.setSingleShot(true);
  QObject::connect(&late, &QTimer::timeout, [&] { lateTimer = true; });
  late.start(kLateTimerMilliseconds);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Application->Run(), 0);
  EXPECT_TRUE(returned);
  EXPECT_FALSE(lateTimer) << "the message loop slept after the handler returned, until a timer woke it "
                          << clock.elapsed() << " ms after it began";
}

const TClosedInAPump kCases[] = {
    {"ZeroTimeTimerFastPath", TReached::ZeroTimeTimer, true, 3},
    {"ZeroTimeTimerPlainPump", TReached::ZeroTimeTimer, false, 3},
    {"ZeroTimeTimerNoPumpAfterTheClose", TReached::ZeroTimeTimer, true, 0},
    {"PostedEventFastPath", TReached::PostedEvent, true, 3},
    {"PostedEventPlainPump", TReached::PostedEvent, false, 3},
    {"TimerFastPath", TReached::Timer, true, 3},
    {"TimerPlainPump", TReached::Timer, false, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, MainFormClosedInAPump, ::testing::ValuesIn(kCases), testing_support::RowName());

}  // namespace
