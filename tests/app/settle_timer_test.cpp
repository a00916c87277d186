// The settle timer on real time and the real pumps: the launch of the
// demonstration figure on the first tick, the settle period after every
// layout with its count in the X caption, and the activation's intervals.
// A hook on the timer's handler records every tick as it comes; the tests
// assert counts and orders, and only lower bounds of time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "RowNames.h"
#include "driver/Events.h"
#include "driver/HandlerHook.h"
#include "driver/MainWindow.h"
#include "driver/RunStopper.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

constexpr double kQuarterPi = 0.7853981633974483;
const std::string kFormula3X = "X=X1*G1+X2*X3*X4*G2";
const std::string kFormula3Y = "Y=Y1*G3+Y2*Y3*Y4*G4";

struct TTick {
  qint64 At = 0;  // ms since the recorder began, when the tick came
  bool AutoStartedBefore = false;
  int RunsBefore = 0;
  int Interval = 0;
  const TBitmap* BufferBefore = nullptr;
  bool Returned = false;
  int CountAfter = 0;
  std::string CaptionAfter;
  bool EnabledAfter = false;
  const TBitmap* BufferAfter = nullptr;
};

struct TLayout {
  qint64 Ended = 0;
  bool AutoStarted = false;
  int CountAfter = 0;
  int IntervalAfter = 0;
  bool EnabledAfter = false;
  bool FromScheme = false;  // a colour-scheme button's layout, not a resize's
};

// Records every tick of the settle timer and every layout, in the order they
// begin; ticks may nest in pumps, so each is completed when it returns.
class TSettleRecorder {
 public:
  explicit TSettleRecorder(TMainForm& form)
      : FForm(form),
        FTickHook(form.tmr->OnTimer, [this] { Enter(); }, [this] { Leave(); }),
        FResizeHook(form.OnResize, nullptr, [this] { NoteLayout(false); }) {
    for (TSpeedButton* scheme : {form.cg, form.cn, form.cb})
      FSchemeHooks.emplace_back(scheme->OnClick, nullptr, [this] { NoteLayout(true); });
    FClock.start();
  }

  std::vector<TTick> Ticks;
  std::vector<TLayout> Layouts;
  // Runs after each tick has returned, with the tick's record.
  std::function<void(const TTick&)> AfterTick;

  qint64 Now() const { return FClock.elapsed(); }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TTick& tick : Ticks) captions.push_back(tick.CaptionAfter);
    return captions;
  }

 private:
  void Enter() {
    TTick tick;
    tick.At = Now();
    tick.AutoStartedBefore = FForm.AutoStarted();
    tick.RunsBefore = FForm.RunDepth();
    tick.Interval = FForm.tmr->Interval();
    tick.BufferBefore = FForm.Buffer();
    FOpen.push_back(Ticks.size());
    Ticks.push_back(tick);
  }
  void Leave() {
    TTick& tick = Ticks[FOpen.back()];
    FOpen.pop_back();
    tick.Returned = true;
    tick.CountAfter = FForm.TickCount();
    tick.CaptionAfter = FForm.Xl->Caption();
    tick.EnabledAfter = FForm.tmr->Enabled();
    tick.BufferAfter = FForm.Buffer();
    if (AfterTick) AfterTick(tick);
  }
  void NoteLayout(bool fromScheme) {
    Layouts.push_back(TLayout{Now(), FForm.AutoStarted(), FForm.TickCount(), FForm.tmr->Interval(),
                              FForm.tmr->Enabled(), fromScheme});
  }

  TMainForm& FForm;
  QElapsedTimer FClock;
  driver::THook<TNotifyEvent> FTickHook;
  driver::THook<TNotifyEvent> FResizeHook;
  std::deque<driver::THook<TNotifyEvent>> FSchemeHooks;
  std::vector<std::size_t> FOpen;
};

std::vector<std::string> CountsFrom(int first, int last) {
  std::vector<std::string> counts;
  for (int count = first; count <= last; ++count) counts.push_back(std::to_string(count));
  return counts;
}

bool WaitForSettled(TMainForm& form, std::chrono::milliseconds timeout = 15s) {
  return driver::PumpUntil([&] { return !form.tmr->Enabled() && form.RunDepth() == 0; }, timeout);
}

