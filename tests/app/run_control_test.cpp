// Run control: what starts a run, what ends one, nested runs and their bound,
// and closing the window while runs are active. Every input is posted or
// queued and reaches the program through the real pumps; a watch that fires
// in every pump follows the runs and ends any run the test left going.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MainFormFixture.h"
#include "RowNames.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "driver/HandlerHook.h"
#include "driver/MainWindow.h"
#include "driver/PumpWatch.h"
#include "platform/Application.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

// Follows the runs from a watch in every pump, also in the pumps of a run
// (TPumpWatch): it notes the deepest nesting, performs the test's steps in
// order, each once its condition holds, and `hold` milliseconds after the last
// step it stops whatever run is still going (the safety stop).
class TRunWatch {
 public:
  // The callback captures this, so the object has to stay where it was constructed. The form is
  // held by reference and must outlive the watch.
  explicit TRunWatch(TMainForm& form) : FForm(form), FWatch([this] { OnPump(); }) {}

  // Even without a condition a step waits for a pump callback of its own, because OnPump performs
  // at most one step per call.
  void Then(std::function<void()> step) { When([] { return true; }, std::move(step)); }
  // Conditions and actions are stored and called later from inside the pumps, so the test locals
  // they capture by reference must live until Finish returns. A condition may be asked many times
  // and should have no side effects.
  void When(std::function<bool()> condition, std::function<void()> step) {
    FSteps.push_back({std::move(condition), std::move(step)});
  }

  // Pumps until every step is done and no run is left. With `waitOutHold`,
  // also until the hold has passed, so that a run that should not have
  // started is caught and stopped.
  void Finish(int hold, bool waitOutHold) {
    FHold = hold;
    FClock.start();
    FWatch.Start();
    // A run started by a click pumps inside that click's handler, so this loop gets to ask its
    // condition again only after the outermost run has returned. Until then only OnPump, called
    // from the run's own pumps, can act.
    const bool finished = driver::PumpUntil(
        [&] {
          // The depth counts as well as the steps, since the last step often only posts the input
          // that ends the run and the run unwinds later.
          if (FNext < FSteps.size() || FForm.RunDepth() > 0) return false;
          // With a hold of 300 this becomes true once more than 300 ms have passed since the last
          // step. It needs at least one step, because only a step starts FSinceLastStep.
          return !waitOutHold || FSinceLastStep.elapsed() > FHold;
        },
        90s);
    FWatch.Stop();
    EXPECT_TRUE(finished) << "steps done: " << FNext << " of " << FSteps.size();
  }

  int Deepest() const { return FDeepest; }
  bool SafetyStopped() const { return FSafetyStopped; }
  // Public so that handler hooks can sample the depth too, at moments that fall between two
  // callbacks of the watch. The value only ever grows.
  void NoteDepth() { FDeepest = std::max(FDeepest, FForm.RunDepth()); }

 private:
  struct TStep {
    std::function<bool()> Condition;
    std::function<void()> Action;
  };

  void OnPump() {
    // Sampled before the early returns below, so the depth is noted even while a step is still
    // waiting for its condition.
    NoteDepth();
    if (FNext < FSteps.size()) {
      if (!FSteps[FNext].Condition()) return;
      // Advanced first: a step may pump, and this watch runs inside it again.
      TStep& step = FSteps[FNext++];
      step.Action();
      // Started after the action has returned, so time spent pumping inside a step does not use up
      // the hold.
      FSinceLastStep.start();
      return;
    }
    // FSinceLastStep stays invalid until a first step has been performed, and the check keeps its
    // elapsed time from being read before that.
    if (FForm.RunDepth() > 0 && FSinceLastStep.isValid() && FSinceLastStep.elapsed() > FHold) {
      FSafetyStopped = true;
      // Calls the form's method directly instead of posting a click, so hooks on the stop button's
      // OnClick do not see it. The tests' stop counts and recorded phases therefore come only from
      // clicks they posted themselves.
      FForm.SpeedButton50Click(nullptr);
    }
    if (FClock.elapsed() > 60000 && FForm.RunDepth() > 0) {
      ADD_FAILURE() << "a run went on for a minute";
      FForm.SpeedButton50Click(nullptr);
    }
  }

