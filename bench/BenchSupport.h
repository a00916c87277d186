#pragma once
// What the window benchmarks share: the clocks they read (wall, process CPU,
// resident memory) and a main window brought to a settled state at a chosen
// client size. Pumping and the window's states come from the tests' driver
// (tests/support/driver).

#include <sys/resource.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "app/MainForm.h"
#include "driver/Events.h"
#include "driver/MainWindow.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// User plus system time of the whole process, in milliseconds.
inline double CpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A "Vm..." line of /proc/self/status ("VmRSS", "VmHWM"), in KiB.
inline long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = field + ":";
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}
inline double ResidentMiB() { return double(StatusKiB("VmRSS")) / 1024.0; }
inline double PeakResidentMiB() { return double(StatusKiB("VmHWM")) / 1024.0; }

// Without a display the benchmarks run on Qt's offscreen platform.
inline void ChooseOffscreenWithoutDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

inline std::string PlatformName() { return QGuiApplication::platformName().toStdString(); }

inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
  std::exit(2);
}

// The main window as the program creates it, with its demonstration launched
// and stopped again, then resized to a client of width x height and left until
// the settle period is over.
inline TMainForm* CreateSettledMainForm(int width, int height) {
  using namespace std::chrono_literals;
  auto* form = new TMainForm(platform::Application);
  Require(driver::SettleAfterStartUp(form, 20s), "demonstration launched");
  Require(driver::SettleAtClientSize(form, width, height, 20s), "settle period over");
  // The window system may still answer the new size; let it, then settle again.
  driver::PumpFor(500ms);
  Require(driver::PumpUntil([&] { return driver::Settled(form); }, 20s),
          "settle period over after the window system answered");
  return form;
}

// The demonstration's settings: phases 0, 0, pi/4, 0; steps 320, 768, 0, 1;
// formula 3; every gain at 100; buffered or direct mode.
inline void ApplyDemonstrationSettings(TMainForm* form, bool direct) {
  form->SetPhase({0.0, 0.0, std::numbers::pi / 4, 0.0});
  form->S1->SetValue(320);
  form->S2->SetValue(768);
  form->s3->SetValue(0);
  form->S4->SetValue(1);
  form->r3->SetChecked(true);
  for (platform::TRxSlider* gain : {form->sG1, form->sG2, form->sG3, form->sG4}) gain->SetValue(100);
  form->ff->SetDown(direct);
}

}  // namespace bench