// A colour-scheme click and the whole settle period that follows it.
bool SchemeClickSettled(TMainForm& form, TSpeedButton* scheme) {
  driver::PostClick(scheme);
  return driver::PumpUntil([&] { return form.tmr->Enabled(); }, 5s) && WaitForSettled(form);
}

void ExpectDemonstrationShown(const TMainForm& form) {
  EXPECT_TRUE(form.AutoStarted());
  EXPECT_EQ(form.TickCount(), 1);
  EXPECT_EQ(form.Xl->Caption(), "1");
  EXPECT_EQ(form.Yl->Caption(), kFormula3Y);
  EXPECT_TRUE(form.r3->Checked());
  EXPECT_EQ(form.lbA->Caption(), "Osc Z1 320");
  EXPECT_EQ(form.lbB->Caption(), "Osc Z2 768");
  EXPECT_EQ(form.lbC->Caption(), "Osc Z3 0");
  EXPECT_EQ(form.lbD->Caption(), "Osc Z4 1");
  EXPECT_FALSE(form.tmr->Enabled());
}

// ---------------------------------------------------------------------------
// Start-up: the first tick launches the demonstration figure, once.

struct TStartCase {
  const char* Name;
  int Interval;  // set right after the last layout of start-up; 0 leaves it
};

class FirstTick : public ::testing::TestWithParam<TStartCase> {};

TEST_P(FirstTick, LaunchesTheDemonstrationOnceWhateverTheInterval) {
  const TStartCase& row = GetParam();
  auto form = CreateMainForm(false);
  TSettleRecorder recorder(*form);
  bool activated = false;
  // Once activation has run, and after every later layout until the launch;
  // the layout at the shown size may come inside the activation's settling
  // pump or after it.
  const auto setInterval = [&] {
    if (row.Interval > 0 && !form->AutoStarted()) form->tmr->SetInterval(row.Interval);
  };
  driver::THook<TNotifyEvent> activation(form->OnActivate, nullptr, [&] {
    activated = true;
    setInterval();
  });
  driver::THook<TNotifyEvent> resize(form->OnResize, nullptr, [&] {
    if (activated) setInterval();
  });
  // The phases as the demonstration's first pass finds them: the watch fires
  // in the run's pumps, and Z3 stands still, so the others tell how far it got.
  engine::TPhases firstSeen{-1, -1, -1, -1};
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (form->RunDepth() == 0) return;
    if (firstSeen[0] < 0) firstSeen = form->Phase();
    form->SpeedButton50Click(nullptr);
  });
  watch.start();
  ASSERT_TRUE(driver::PumpUntil([&] { return form->AutoStarted() && form->RunDepth() == 0; }, 15s));
  driver::PumpFor(std::chrono::milliseconds(std::max(row.Interval, 500) + 300));
  watch.stop();

  ASSERT_EQ(recorder.Ticks.size(), 1u) << "the timer ticked again after the launch";
  const TTick& tick = recorder.Ticks[0];
  EXPECT_FALSE(tick.AutoStartedBefore);
  if (row.Interval > 0) {
    EXPECT_EQ(tick.Interval, row.Interval);
  }
  EXPECT_TRUE(activated);
  EXPECT_NE(tick.BufferAfter, tick.BufferBefore) << "the drawing area is rebuilt before the figure starts";
  ExpectDemonstrationShown(*form);

  ASSERT_GE(firstSeen[0], 0) << "the demonstration's run was never seen";
  EXPECT_EQ(firstSeen[2], kQuarterPi);
  const double passes = firstSeen[0] / 320e-6;
  EXPECT_NEAR(firstSeen[1], passes * 768e-5, 1e-9);
  EXPECT_NEAR(firstSeen[3], passes * 1e-6, 1e-12);
  EXPECT_LT(passes, 3) << "the watch first saw the run after " << passes << " passes";
}

const TStartCase kStartCases[] = {
    {"AsStartUpLeavesIt", 0},
    {"At200", 200},
    {"At500", 500},
    {"At1000", 1000},
};

INSTANTIATE_TEST_SUITE_P(Intervals, FirstTick, ::testing::ValuesIn(kStartCases), testing_support::RowName());

