// The main window under abuse: a long random storm of input arriving inside
// the program's own pumps, ten thousand queued starts, and a resize every few
// milliseconds while figures run. Afterwards the window must still work: one
// stop ends every run, and after the settle period the layout is exact.
//
// The storm is a seed and a number of events, both printed; AG_STORM_SEED and
// AG_STORM_EVENTS replay it (the build sets the default number: fewer events
// under the sanitizers, whose pumps are several times slower).

#include <gtest/gtest.h>

#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "MainFormFixture.h"
#include "StormDriver.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "driver/MainWindow.h"
#include "presets/PresetBanks.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kDefaultSeed = 20080401;
// Events of a storm unless AG_STORM_EVENTS says otherwise.
#ifndef AG_STORM_DEFAULT_EVENTS
#define AG_STORM_DEFAULT_EVENTS 6000
#endif
constexpr long kDefaultEvents = AG_STORM_DEFAULT_EVENTS;

// Waits at the outermost level, where no handler is active, for the settle
// timer to have run its period out and rebuilt the drawing area.
void AwaitSettled(TMainForm* form) {
  ASSERT_TRUE(driver::PumpUntil([&] { return !form->tmr->Enabled(); }, 60s)) << "the settle period never ended";
  driver::Pump(10);
}

// The arrangement every settled layout leaves, for whatever client size the
// window has now.
void ExpectSettledLayout(TMainForm* form) {
  const int cw = form->ClientWidth();
  const int ch = form->ClientHeight();
  SCOPED_TRACE("client " + std::to_string(cw) + " x " + std::to_string(ch));
  EXPECT_EQ(form->Widget()->size(), QSize(cw, ch));
  EXPECT_EQ(form->pnMain->BoundsRect(), (TRect{0, 0, cw, ch}));
  EXPECT_EQ(form->pb->BoundsRect(), (TRect{242, 33, cw - 74, ch - 43}));
  EXPECT_EQ(form->pb->Widget()->geometry(), QRect(242, 33, cw - 316, ch - 76));
  EXPECT_EQ(form->pnLeft->Height(), ch - 76);
  EXPECT_EQ(form->pnRight->Height(), ch - 76);
  ASSERT_NE(form->Buffer(), nullptr);
  EXPECT_EQ(form->Buffer()->Width(), cw - 316 - 19);
  EXPECT_EQ(form->Buffer()->Height(), ch - 76 - 19);
  EXPECT_EQ(form->CenterX(), (cw - 316) / 2);
  EXPECT_EQ(form->Xl->Left(), 241 + (cw - 316) / 2 - 93);
  EXPECT_EQ(form->Yl->Left(), form->Xl->Left());
  EXPECT_EQ(form->TickCount(), 0);
  EXPECT_EQ(form->Xl->Caption(), "11");
}

bool WidgetChecked(const TSpeedButton* button) { return static_cast<QToolButton*>(button->Widget())->isChecked(); }

// Whatever the input did, every control still holds a state it can hold, and
// its widget shows that state.
void ExpectControlsConsistent(TMainForm* form) {
  for (TRxSlider* slider : {form->S1, form->S2, form->s3, form->S4, form->sG1, form->sG2, form->sG3, form->sG4,
                            form->sFP}) {
    EXPECT_GE(slider->Value(), slider->MinValue());
    EXPECT_LE(slider->Value(), slider->MaxValue());
    EXPECT_EQ(static_cast<QSlider*>(slider->Widget())->value(), slider->Value());
  }
  EXPECT_EQ(form->lFP->Caption(), "Frame Points = " + std::to_string(101 - form->sFP->Value()));
  int checked = 0;
  for (TRadioButton* radio : {form->r1, form->r2, form->r3, form->r4, form->r5}) checked += radio->Checked();
  EXPECT_EQ(checked, 1) << "exactly one formula is selected";
  int schemes = 0;
  for (TSpeedButton* scheme : {form->cg, form->cn, form->cb}) {
    schemes += scheme->Down();
    EXPECT_EQ(WidgetChecked(scheme), scheme->Down());
  }
  EXPECT_EQ(schemes, 1) << "exactly one colour scheme is down";
  EXPECT_FALSE(form->ff->Down() && form->bnk->Down()) << "ff and bnk share one group";
  for (TSpeedButton* toggle : {form->ff, form->bnk, form->sbPts}) EXPECT_EQ(WidgetChecked(toggle), toggle->Down());
  for (TSpeedButton* button : {form->play, form->SpeedButton50, form->SpeedButton24}) EXPECT_FALSE(button->Down());
}

