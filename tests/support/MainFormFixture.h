#pragma once
// A fresh main window for each test, on the offscreen platform, and the
// driver's main-window tools under the tests' names (see driver/MainWindow.h,
// driver/RunStopper.h, driver/FallbackStop.h).

#include <gtest/gtest.h>

#include <memory>

#include "EventDriver.h"
#include "app/MainForm.h"
#include "driver/FallbackStop.h"
#include "driver/MainWindow.h"
#include "driver/PumpWatch.h"
#include "driver/RunStopper.h"

namespace testing_support {

// Creates the main window as the program does (its construction runs
// FormCreate and shows it). With `settle`, pumps until the demonstration
// figure has been launched and stopped again, so that the test starts from the
// idle state that follows start-up (settle timer off, count 1).
std::unique_ptr<TMainForm> CreateMainForm(bool settle = true);

// Z1 alone moves, 0.001 rad a pass, from phase 0: its phase counts the passes.
void CountPassesWithZ1(TMainForm& form);
long PassesBetween(double fromPhase, double toPhase);

using driver::FallbackStop;
using driver::PresetButton;
using driver::ResizeClient;
using driver::RunStopper;
using driver::TPumpWatch;

}  // namespace testing_support