TEST(FirstTick, ALayoutBeforeItKeepsTheTimerWaitingToLaunch) {
  auto form = CreateMainForm(false);
  TSettleRecorder recorder(*form);
  // Right after the first layout that runs once the test is watching, the
  // timer gets a long interval, so that no tick comes inside the next
  // layout's pump; then a colour-scheme button lays out once more.
  bool posted = false;
  driver::THook<TNotifyEvent> resize(form->OnResize, nullptr, [&] {
    if (posted || form->AutoStarted()) return;
    posted = true;
    form->tmr->SetInterval(5000);
    driver::PostClick(form->cn);
  });
  driver::RunStopper stopper(form.get());
  ASSERT_TRUE(driver::PumpUntil([&] { return form->AutoStarted() && form->RunDepth() == 0; }, 15s));
  driver::PumpFor(800ms);

  ASSERT_TRUE(posted);
  ASSERT_GE(recorder.Layouts.size(), 2u);
  // The window system may still report a size after the scheme's layout; the
  // countdown that matters is the one the scheme's layout restarted.
  const auto schemeLayout = std::find_if(recorder.Layouts.rbegin(), recorder.Layouts.rend(),
                                         [](const TLayout& layout) { return layout.FromScheme; });
  ASSERT_NE(schemeLayout, recorder.Layouts.rend());
  const TLayout& scheme = *schemeLayout;
  EXPECT_FALSE(scheme.AutoStarted);
  EXPECT_EQ(scheme.IntervalAfter, 50);
  EXPECT_TRUE(scheme.EnabledAfter);
  ASSERT_EQ(recorder.Ticks.size(), 1u) << "the layout started a settle period";
  EXPECT_FALSE(recorder.Ticks[0].AutoStartedBefore);
  EXPECT_GE(recorder.Ticks[0].At, scheme.Ended + 45);
  ExpectDemonstrationShown(*form);
}

// ---------------------------------------------------------------------------
// Settle periods.

struct TPeriodCase {
  const char* Name;
  bool Later;  // after a first settle period has run to its end
  std::function<void(TMainForm&)> LayOut;
};

class SettlePeriod : public ::testing::TestWithParam<TPeriodCase> {};

TEST_P(SettlePeriod, CountsInTheCaptionThenRebuildsOnce) {
  const TPeriodCase& row = GetParam();
  auto form = CreateMainForm();
  if (row.Later) {
    ASSERT_TRUE(SchemeClickSettled(*form, form->cb));
  }
  const int countBefore = form->TickCount();
  ASSERT_EQ(countBefore, row.Later ? 0 : 1);
  ASSERT_FALSE(form->tmr->Enabled());
  TSettleRecorder recorder(*form);
  row.LayOut(*form);
  ASSERT_TRUE(driver::PumpUntil([&] { return !recorder.Layouts.empty(); }, 5s));
  ASSERT_TRUE(WaitForSettled(*form));
  driver::PumpFor(300ms);

  ASSERT_FALSE(recorder.Layouts.empty());
  for (const TLayout& layout : recorder.Layouts) {
    EXPECT_EQ(layout.CountAfter, countBefore) << "a layout does not touch the count";
    EXPECT_EQ(layout.IntervalAfter, 50);
    EXPECT_TRUE(layout.EnabledAfter);
  }
  EXPECT_EQ(recorder.Captions(), CountsFrom(countBefore + 1, 11));
  ASSERT_FALSE(recorder.Ticks.empty());
  EXPECT_GE(recorder.Ticks.front().At, recorder.Layouts.front().Ended + 45) << "the first tick comes 50 ms on";
  for (std::size_t i = 0; i + 1 < recorder.Ticks.size(); ++i) {
    const TTick& tick = recorder.Ticks[i];
    EXPECT_TRUE(tick.EnabledAfter);
    EXPECT_EQ(tick.CountAfter, countBefore + 1 + int(i));
    EXPECT_EQ(tick.BufferAfter, tick.BufferBefore) << "tick " << tick.CaptionAfter << " rebuilt the drawing area";
  }
  const TTick& last = recorder.Ticks.back();
  EXPECT_FALSE(last.EnabledAfter);
  EXPECT_EQ(last.CountAfter, 0);
  EXPECT_NE(last.BufferAfter, last.BufferBefore) << "the eleventh tick rebuilds the drawing area";
  EXPECT_EQ(form->Xl->Caption(), "11");
  EXPECT_EQ(form->Buffer()->Width(), form->pb->Width() - 19);
  EXPECT_EQ(form->Buffer()->Height(), form->pb->Height() - 19);
  EXPECT_EQ(form->Buffer()->Canvas()->Pixel(5, 5), clWhite) << "a new buffer";
  EXPECT_EQ(form->RunDepth(), 0) << "nothing restarts the figure";
}