  TMainForm& FForm;
  driver::TPumpWatch FWatch;
  QElapsedTimer FClock;
  QElapsedTimer FSinceLastStep;
  // A deque keeps references to its elements valid when more are pushed at the end, so the step
  // reference held in OnPump survives an action that adds another step.
  std::deque<TStep> FSteps;
  std::size_t FNext = 0;
  int FHold = 0;
  int FDeepest = 0;
  bool FSafetyStopped = false;
};

// The second press of a double-click as the window system reports it.
void PostSecondPress(TControl* control, Qt::MouseButton button) {
  QWidget* widget = control->Widget();
  const QPointF local(5, 5);
  // Only the double-click press and its release are queued, with no ordinary press before them, so
  // the handler's answer to the second press is seen by itself. The held buttons include the
  // pressed one here and are empty on release, as Qt reports the state after the event. postEvent
  // takes ownership of both events.
  QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonDblClick, local, widget->mapToGlobal(local),
                                                       button, button, Qt::NoModifier));
  QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local),
                                                       button, Qt::NoButton, Qt::NoModifier));
}

bool Running(const TMainForm& form) { return form.RunDepth() > 0; }


// ---------------------------------------------------------------------------
// Every stop trigger ends a run started with the play button.

struct TTriggerCase {
  const char* Name;
  std::function<void(TMainForm&)> Trigger;
};

class StopTrigger : public ::testing::TestWithParam<TTriggerCase> {};

TEST_P(StopTrigger, EndsTheRun) {
  auto form = CreateMainForm();
  TRunWatch watch(*form);
  watch.Then([&] { driver::PostClick(form->play); });
  // The trigger waits until a run is seen from a pump, so it is delivered while the run is active
  // and not before it starts.
  watch.When([&] { return Running(*form); }, [&] { GetParam().Trigger(*form); });
  // The trigger has three seconds to work. After that the watch ends the run itself, and
  // SafetyStopped tells the two endings apart.
  watch.Finish(3000, false);
  // Exactly 1 shows both that the play click started a run and that the trigger did not start
  // another inside it.
  EXPECT_EQ(watch.Deepest(), 1);
  EXPECT_FALSE(watch.SafetyStopped()) << "the trigger did not end the run";
  EXPECT_TRUE(form->StopRequested());
  EXPECT_EQ(form->RunDepth(), 0);
}

const TTriggerCase kTriggerCases[] = {
    {"StopButton", [](TMainForm& form) { driver::PostClick(form.SpeedButton50); }},
    {"Esc", [](TMainForm& form) { driver::PostKey(form.Widget(), Qt::Key_Escape); }},
    {"EscWithShift", [](TMainForm& form) { driver::PostKey(form.Widget(), Qt::Key_Escape, Qt::ShiftModifier); }},
    {"EscWithCtrl", [](TMainForm& form) { driver::PostKey(form.Widget(), Qt::Key_Escape, Qt::ControlModifier); }},
    {"EscWithAlt", [](TMainForm& form) { driver::PostKey(form.Widget(), Qt::Key_Escape, Qt::AltModifier); }},
    {"EscWithAllModifiers",
     [](TMainForm& form) {
       driver::PostKey(form.Widget(), Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
     }},
    {"RightClickOnDrawingArea", [](TMainForm& form) { driver::PostClick(form.pb, Qt::RightButton); }},
    {"WindowResize", [](TMainForm& form) { driver::ResizeClient(&form, 700, 560); }},
    {"ColourScheme", [](TMainForm& form) { driver::PostClick(form.cn); }},
    {"SettleTimerTick", [](TMainForm& form) { form.tmr->SetEnabled(true); }},
};

INSTANTIATE_TEST_SUITE_P(Triggers, StopTrigger, ::testing::ValuesIn(kTriggerCases), testing_support::RowName());

// Esc stops the run and still reaches the focused control.
class KeySeen : public QObject {
 public:
  int EscPresses = 0;

 protected:
  // Returning false lets the event go on to the slider, so counting does not change what the
  // control receives. Key releases are not counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++EscPresses;
    return false;
  }
};

