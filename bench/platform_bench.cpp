// Costs of the platform layer's screen path at the size of a large window:
// one pump with nothing pending (no timer, a timer not yet due, the same with
// a look at the timers in every pump, and the same as a full pass of the
// platform's dispatcher), one short line on a shown paint box's canvas, and
// one presentation of a whole 1600 x 1000 paint box, from asking for it to
// the end of the pump that painted it (what QWidget::repaint() would cost in
// place).
//
// Runs on the display named by DISPLAY, else on Qt's offscreen platform.
// The pure canvas costs, without a window, are in canvas_bench.

#include <benchmark/benchmark.h>

#include <QTimer>
#include <cstdio>

#include "BenchSupport.h"
#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/EventDispatcher.h"
#include "platform/Form.h"
#include "platform/PaintBox.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A plain form whose client is one paint box, docked alClient, shown at
// kWidth x kHeight and activated. Made on first use, so that the first
// benchmark still sees an application without windows.
struct TShownPaintBox {
  TForm* Form;
  TPaintBox* PaintBox;
};

TShownPaintBox& ShownPaintBox() {
  static TShownPaintBox shown = [] {
    auto* form = new TForm(Application);
    auto* paintBox = new TPaintBox(form, form);
    paintBox->SetAlign(TAlign::alClient);
    form->SetClientSize(kWidth, kHeight);
    form->Show();
    driver::PumpUntil([&] { return form->Active(); }, 2s);
    // Whatever the window system answers to the new window arrives now.
    driver::PumpFor(500ms);
    std::printf("paint box %d x %d in a client of %d x %d (%s)\n", paintBox->Width(), paintBox->Height(),
                form->ClientWidth(), form->ClientHeight(), form->Active() ? "active" : "not active");
    return TShownPaintBox{form, paintBox};
  }();
  return shown;
}

void BM_ProcessMessagesNoWindow(benchmark::State& state) {
  for (auto _ : state) Application->ProcessMessages();
}
BENCHMARK(BM_ProcessMessagesNoWindow);

void BM_ProcessMessagesShownPaintBox(benchmark::State& state) {
  ShownPaintBox();
  for (auto _ : state) Application->ProcessMessages();
}
BENCHMARK(BM_ProcessMessagesShownPaintBox);

// As in a run: a timer is registered but not due, so one pump in
// TEventDispatcher::kPumpsPerTimerLook reads the clock to know.
void BM_ProcessMessagesTimerPending(benchmark::State& state) {
  ShownPaintBox();
  QTimer pending;
  pending.setTimerType(Qt::PreciseTimer);
  pending.start(600000);
  for (auto _ : state) Application->ProcessMessages();
}
BENCHMARK(BM_ProcessMessagesTimerPending);

// The same, each pump told that a long step came before it, so that every
// one reads the clock: the cost of the look that the others are spared.
void BM_ProcessMessagesTimerPendingLookEveryPump(benchmark::State& state) {
  ShownPaintBox();
  TEventDispatcher* dispatcher = TEventDispatcher::Instance();
  if (!dispatcher) {
    state.SkipWithError("Qt's own dispatcher: no looks to count");
    return;
  }
  QTimer pending;
  pending.setTimerType(Qt::PreciseTimer);
  pending.start(600000);
  for (auto _ : state) {
    dispatcher->LongStepDone();
    Application->ProcessMessages();
  }
}
BENCHMARK(BM_ProcessMessagesTimerPendingLookEveryPump);

// The same pumps as full passes of the platform's dispatcher (AG_PLAIN_PUMP=1).
void BM_ProcessMessagesPlain(benchmark::State& state) {
  ShownPaintBox();
  TEventDispatcher* dispatcher = TEventDispatcher::Instance();
  const bool fast = dispatcher && dispatcher->FastPath();
  if (dispatcher) dispatcher->SetFastPath(false);
  for (auto _ : state) Application->ProcessMessages();
  if (dispatcher) dispatcher->SetFastPath(fast);
}
BENCHMARK(BM_ProcessMessagesPlain);

// The walk of canvas_bench's BM_LineToShort, here on the canvas of a shown
// paint box: its surface has an observer, told of the first change after each
// present. Nothing is pumped, so no present comes in between.
constexpr TPoint kWalk[16] = {{1, 0},  {0, 2},  {-3, 1}, {2, -4}, {4, 3},  {-1, -1}, {-2, 2}, {3, -3},
                              {-4, 0}, {0, 4},  {1, -2}, {-2, -1}, {4, 1}, {-3, 3},  {2, -2}, {-2, -3}};

void BM_LineToShortOnPaintBox(benchmark::State& state) {
  TPaintBox* paintBox = ShownPaintBox().PaintBox;
  TCanvas* canvas = paintBox->Canvas();
  const int cx = paintBox->Width() / 2;
  const int cy = paintBox->Height() / 2;
  TPoint targets[16];
  TPoint at{cx, cy};
  for (int i = 0; i < 16; ++i) {
    at = TPoint{at.X + kWalk[i].X, at.Y + kWalk[i].Y};
    targets[i] = at;
  }
  canvas->Pen.Color = clBlue;
  canvas->MoveTo(cx, cy);
  unsigned step = 0;
  for (auto _ : state) {
    const TPoint& to = targets[step & 15];
    canvas->LineTo(to.X, to.Y);
    ++step;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  // Leave nothing due for the benchmarks after this one.
  paintBox->PresentNow();
  driver::PumpFor(50ms);
}
BENCHMARK(BM_LineToShortOnPaintBox);

// One present of the dirty part (the whole surface, or a small square), timed
// from PresentNow() until the pump in which the paint event ran returns.
// Marking dirty is left out of the time; the pixels need not change for the
// paint path to copy them all.
void Present(benchmark::State& state, int side) {
  TPaintBox* paintBox = ShownPaintBox().PaintBox;
  const int width = side > 0 ? side : paintBox->Width();
  const int height = side > 0 ? side : paintBox->Height();
  long pumps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    paintBox->Surface().Invalidate(0, 0, width, height);
    const long painted = paintBox->PresentCount() + 1;
    state.ResumeTiming();
    paintBox->PresentNow();
    while (paintBox->PresentCount() < painted) {
      Application->ProcessMessages();
      ++pumps;
    }
  }
  state.counters["pumps_per_present"] = benchmark::Counter(double(pumps) / double(state.iterations()));
  state.counters["pixels"] = double(width) * double(height);
}

void BM_PresentFull(benchmark::State& state) { Present(state, 0); }
BENCHMARK(BM_PresentFull)->Unit(benchmark::kMicrosecond);

void BM_PresentSmall(benchmark::State& state) { Present(state, 64); }
BENCHMARK(BM_PresentSmall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::ChooseOffscreenWithoutDisplay();
  TApplication application(argc, argv);
  std::printf("platform: %s\n", bench::PlatformName().c_str());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