// Three play clicks nest three runs; a single stop click, posted when the
// innermost has started, ends them all and control returns to the outermost
// level (where the pump below is the only frame).
void ExpectOneStopEndsNestedRuns(TMainForm* form) {
  int depthAtStop = -1;
  for (int click = 0; click < 3; ++click) driver::PostClick(form->play);
  QObject context;
  driver::PostCall(&context, [&] {
    depthAtStop = form->RunDepth();
    driver::PostClick(form->SpeedButton50);
  });
  {
    storm::TWatchdog watchdog(60, "the stop after three nested play clicks");
    ASSERT_TRUE(driver::PumpUntil([&] { return depthAtStop >= 0; }, 30s));
  }
  EXPECT_EQ(depthAtStop, 3);
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_TRUE(form->StopRequested());
}

}  // namespace

TEST(EventStorm, RandomInputInsideThePumpsLeavesTheWindowWorking) {
  driver::ErrorReports errors;
  auto form = CreateMainForm();
  const std::uint32_t seed = storm::SeedFromEnvironment(kDefaultSeed);
  const long events = storm::EventsFromEnvironment(kDefaultEvents);
  std::printf("[ storm    ] seed %u, %ld events; replay with AG_STORM_SEED=%u AG_STORM_EVENTS=%ld\n", seed, events,
              seed, events);
  std::fflush(stdout);
  SCOPED_TRACE("storm seed " + std::to_string(seed) + ", " + std::to_string(events) + " events");

  storm::TStorm storm(form.get(), seed);
  bool finished = false;
  int runsAtEnd = -1;
  int layoutsAtEnd = -1;
  storm.OnFinished = [&] {
    runsAtEnd = form->RunDepth();
    layoutsAtEnd = form->LayoutDepth();
    driver::PostClick(form->SpeedButton50);
    finished = true;
  };
  {
    // At the storm's rate of 600 a second, with room for a slow build.
    const int seconds = int(events / 600) + 1;
    storm::TWatchdog watchdog(4 * seconds + 240, "the storm with seed " + std::to_string(seed));
    storm.Start(events);
    // Returns once the storm has ended and everything it started has
    // unwound to this outermost pump.
    ASSERT_TRUE(driver::PumpUntil([&] { return finished; }, std::chrono::seconds(4 * seconds + 200)));
  }
  std::printf("[ storm    ] %s\n[ storm    ] at its end: runs %d, layouts %d; deepest layout %d\n",
              storm.Report().c_str(), runsAtEnd, layoutsAtEnd, form->DeepestLayout());
  std::fflush(stdout);

  EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
  EXPECT_EQ(storm.Stats().Events, events) << "the storm posts the events asked for, no more";
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_EQ(form->LayoutDepth(), 0);
  EXPECT_LE(storm.Stats().MaxRunDepth, TMainForm::kMaxNestedRuns);
  EXPECT_LE(form->DeepestLayout(), TMainForm::kMaxNestedLayouts);
  EXPECT_LE(storm.Stats().MaxTickCount, 11);
  EXPECT_LT(storm.Stats().MaxStackBytes, storm::StackBudget());
  // The storm did post every kind of event (the rarest is 1 in 80) and
  // reach the nesting it is about.
  if (events >= 2000) {
    EXPECT_EQ(storm.Stats().Actions.size(), std::size_t(storm::kEventKinds)) << storm.Report();
  }
  EXPECT_GE(storm.Stats().MaxRunDepth, 2);
  EXPECT_GE(form->DeepestLayout(), 2);

  AwaitSettled(form.get());
  driver::ResizeClient(form.get(), 1000, 700);
  AwaitSettled(form.get());
  EXPECT_EQ(form->ClientWidth(), 1000);
  EXPECT_EQ(form->ClientHeight(), 700);
  ExpectSettledLayout(form.get());
  ExpectControlsConsistent(form.get());

  ExpectOneStopEndsNestedRuns(form.get());
  EXPECT_TRUE(errors.Messages().empty());
}

// A replay draws what the first storm drew, whatever state the window is in
// when it starts; another seed draws otherwise.
TEST(EventStorm, ASeedAndACountReplayTheSameEvents) {
  driver::ErrorReports errors;
  auto form = CreateMainForm();
  constexpr long kEvents = 300;
  auto digestOf = [&](std::uint32_t seed) {
    storm::TStorm storm(form.get(), seed);
    bool finished = false;
    storm.OnFinished = [&] {
      driver::PostClick(form->SpeedButton50);
      finished = true;
    };
    storm::TWatchdog watchdog(120, "a storm of 300 events");
    storm.Start(kEvents);
    EXPECT_TRUE(driver::PumpUntil([&] { return finished; }, 60s));
    EXPECT_EQ(storm.Stats().Events, kEvents);
    AwaitSettled(form.get());
    return storm.Stats().Digest;
  };
  const std::uint64_t first = digestOf(kDefaultSeed);
  driver::ResizeClient(form.get(), 640, 480);
  const std::uint64_t replay = digestOf(kDefaultSeed);
  const std::uint64_t other = digestOf(kDefaultSeed + 1);
  EXPECT_EQ(replay, first);
  EXPECT_NE(other, first);
  EXPECT_TRUE(errors.Messages().empty());
}

