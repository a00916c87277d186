// A long session of the real main window, driven by timers as a busy user
// would drive it: presets from both banks, play and stop, mode and marker
// toggles, formula, gain and spacing changes during runs, window resizes and
// colour schemes. The resident memory is sampled every 10 s; once the first
// minute is over it should stay flat.
//
//   soak_bench [seconds]      (default: AG_SOAK_SECONDS, else 600)
//
// Runs on the display named by DISPLAY, else on Qt's offscreen platform.

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "presets/PresetBanks.h"
#include "app/ProgramStartup.h"

using namespace platform;

namespace {

using bench::Clock;
using bench::SecondsSince;

constexpr int kActionMilliseconds = 1000;
constexpr int kSampleMilliseconds = 10000;
constexpr double kWarmUpSeconds = 60;

// Two client sizes close together, so that the drawing area's pictures at
// either size take nearly the same memory.
constexpr int kSizes[2][2] = {{1600, 1000}, {1520, 950}};

double SoakSeconds(int argc, char** argv) {
  if (argc > 1) return std::atof(argv[1]);
  if (const char* seconds = std::getenv("AG_SOAK_SECONDS"); seconds && *seconds) return std::atof(seconds);
  return 600;
}

struct TSample {
  double Seconds;
  double ResidentMiB;
  int Width;
  int Height;
  int RunDepth;
};

class TSoak {
 public:
  explicit TSoak(TMainForm* form) : FForm(form), FRandom(20080401) {}

  // One step of the session; steps that start a figure first stop the running
  // one and start from the main loop, so runs follow one another instead of
  // nesting without end.
  void Act() {
    TMainForm* f = FForm;
    switch (FStep++ % 12) {
      case 0: StartAfterStop([this, f] { PressPreset(f); }); break;
      case 1: f->ff->Click(); break;
      case 2: f->sbPts->Click(); break;
      case 3: f->sFP->SetValue(Between(1, 100)); break;
      case 4: ChooseFormula(f); break;
      case 5: f->sG1->SetValue(Between(0, 100)); break;
      case 6: StartAfterStop([f] { f->play->Click(); }); break;
      case 7: f->ff->Click(); break;
      case 8: Resize(f); break;
      case 9: StartAfterStop([f] { f->play->Click(); }); break;
      case 10: ChooseScheme(f); break;
      case 11: f->bnk->Click(); break;
    }
  }

  void Sample(double seconds) {
    const TSample sample{seconds, bench::ResidentMiB(), FForm->pb->Width(), FForm->pb->Height(), FForm->RunDepth()};
    FSamples.push_back(sample);
    std::printf("  %6.0f s  resident %6.1f MiB  drawing area %4d x %-4d  runs active %d  actions %ld\n",
                sample.Seconds, sample.ResidentMiB, sample.Width, sample.Height, sample.RunDepth, FStep);
    std::fflush(stdout);
  }

  const std::vector<TSample>& Samples() const { return FSamples; }
  long Actions() const { return FStep; }
  long Starts() const { return FStarts; }
  long Resizes() const { return FResizes; }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

  void StartAfterStop(std::function<void()> start) {
    FForm->SpeedButton50Click(nullptr);
    ++FStarts;
    QTimer::singleShot(20, std::move(start));
  }

  void PressPreset(TMainForm* f) {
    driver::PresetButton(f, Between(1, presets::kPresetCount))->Click();
  }

  void ChooseFormula(TMainForm* f) {
    TRadioButton* formulas[] = {f->r1, f->r2, f->r3, f->r4, f->r5};
    formulas[Between(0, 4)]->SetChecked(true);
  }

  void Resize(TMainForm* f) {
    const int* size = kSizes[FResizes++ % 2];
    f->SetClientSize(size[0], size[1]);
  }

  void ChooseScheme(TMainForm* f) {
    TSpeedButton* schemes[] = {f->cg, f->cn, f->cb};
    schemes[Between(0, 2)]->Click();
  }

  TMainForm* FForm;
  std::mt19937 FRandom;
  long FStep = 0;
  long FStarts = 0;
  long FResizes = 0;
  std::vector<TSample> FSamples;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = SoakSeconds(argc, argv);
  bench::ChooseOffscreenWithoutDisplay();
  TuneMemoryForPictures();
  TApplication application(argc, argv, ProgramDescription());
  TMainForm* form = bench::CreateSettledMainForm(kSizes[0][0], kSizes[0][1]);
  std::printf("platform %s; soak of %.0f s; client %d x %d; resident %.1f MiB at the start\n",
              bench::PlatformName().c_str(), seconds, form->ClientWidth(), form->ClientHeight(),
              bench::ResidentMiB());
  std::fflush(stdout);

  TSoak soak(form);
  const auto start = Clock::now();
  const double startCpu = bench::CpuMilliseconds();
  QTimer actions;
  actions.setTimerType(Qt::PreciseTimer);
  actions.setInterval(kActionMilliseconds);
  QObject::connect(&actions, &QTimer::timeout, [&] { soak.Act(); });
  QTimer samples;
  samples.setTimerType(Qt::PreciseTimer);
  samples.setInterval(kSampleMilliseconds);
  QObject::connect(&samples, &QTimer::timeout, [&] { soak.Sample(SecondsSince(start)); });

  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, [&] {
    actions.stop();
    samples.stop();
    form->SpeedButton50Click(nullptr);
    // The main loop returns once the runs have unwound.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
  });
  soak.Sample(0);
  actions.start();
  samples.start();
  loop.exec();

  soak.Sample(SecondsSince(start));
  std::printf("soak: %.0f s, %ld actions, %ld starts, %ld resizes, CPU %.0f s; peak resident %.1f MiB\n",
              SecondsSince(start), soak.Actions(), soak.Starts(), soak.Resizes(),
              (bench::CpuMilliseconds() - startCpu) / 1000, bench::PeakResidentMiB());
  std::vector<double> settled;
  for (const TSample& sample : soak.Samples())
    if (sample.Seconds >= kWarmUpSeconds) settled.push_back(sample.ResidentMiB);
  if (settled.empty()) {
    std::printf("resident after the first minute: no samples (the soak was shorter)\n");
    return 0;
  }
  const auto [low, high] = std::minmax_element(settled.begin(), settled.end());
  std::printf("resident after the first minute (%zu samples): min %.1f MiB, max %.1f MiB, max - min %.1f MiB\n",
              settled.size(), *low, *high, *high - *low);
  return 0;
}