TEST(EscKey, StopsTheRunAndReachesTheFocusedControl) {
  auto form = CreateMainForm();
  QWidget* slider = form->S1->Widget();
  slider->setFocus();
  // Qt reports a focus widget only while its window is active, and activation arrives through the
  // event queue, so the focus has to be waited for before the key is posted.
  ASSERT_TRUE(driver::PumpUntil([&] { return QApplication::focusWidget() == slider; }, 3s));
  KeySeen seen;
  // The filter is declared after the form and so destroyed before it, and Qt drops a destroyed
  // filter object from the widgets it watched.
  slider->installEventFilter(&seen);
  TRunWatch watch(*form);
  watch.Then([&] { driver::PostClick(form->play); });
  watch.When([&] { return Running(*form); }, [&] { driver::PostKey(form->Widget(), Qt::Key_Escape); });
  watch.Finish(3000, false);
  EXPECT_FALSE(watch.SafetyStopped());
  EXPECT_EQ(seen.EscPresses, 1);
}

// ---------------------------------------------------------------------------
// Presses on the drawing area and keys that neither stop nor start.

struct TNoEffectCase {
  const char* Name;
  std::function<void(TMainForm&)> Input;
};

class NoEffectDuringRun : public ::testing::TestWithParam<TNoEffectCase> {};

TEST_P(NoEffectDuringRun, NeitherStopsNorStartsAnotherRun) {
  auto form = CreateMainForm();
  TRunWatch watch(*form);
  int delivered = 0;
  bool stopSeen = false;
  auto before = [&] { ++delivered; };
  // The request is sampled as each handler returns, because the safety stop that ends this test
  // also goes through the stop method. A check after Finish could not tell which of them asked.
  auto after = [&] {
    watch.NoteDepth();
    stopSeen = stopSeen || form->StopRequested();
  };
  driver::THook<TMouseEvent> mouse(form->pb->OnMouseDown, before, after);
  driver::THook<TKeyEvent> keys(form->OnKeyDown, before, after);
  watch.Then([&] { driver::PostClick(form->play); });
  watch.When([&] { return Running(*form); }, [&] { GetParam().Input(*form); });
  // An empty step that marks delivery. Performing it restarts the hold, so the 300 ms run from the
  // moment the input reached a handler and not from when it was posted.
  watch.When([&] { return delivered > 0; }, [] {});
  watch.Finish(300, true);
  EXPECT_GT(delivered, 0) << "the input never reached the window";
  EXPECT_FALSE(stopSeen);
  // Here the safety stop is the expected ending: it fires only if the run is still active once the
  // hold has passed.
  EXPECT_TRUE(watch.SafetyStopped()) << "the run ended before the test stopped it";
  EXPECT_EQ(watch.Deepest(), 1);
}

// In the rows that use PostPress the last argument is the full set of buttons held, including the
// one being pressed.
const TNoEffectCase kNoEffectCases[] = {
    {"RightWithCtrl", [](TMainForm& form) { driver::PostClick(form.pb, Qt::RightButton, Qt::ControlModifier); }},
    {"RightWithShift", [](TMainForm& form) { driver::PostClick(form.pb, Qt::RightButton, Qt::ShiftModifier); }},
    {"RightWithAlt", [](TMainForm& form) { driver::PostClick(form.pb, Qt::RightButton, Qt::AltModifier); }},
    {"RightWithLeftHeld",
     [](TMainForm& form) { driver::PostPress(form.pb, Qt::RightButton, Qt::LeftButton | Qt::RightButton); }},
    {"SecondPressOfRightDoubleClick", [](TMainForm& form) { PostSecondPress(form.pb, Qt::RightButton); }},
    {"SecondPressOfLeftDoubleClick", [](TMainForm& form) { PostSecondPress(form.pb, Qt::LeftButton); }},
    {"LeftWithCtrl", [](TMainForm& form) { driver::PostClick(form.pb, Qt::LeftButton, Qt::ControlModifier); }},
    {"LeftWithRightHeld",
     [](TMainForm& form) { driver::PostPress(form.pb, Qt::LeftButton, Qt::LeftButton | Qt::RightButton); }},
    {"MiddleButton", [](TMainForm& form) { driver::PostClick(form.pb, Qt::MiddleButton); }},
    {"OtherKey", [](TMainForm& form) { driver::PostKey(form.Widget(), Qt::Key_Q); }},
};

