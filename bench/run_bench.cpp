// The drawing loop in the real main window at a client of 1600 x 1000: how
// fast runs of the demonstration's settings go in buffered and in direct mode
// against what the two pumps of a pass allow, how often the drawing area
// reaches the paint path meanwhile, what a pass costs without its pumps,
// what a paced run and the idle window cost, and what memory the window holds
// at that size and after many rebuilds of its drawing area. Keeping the
// figure's points (for the vector export) is measured by runs with it on and
// off side by side. Every CPU figure is the process's, all threads together.
//
//   run_bench [run seconds (3)] [rebuilds (1000)] [on/off pairs (5)]
//
// The program draws on one thread; pin it to one processor (taskset -c 3)
// for steadier figures.
//
// Runs on the display named by DISPLAY, else on Qt's offscreen platform.

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/EventDispatcher.h"
#include "app/ProgramStartup.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A figure with a fixed number of decimals, for the lists printed after the
// medians. Written with snprintf: GCC 12 warns falsely (-Wrestrict) about the
// inlined copies of std::string's operator+ on to_string results.
std::string Decimals(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

using bench::Clock;
using bench::SecondsSince;

constexpr int kClientWidth = 1600;
constexpr int kClientHeight = 1000;
// Z1's step in radians per pass at S1 = 320: millionths of a radian.
constexpr double kZ1Step = 320 / 1e6;

const char* ModeName(bool direct) { return direct ? "direct" : "buffered"; }

// Passes per second of a loop that does nothing but a pass's two pumps. A
// timer is pending meanwhile, as the one that stops a timed run is during the
// run: every pending timer adds to the cost of each pump. With the fast path
// off every pump is a full pass of the platform's dispatcher: the floor of
// the plain pump, as the program pumped before.
double PumpFloor(double seconds, bool fastPath) {
  TEventDispatcher* dispatcher = TEventDispatcher::Instance();
  const bool wasFast = dispatcher && dispatcher->FastPath();
  if (dispatcher) dispatcher->SetFastPath(fastPath && wasFast);
  QTimer pending;
  pending.setSingleShot(true);
  pending.setTimerType(Qt::PreciseTimer);
  pending.start(int(seconds * 1000) + 60000);
  long passes = 0;
  const auto start = Clock::now();
  do {
    for (int i = 0; i < 256; ++i) {
      Application->ProcessMessages();
      Application->ProcessMessages();
    }
    passes += 256;
  } while (SecondsSince(start) < seconds);
  const double floor = double(passes) / SecondsSince(start);
  if (dispatcher) dispatcher->SetFastPath(wasFast);
  return floor;
}

struct TRunFigures {
  double Seconds;
  long Passes;
  long Presents;
  double CpuMilliseconds;
};

// One run started as the play button starts it, stopped from the event queue
// after `seconds` by the stop button's handler. The passes are counted by the
// growth of Z1's phase, one step per pass.
TRunFigures TimedRun(TMainForm* form, double seconds) {
  const double startPhase = form->Phase()[0];
  const long startPresents = form->pb->PresentCount();
  const double startCpu = bench::CpuMilliseconds();
  QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, [form] { form->SpeedButton50Click(nullptr); });
  const auto start = Clock::now();
  form->playClick(nullptr);
  TRunFigures figures{};
  figures.Seconds = SecondsSince(start);
  figures.Passes = std::lround((form->Phase()[0] - startPhase) / kZ1Step);
  figures.Presents = form->pb->PresentCount() - startPresents;
  figures.CpuMilliseconds = bench::CpuMilliseconds() - startCpu;
  return figures;
}