const TPeriodCase kPeriodCases[] = {
    {"FirstAfterStartUpByResize", false, [](TMainForm& form) { driver::ResizeClient(&form, 700, 560); }},
    {"FirstAfterStartUpBySchemeButton", false, [](TMainForm& form) { driver::PostClick(form.cn); }},
    {"LaterByResize", true, [](TMainForm& form) { driver::ResizeClient(&form, 640, 600); }},
    {"LaterBySchemeButton", true, [](TMainForm& form) { driver::PostClick(form.cg); }},
};

INSTANTIATE_TEST_SUITE_P(Layouts, SettlePeriod, ::testing::ValuesIn(kPeriodCases), testing_support::RowName());

TEST(SettlePeriod, QuickSuccessiveLayoutsDoNotLengthenIt) {
  auto form = CreateMainForm();
  TSettleRecorder recorder(*form);
  // Twenty layouts 20 ms apart: were each to restart the countdown, no tick
  // could come until the last; in the period's own rhythm several do.
  constexpr int kLayouts = 20;
  for (int i = 0; i < kLayouts; ++i)
    driver::QueueAfter(i * 20ms, [&form, i] { driver::PostClick(i % 2 == 0 ? form->cn : form->cg); });
  ASSERT_TRUE(driver::PumpUntil([&] { return recorder.Layouts.size() == std::size_t(kLayouts); }, 20s));
  ASSERT_TRUE(WaitForSettled(*form));
  driver::PumpFor(200ms);

  // The ticks of the period that the first layout started, up to its rebuild.
  const qint64 firstLayout = recorder.Layouts.front().Ended;
  const qint64 lastLayout = recorder.Layouts.back().Ended;
  std::vector<TTick> period;
  for (const TTick& tick : recorder.Ticks) {
    if (tick.At < firstLayout) continue;
    period.push_back(tick);
    if (tick.CountAfter == 0) break;
  }
  std::vector<std::string> captions;
  for (const TTick& tick : period) captions.push_back(tick.CaptionAfter);
  EXPECT_EQ(captions, CountsFrom(2, 11)) << "the rebuild comes on the tenth tick after the first layout";
  int ticksAmidLayouts = 0;
  for (const TTick& tick : period) ticksAmidLayouts += tick.At < lastLayout;
  EXPECT_GE(ticksAmidLayouts, 3) << "the layouts held the ticks back";
  for (const TTick& tick : recorder.Ticks) EXPECT_LE(tick.CountAfter, 11);
  for (const TTick& tick : recorder.Ticks) EXPECT_LE(std::stoi(tick.CaptionAfter), 11);
}

TEST(SettlePeriod, AFigureStartedDuringItEndsAtTheNextTick) {
  auto form = CreateMainForm();
  TSettleRecorder recorder(*form);
  recorder.AfterTick = [&](const TTick& tick) {
    if (tick.CountAfter == 4) driver::PostClick(form->play);
  };
  driver::RunStopper safety(form.get(), 20s);
  driver::PostClick(form->cn);
  ASSERT_TRUE(driver::PumpUntil([&] { return !recorder.Layouts.empty(); }, 5s));
  ASSERT_TRUE(WaitForSettled(*form));

  EXPECT_EQ(recorder.Captions(), CountsFrom(2, 11));
  std::vector<std::string> ticksInRun;
  for (const TTick& tick : recorder.Ticks)
    if (tick.RunsBefore > 0) ticksInRun.push_back(tick.CaptionAfter);
  EXPECT_EQ(ticksInRun, std::vector<std::string>{"5"}) << "the run went on past the next tick";

  // After the period, a figure runs until something stops it.
  int runsAfterAWhile = -1;
  driver::QueueAfter(300ms, [&] {
    runsAfterAWhile = form->RunDepth();
    driver::PostClick(form->SpeedButton50);
  });
  driver::PostClick(form->play);
  ASSERT_TRUE(driver::PumpUntil([&] { return runsAfterAWhile >= 0 && form->RunDepth() == 0; }, 10s));
  EXPECT_EQ(runsAfterAWhile, 1);
  EXPECT_EQ(recorder.Ticks.size(), 10u);
}