INSTANTIATE_TEST_SUITE_P(Inputs, NoEffectDuringRun, ::testing::ValuesIn(kNoEffectCases), testing_support::RowName());

struct TStartCase {
  const char* Name;
  std::function<void(TMainForm&)> Input;
  int Presses;  // presses the drawing area reports
  int Runs;     // the deepest nesting that follows: 1 for a start, 0 for none
};

class DrawingAreaFromIdle : public ::testing::TestWithParam<TStartCase> {};

TEST_P(DrawingAreaFromIdle, StartsARunOnlyForTheLeftButtonAlone) {
  const TStartCase& row = GetParam();
  auto form = CreateMainForm();
  TRunWatch watch(*form);
  int presses = 0;
  // Counted before the handler runs: a press that starts a run returns only when the run ends.
  driver::THook<TMouseEvent> mouse(
      form->pb->OnMouseDown, [&] { ++presses; }, [&] { watch.NoteDepth(); });
  watch.Then([&] { row.Input(*form); });
  // For LeftDoubleClick the first press starts a run and its handler does not return. The second
  // press is then delivered by that run's pump, which brings the count to 2 while the depth stays
  // at 1.
  watch.When([&] { return presses >= row.Presses; }, [] {});
  watch.Finish(300, true);
  // The step above accepts any count from row.Presses up, so this equality is what catches an
  // extra press that arrives during the hold.
  EXPECT_EQ(presses, row.Presses);
  EXPECT_EQ(watch.Deepest(), row.Runs);
  // Nothing in these rows ends a started run, so it lasts until the safety stop. Where no run
  // starts there is nothing to stop.
  EXPECT_EQ(watch.SafetyStopped(), row.Runs > 0);
}