// Each run is preceded by its own measure of the pump floor; of a few such
// pairs the one with the median ratio is printed with the ratios of all.
void MeasureRun(TMainForm* form, bool direct, double seconds, int repeats) {
  struct TPair {
    TRunFigures Run;
    double Floor;
    double Ratio;
    double PlainFloor;
  };
  std::vector<TPair> pairs;
  for (int i = 0; i < repeats; ++i) {
    bench::ApplyDemonstrationSettings(form, direct);
    const double plainFloor = PumpFloor(1.0, false);
    const double floor = PumpFloor(1.0, true);
    const TRunFigures run = TimedRun(form, seconds);
    pairs.push_back(TPair{run, floor, double(run.Passes) / run.Seconds / floor, plainFloor});
  }
  std::vector<double> rates;
  for (const TPair& pair : pairs) rates.push_back(double(pair.Run.Passes) / pair.Run.Seconds);
  std::sort(rates.begin(), rates.end());
  std::string ratios;
  for (const TPair& pair : pairs) {
    if (!ratios.empty()) ratios += ' ';
    ratios += Decimals(pair.Ratio, 3);
  }
  std::sort(pairs.begin(), pairs.end(), [](const TPair& a, const TPair& b) { return a.Ratio < b.Ratio; });
  const TPair& median = pairs[pairs.size() / 2];
  const TRunFigures& run = median.Run;
  std::printf("%-8s run: %.2f s, %ld passes, %.0f passes/s; pump floor %.0f passes/s; ratio %.3f (of %s); "
              "%.1f presents/s; CPU %.0f ms\n",
              ModeName(direct), run.Seconds, run.Passes, double(run.Passes) / run.Seconds, median.Floor, median.Ratio,
              ratios.c_str(), double(run.Presents) / run.Seconds, run.CpuMilliseconds);
  std::printf("%-8s passes/s over %zu rounds: median %.0f, lowest %.0f, highest %.0f; plain pump floor %.0f "
              "passes/s beside that run's floor (run %.2f times the plain floor)\n",
              ModeName(direct), rates.size(), rates[rates.size() / 2], rates.front(), rates.back(), median.PlainFloor,
              double(run.Passes) / run.Seconds / median.PlainFloor);
}

// Runs with the figure's points kept and not kept, in adjacent pairs (the
// order alternating), so that a change of the machine's load meets both
// alike. Printed: the median pass rate of each, the ratio of those medians,
// and the on/off ratio of every pair.
void ComparePointKeeping(TMainForm* form, bool direct, double seconds, int pairs) {
  std::vector<double> on;
  std::vector<double> off;
  std::vector<double> ratios;
  for (int i = 0; i < pairs; ++i) {
    double rate[2] = {0, 0};  // [0] off, [1] on
    for (int k = 0; k < 2; ++k) {
      const bool keep = (i % 2 == 0) == (k == 0);
      form->Figure().SetEnabled(keep);
      bench::ApplyDemonstrationSettings(form, direct);
      const TRunFigures run = TimedRun(form, seconds);
      rate[keep ? 1 : 0] = double(run.Passes) / run.Seconds;
    }
    off.push_back(rate[0]);
    on.push_back(rate[1]);
    ratios.push_back(rate[1] / rate[0]);
  }
  form->Figure().SetEnabled(true);
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::string list;
  for (double ratio : ratios) {
    if (!list.empty()) list += ' ';
    list += Decimals(ratio, 3);
  }
  std::printf("%-8s keeping points: on %.0f passes/s, off %.0f passes/s (medians of %d runs of %.1f s each); "
              "on/off %.4f; pair ratios %s, median %.4f\n",
              ModeName(direct), median(on), median(off), pairs, seconds, median(on) / median(off), list.c_str(),
              median(ratios));
}

// Steps 2 to 7 of the form's own pass, its pumps left out, with the same
// settings, arithmetic and canvases (the form's FBuffer and pb's canvas), the
// figure's points kept or not as `keep` says. The phases are put back
// afterwards, so the form's own stay as they were. Wall and CPU time per point.
struct TPerPoint {
  double Nanoseconds;
  double CpuNanoseconds;
};

TPerPoint PerPointWithoutPumps(TMainForm* form, bool direct, bool keep, long points) {
  bench::ApplyDemonstrationSettings(form, direct);
  form->Figure().SetEnabled(keep);
  const engine::TPhases phases = form->Phase();
  const double startCpu = bench::CpuMilliseconds();
  const auto start = Clock::now();
  form->DrawPointsWithoutPumps(points);
  const TPerPoint perPoint{SecondsSince(start) * 1e9 / double(points),
                           (bench::CpuMilliseconds() - startCpu) * 1e6 / double(points)};
  form->SetPhase(phases);
  form->Figure().SetEnabled(true);
  // Let the marked changes reach the screen before anything else is measured.
  driver::PumpFor(100ms);
  return perPoint;
}