// ---------------------------------------------------------------------------
// The formula captions and the count.

class ReleaseCounter : public QObject {
 public:
  int Releases = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    Releases += event->type() == QEvent::MouseButtonRelease;
    return false;
  }
};

TEST(SettleCount, StaysInTheCaptionUntilAnotherFormulaIsChosen) {
  auto form = CreateMainForm();
  ASSERT_TRUE(SchemeClickSettled(*form, form->cb));
  ASSERT_EQ(form->Xl->Caption(), "11");
  struct TRow {
    const char* Name;
    TRadioButton* Button;
    std::string X;
    std::string Y;
  };
  const TRow rows[] = {
      {"the formula already chosen", form->r3, "11", kFormula3Y},
      {"another formula", form->r1, "X=X1*X2*X3*X4*G1", "Y=Y1*Y2*Y3*Y4*G2"},
      {"back to formula 3", form->r3, kFormula3X, kFormula3Y},
  };
  for (const TRow& row : rows) {
    ReleaseCounter released;
    row.Button->Widget()->installEventFilter(&released);
    driver::PostClick(row.Button, Qt::LeftButton, Qt::NoModifier, 6, 8);
    ASSERT_TRUE(driver::PumpUntil([&] { return released.Releases == 1; }, 3s)) << row.Name;
    driver::Pump(10);
    EXPECT_TRUE(row.Button->Checked()) << row.Name;
    EXPECT_EQ(form->Xl->Caption(), row.X) << row.Name;
    EXPECT_EQ(form->Yl->Caption(), row.Y) << row.Name;
    row.Button->Widget()->removeEventFilter(&released);
  }
}

// ---------------------------------------------------------------------------
// Activation.

TEST(Activation, SetsTheIntervalsOnceAndThePanelColour) {
  auto form = CreateMainForm(false);
  ASSERT_EQ(form->tmr->Interval(), 50) << "activation came before the test could watch it";
  int activations = 0;
  driver::THook<TNotifyEvent> activation(form->OnActivate, nullptr, [&] { ++activations; });
  std::vector<int> intervals{form->tmr->Interval()};
  QTimer sampler;
  sampler.setInterval(0);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (form->tmr->Interval() != intervals.back()) intervals.push_back(form->tmr->Interval());
  });
  sampler.start();
  {
    driver::RunStopper stopper(form.get());
    ASSERT_TRUE(
        driver::PumpUntil([&] { return activations == 1 && form->AutoStarted() && form->RunDepth() == 0; }, 15s));
  }
  EXPECT_EQ(form->PanelColor(), RGB(64, 221, 255));

  // Another window takes the focus, then the form gets it back.
  QWidget other;
  other.resize(200, 200);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(driver::PumpUntil([&] { return QApplication::activeWindow() == &other; }, 3s));
  form->Widget()->activateWindow();
  ASSERT_TRUE(driver::PumpUntil([&] { return form->Active(); }, 3s));
  driver::PumpFor(100ms);
  sampler.stop();

  EXPECT_EQ(activations, 1);
  const auto at200 = std::find(intervals.begin(), intervals.end(), 200);
  ASSERT_NE(at200, intervals.end()) << "the settling pump did not run at 200 ms";
  // A resize the settling pump handles lays out inside it (back to 50 ms);
  // the activation's own next setting is 500 ms.
  const auto after = std::find_if(at200 + 1, intervals.end(), [](int interval) { return interval != 50; });
  ASSERT_NE(after, intervals.end());
  EXPECT_EQ(*after, 500);
  EXPECT_EQ(std::count(intervals.begin(), intervals.end(), 200), 1);
  EXPECT_EQ(std::count(intervals.begin(), intervals.end(), 500), 1);
}

}  // namespace