const TStartCase kStartCases[] = {
    {"LeftClick", [](TMainForm& form) { driver::PostClick(form.pb); }, 1, 1},
    {"LeftDoubleClick", [](TMainForm& form) { driver::PostDoubleClick(form.pb, Qt::LeftButton); }, 2, 1},
    {"LeftWithShift", [](TMainForm& form) { driver::PostClick(form.pb, Qt::LeftButton, Qt::ShiftModifier); }, 1, 0},
    {"LeftWithRightHeld",
     [](TMainForm& form) { driver::PostPress(form.pb, Qt::LeftButton, Qt::LeftButton | Qt::RightButton); }, 1, 0},
    {"RightClick", [](TMainForm& form) { driver::PostClick(form.pb, Qt::RightButton); }, 1, 0},
    {"RightDoubleClick", [](TMainForm& form) { driver::PostDoubleClick(form.pb, Qt::RightButton); }, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Presses, DrawingAreaFromIdle, ::testing::ValuesIn(kStartCases), testing_support::RowName());

// ---------------------------------------------------------------------------
// Nested runs.

TEST(NestedRuns, OneStopEndsBothTheOuterAfterAtMostOneMorePoint) {
  auto form = CreateMainForm();
  CountPassesWithZ1(*form);
  double atStop = -1;
  double innerReturned = -1;
  // Taken before the stop handler runs. The initial -1 stands for a stop that never came and is
  // caught by the assertion below.
  driver::THook<TNotifyEvent> stop(
      form->SpeedButton50->OnClick, [&] { atStop = form->Phase()[0]; }, nullptr);
  int playDepth = 0;
  driver::THook<TNotifyEvent> play(
      form->play->OnClick, [&] { playDepth = form->RunDepth(); },
      [&] {
        if (playDepth == 1) innerReturned = form->Phase()[0];
      });
  TRunWatch watch(*form);
  watch.Then([&] { driver::PostClick(form->play); });
  // With Z1 counting passes a phase of 2.0 means 2,000 of them, so 0.1 is about 100. The outer run
  // is well under way before the second click is posted, and that click is handled in its pump.
  watch.When([&] { return form->RunDepth() == 1 && form->Phase()[0] > 0.1; }, [&] { driver::PostClick(form->play); });
  watch.When([&] { return form->RunDepth() == 2; }, [&] { driver::PostClick(form->SpeedButton50); });
  watch.Finish(3000, false);
  EXPECT_EQ(watch.Deepest(), 2);
  EXPECT_FALSE(watch.SafetyStopped());
  ASSERT_GE(atStop, 0);
  ASSERT_GE(innerReturned, atStop);
  // The inner run ends at the end of the pass in which the stop came; the
  // outer one finishes the pass it was suspended in.
  EXPECT_LE(PassesBetween(atStop, innerReturned), 1);
  EXPECT_LE(PassesBetween(innerReturned, form->Phase()[0]), 1);
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_TRUE(form->StopRequested());
}

TEST(NestedRuns, EscWhileIdleDoesNotStopTheNextRun) {
  auto form = CreateMainForm();
  CountPassesWithZ1(*form);
  int escapes = 0;
  // Adds 1 only if the stop request is set when the key handler returns. The play click below thus
  // waits for proof that the idle form really took the Esc as a stop request, without which the
  // test would show nothing.
  driver::THook<TKeyEvent> keys(form->OnKeyDown, nullptr, [&] { escapes += form->StopRequested(); });
  double atStop = -1;
  driver::THook<TNotifyEvent> stop(
      form->SpeedButton50->OnClick, [&] { atStop = form->Phase()[0]; }, nullptr);
  TRunWatch watch(*form);
  watch.Then([&] { driver::PostKey(form->Widget(), Qt::Key_Escape); });
  watch.When([&] { return escapes == 1; }, [&] { driver::PostClick(form->play); });
  // 2,000 passes after the start the run is still going; then it is stopped.
  watch.When([&] { return Running(*form) && form->Phase()[0] >= 2.0; },
             [&] { driver::PostClick(form->SpeedButton50); });
  // If the earlier Esc did end the run, the last step's condition would never hold and Finish
  // would report the step as not done.
  watch.Finish(3000, false);
  EXPECT_EQ(escapes, 1);
  EXPECT_FALSE(watch.SafetyStopped());
  EXPECT_GE(PassesBetween(0, atStop), 2000) << "the run ended before the stop button";
}

struct TFloodCase {
  const char* Name;
  std::function<void(TMainForm&)> Start;  // one start of a run
};

class PlayFlood : public ::testing::TestWithParam<TFloodCase> {};

TEST_P(PlayFlood, TenThousandStartsStayWithinTheBoundAndOneStopEndsAll) {
  auto form = CreateMainForm();
  driver::ErrorReports reports;
  TRunWatch watch(*form);
  int handled = 0;
  int deepestAtStart = 0;
  driver::THook<TNotifyEvent> play(
      form->play->OnClick,
      [&] {
        // Counted on entry, before the handler decides anything, so a start that leads to no
        // further run is counted as well.
        ++handled;
        deepestAtStart = std::max(deepestAtStart, form->RunDepth());
        watch.NoteDepth();
      },
      nullptr);
  int stops = 0;
  driver::THook<TNotifyEvent> stop(
      form->SpeedButton50->OnClick, [&] { ++stops; }, nullptr);
  constexpr int kStarts = 10000;
  // All the starts are queued within one step, before control returns to a pump. When the first
  // run begins to pump, the rest are already waiting, and this is what drives the nesting up to
  // the bound.
  watch.Then([&] {
    for (int i = 0; i < kStarts; ++i) GetParam().Start(*form);
  });
  // The stop is posted only after the last start has been handled. A start handled after the stop
  // could begin a fresh run, which the earlier stop would not end.
  watch.When([&] { return handled == kStarts; }, [&] { driver::PostClick(form->SpeedButton50); });
  watch.Finish(5000, false);
  EXPECT_EQ(handled, kStarts);
  // Equality shows that the flood really reached the bound; a lower depth would leave the limit
  // untested.
  EXPECT_EQ(watch.Deepest(), TMainForm::kMaxNestedRuns);
  EXPECT_LE(deepestAtStart, TMainForm::kMaxNestedRuns);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(watch.SafetyStopped()) << "one stop did not end every run";
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_TRUE(reports.Messages().empty());
  // One more stretch of pumping gives anything still queued the chance to begin a run, so the
  // depth is checked a second time.
  driver::PumpFor(100ms);
  EXPECT_EQ(form->RunDepth(), 0);
}

// The queued lambda captures the reference parameter by reference, which refers to the form itself
// and not to the parameter, so it stays valid after Start has returned.
const TFloodCase kFloodCases[] = {
    {"PostedClicks", [](TMainForm& form) { driver::PostClick(form.play); }},
    // The play button's handler called from the queue, as a pump delivers it.
    {"QueuedCalls", [](TMainForm& form) { driver::Queue([&form] { form.play->OnClick(form.play); }); }},
};

INSTANTIATE_TEST_SUITE_P(Starts, PlayFlood, ::testing::ValuesIn(kFloodCases), testing_support::RowName());

// ---------------------------------------------------------------------------
// Closing the window while runs are nested.

struct TCloseCase {
  const char* Name;
  std::function<void(TMainForm&)> Close;
};

class CloseDuringNestedRuns : public ::testing::TestWithParam<TCloseCase> {};

TEST_P(CloseDuringNestedRuns, EndsEveryRunAndHidesTheWindow) {
  auto form = CreateMainForm();
  ASSERT_NE(Application->MainForm(), form.get()) << "closing the application's main form would end the tests";
  int closes = 0;
  // Read after the close handler and added as 0 or 1. The expected total of 1 therefore also rules
  // out a second pass through the handler with the stop already requested.
  driver::THook<TCloseEvent> close(form->OnClose, nullptr, [&] { closes += form->StopRequested(); });
  TRunWatch watch(*form);
  watch.Then([&] { driver::PostClick(form->play); });
  watch.When([&] { return form->RunDepth() == 1; }, [&] { driver::PostClick(form->play); });
  // The close arrives in the inner run's pump, while the handlers of both runs are still on the
  // call stack and have yet to return through the form.
  watch.When([&] { return form->RunDepth() == 2; }, [&] { GetParam().Close(*form); });
  watch.Finish(3000, false);
  EXPECT_EQ(watch.Deepest(), 2);
  EXPECT_FALSE(watch.SafetyStopped()) << "closing did not end the runs";
  EXPECT_EQ(closes, 1) << "FormClose ran and requested the stop";
  EXPECT_TRUE(form->StopRequested());
  // The widget is still used here and the test owns the form, so closing may hide the window but
  // must not destroy it.
  EXPECT_FALSE(form->Widget()->isVisible());
  EXPECT_EQ(form->RunDepth(), 0);
}

// One row closes through the button's click, the other calls Close from the queue. Both have to
// pass through OnClose, where the hook counts them.
const TCloseCase kCloseCases[] = {
    {"CloseButton", [](TMainForm& form) { driver::PostClick(form.SpeedButton1); }},
    {"WindowClose", [](TMainForm& form) { driver::Queue([&form] { form.Close(); }); }},
};

INSTANTIATE_TEST_SUITE_P(Closing, CloseDuringNestedRuns, ::testing::ValuesIn(kCloseCases), testing_support::RowName());

}  // namespace