double NanosecondsPerPointWithoutPumps(TMainForm* form, bool direct, bool keep, long points) {
  return PerPointWithoutPumps(form, direct, keep, points).Nanoseconds;
}

struct TOnOff {
  double On;
  double Off;
};

// A figure measured with something on and off, five times each side by side,
// the order alternating, so that a change of the machine's load meets both
// alike: the median of each.
template <typename TMeasure>
TOnOff SideBySide(TMeasure measure) {
  std::vector<double> on;
  std::vector<double> off;
  for (int i = 0; i < 5; ++i)
    for (bool enabled : {i % 2 == 0, i % 2 != 0}) (enabled ? on : off).push_back(measure(enabled));
  std::sort(on.begin(), on.end());
  std::sort(off.begin(), off.end());
  return TOnOff{on[2], off[2]};
}

// A run paced as Ctrl+Minus paces it, halved `halvings` times from the rate
// of the last frame drawn: the points per second it draws and the share of a
// processor it keeps busy meanwhile. That share follows the machine's speed
// at the moment of the halving; the processor time a paced pass costs against
// an unpaced one just before does not: at 1/8 of the rate, a sixth of a
// processor is 8/6 = 1.33 times the unpaced pass.
void MeasurePacedRun(TMainForm* form, bool direct, double seconds, int halvings) {
  bench::ApplyDemonstrationSettings(form, direct);
  // Drawn unpaced: its last frame's rate is what the first halving halves.
  const TRunFigures unpaced = TimedRun(form, 1.0);
  for (int i = 0; i < halvings; ++i) form->HalvePace();
  const int pace = form->Pace();
  const TRunFigures run = TimedRun(form, seconds);
  form->RemovePace();
  std::printf("%-8s paced run at 1/%d of the last frame's rate (%d points/s): %.2f s, %.0f passes/s; CPU %.0f ms, "
              "%.3f of a processor\n",
              ModeName(direct), 1 << halvings, pace, run.Seconds, double(run.Passes) / run.Seconds,
              run.CpuMilliseconds, run.CpuMilliseconds / (run.Seconds * 1e3));
  const double pacedNs = run.CpuMilliseconds * 1e6 / double(run.Passes);
  const double unpacedNs = unpaced.CpuMilliseconds * 1e6 / double(unpaced.Passes);
  std::printf("%-8s paced pass: CPU %.1f ns against %.1f ns a pass unpaced just before, %.2f times\n", ModeName(direct),
              pacedNs, unpacedNs, pacedNs / unpacedNs);
}

// Counts every event Qt delivers while installed.
class EventCounter : public QObject {
 public:
  EventCounter() { qApp->installEventFilter(this); }
  ~EventCounter() override { qApp->removeEventFilter(this); }
  long Count() const { return FCount; }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    ++FCount;
    return false;
  }

 private:
  long FCount = 0;
};

// The main loop waiting with nothing to do, for `seconds`.
void MeasureIdle(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  EventCounter events;
  const double startCpu = bench::CpuMilliseconds();
  const auto start = Clock::now();
  loop.exec();
  std::printf("idle: %.2f s in the main loop, CPU %.1f ms, %ld events delivered\n", SecondsSince(start),
              bench::CpuMilliseconds() - startCpu, events.Count());
}