TEST(DeepNesting, TenThousandQueuedStartsStayWithinTheRunBound) {
  driver::ErrorReports errors;
  auto form = CreateMainForm();
  std::mt19937 random(storm::SeedFromEnvironment(kDefaultSeed));
  for (int click = 0; click < 10000; ++click) {
    // 0: play, 1..21: the preset of that number
    const int number = int(random() % (presets::kPresetCount + 1));
    driver::PostClick(number == 0 ? form->play : driver::PresetButton(form.get(), number));
  }
  // Reached after every click, in order with them.
  QObject context;
  int depthAfterClicks = -1;
  std::ptrdiff_t stackBytes = -1;
  const void* base = __builtin_frame_address(0);
  driver::PostCall(&context, [&] {
    depthAfterClicks = form->RunDepth();
    stackBytes = storm::StackBytesBelow(base);
    driver::PostClick(form->SpeedButton50);
  });
  {
    storm::TWatchdog watchdog(120, "10,000 queued starts");
    ASSERT_TRUE(driver::PumpUntil([&] { return depthAfterClicks >= 0; }, 60s));
  }
  std::printf("[ nesting  ] 10,000 starts: %d runs deep, %td KiB of stack (budget %td KiB)\n", depthAfterClicks,
              stackBytes / 1024, storm::StackBudget() / 1024);
  EXPECT_EQ(depthAfterClicks, TMainForm::kMaxNestedRuns);
  EXPECT_LT(stackBytes, storm::StackBudget());
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_TRUE(errors.Messages().empty());

  // The window still works: the bound left no count behind.
  ExpectOneStopEndsNestedRuns(form.get());
}

TEST(DeepNesting, ResizeEveryFiveMillisecondsWhileFiguresRun) {
  driver::ErrorReports errors;
  auto form = CreateMainForm();
  std::mt19937 random(storm::SeedFromEnvironment(kDefaultSeed) + 1);
  const auto started = std::chrono::steady_clock::now();
  const void* base = __builtin_frame_address(0);
  int deepestLayout = 0;
  int deepestRun = 0;
  long resizes = 0;
  std::ptrdiff_t stackBytes = 0;
  bool finished = false;

  QTimer player;  // keeps starting figures, inside the layouts' pumps too
  player.setInterval(20);
  QObject::connect(&player, &QTimer::timeout, [&] { driver::PostClick(form->play); });
  QTimer resizer;
  resizer.setInterval(5);
  resizer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&resizer, &QTimer::timeout, [&] {
    deepestLayout = std::max(deepestLayout, form->LayoutDepth());
    deepestRun = std::max(deepestRun, form->RunDepth());
    stackBytes = std::max(stackBytes, storm::StackBytesBelow(base));
    if (std::chrono::steady_clock::now() - started >= std::chrono::seconds(10)) {
      resizer.stop();
      player.stop();
      driver::PostClick(form->SpeedButton50);
      finished = true;
      return;
    }
    ++resizes;
    const int width = std::uniform_int_distribution<int>(50, 4000)(random);
    const int height = std::uniform_int_distribution<int>(40, 3000)(random);
    // From a timer of its own, so that the next tick can come inside this
    // resize's layout.
    QTimer::singleShot(0, &resizer, [&form, width, height] { driver::ResizeClient(form.get(), width, height); });
  });
  driver::PostClick(form->play);
  player.start();
  resizer.start();
  {
    storm::TWatchdog watchdog(240, "resizing every 5 ms");
    ASSERT_TRUE(driver::PumpUntil([&] { return finished; }, 200s));
  }
  std::printf("[ resizing ] %ld resizes: layouts %d deep (deepest %d), runs %d deep, %td KiB of stack\n", resizes,
              deepestLayout, form->DeepestLayout(), deepestRun, stackBytes / 1024);
  EXPECT_TRUE(errors.Messages().empty());
  EXPECT_LE(form->DeepestLayout(), TMainForm::kMaxNestedLayouts);
  EXPECT_GE(deepestLayout, 2) << "resizes nested inside layouts";
  EXPECT_LE(deepestRun, TMainForm::kMaxNestedRuns);
  EXPECT_LT(stackBytes, storm::StackBudget());

  AwaitSettled(form.get());
  ExpectSettledLayout(form.get());
  ExpectOneStopEndsNestedRuns(form.get());
}