// Rebuilds the drawing area `count` times, each time by one of the real
// paths: a change of the client size (alternating between two heights, as a
// window system's resizing does) or the layout handler itself at the same size.
// Each layout pumps through its own rebuild, and the settle timer's rebuilds
// come in between.
void MeasureRebuilds(TMainForm* form, int count, bool resize) {
  if (count <= 0) return;
  const char* how = resize ? "resizes" : "FormResize at one size";
  const auto start = Clock::now();
  double afterFirst = 0;
  double highest = 0;
  std::string trace;
  for (int i = 1; i <= count; ++i) {
    if (resize)
      form->SetClientSize(kClientWidth, i % 2 == 1 ? kClientHeight - 1 : kClientHeight);
    else
      form->FormResize(nullptr);
    const double resident = bench::ResidentMiB();
    if (i == 1) afterFirst = resident;
    highest = std::max(highest, resident);
    for (int mark : {1, 2, 3, 5, 10, 20, 50, 100, 250, 500, 750, 1000, 2000, 5000})
      if (i == mark) {
        trace += ' ';
        trace += std::to_string(i);
        trace += ':';
        trace += Decimals(resident, 2);
      }
  }
  const double seconds = SecondsSince(start);
  const double afterLast = bench::ResidentMiB();
  bench::Require(driver::PumpUntil([&] { return driver::Settled(form); }, 20s), "settled after the rebuilds");
  std::printf("rebuilds by %s: %d in %.1f s (%.1f ms each); resident after the first %.1f MiB, after the last "
              "%.1f MiB (%+.1f MiB), highest %.1f MiB, once settled %.1f MiB; peak resident %.1f MiB\n"
              "  resident MiB after rebuild n:%s\n",
              how, count, seconds, seconds * 1e3 / count, afterFirst, afterLast, afterLast - afterFirst, highest,
              bench::ResidentMiB(), bench::PeakResidentMiB(), trace.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const double runSeconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const int rebuilds = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int keepingPairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  bench::ChooseOffscreenWithoutDisplay();
  TuneMemoryForPictures();
  TApplication application(argc, argv, ProgramDescription());

  const auto start = Clock::now();
  TMainForm* form = bench::CreateSettledMainForm(kClientWidth, kClientHeight);
  std::printf("platform %s; client %d x %d, drawing area %d x %d, buffer %d x %d; ready after %.1f s\n",
              bench::PlatformName().c_str(), form->ClientWidth(), form->ClientHeight(), form->pb->Width(),
              form->pb->Height(), form->Buffer()->Width(), form->Buffer()->Height(), SecondsSince(start));
  std::printf("memory at that size: resident %.1f MiB, peak resident %.1f MiB\n", bench::ResidentMiB(),
              bench::PeakResidentMiB());

  for (bool direct : {false, true}) MeasureRun(form, direct, runSeconds, 3);
  for (bool direct : {false, true}) {
    std::vector<TPerPoint> rounds;
    for (int round = 0; round < 5; ++round) rounds.push_back(PerPointWithoutPumps(form, direct, true, 4'000'000));
    std::sort(rounds.begin(), rounds.end(),
              [](const TPerPoint& a, const TPerPoint& b) { return a.Nanoseconds < b.Nanoseconds; });
    const TPerPoint& median = rounds[rounds.size() / 2];
    std::printf("%-8s pass without pumps: %.1f ns per point\n", ModeName(direct), median.Nanoseconds);
    std::printf("%-8s pass without pumps over %zu rounds: median %.1f, lowest %.1f, highest %.1f ns per point; "
                "CPU %.1f ns per point in the median round\n",
                ModeName(direct), rounds.size(), median.Nanoseconds, rounds.front().Nanoseconds,
                rounds.back().Nanoseconds, median.CpuNanoseconds);
  }
  for (bool direct : {false, true}) MeasurePacedRun(form, direct, runSeconds, 3);
  for (bool direct : {false, true}) ComparePointKeeping(form, direct, runSeconds, keepingPairs);
  for (bool direct : {false, true}) {
    const TOnOff ns =
        SideBySide([&](bool keep) { return NanosecondsPerPointWithoutPumps(form, direct, keep, 2'000'000); });
    std::printf("%-8s keeping points, pass without pumps: on %.1f ns per point, off %.1f ns (medians of 5)\n",
                ModeName(direct), ns.On, ns.Off);
  }
  std::printf("memory after the runs: resident %.1f MiB, peak resident %.1f MiB\n", bench::ResidentMiB(),
              bench::PeakResidentMiB());

  MeasureIdle(2.0);
  MeasureRebuilds(form, rebuilds, false);
  MeasureRebuilds(form, rebuilds, true);
  MeasureIdle(2.0);
  return 0;
}
