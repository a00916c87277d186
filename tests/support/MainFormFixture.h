#pragma once
// A fresh main window for each test, on the offscreen platform. The tests
// drive it with the driver's tools (driver/Events.h, driver/MainWindow.h,
// driver/RunStopper.h and the rest), by their driver:: names.

#include <gtest/gtest.h>

#include <memory>

#include "app/MainForm.h"

namespace testing_support {

// Creates the main window as the program does (its construction runs
// FormCreate and shows it). With `settle`, pumps until the demonstration
// figure has been launched and stopped again, so that the test starts from the
// idle state that follows start-up (settle timer off, count 1).
std::unique_ptr<TMainForm> CreateMainForm(bool settle = true);

// Z1 alone moves, 0.001 rad a pass, from phase 0: its phase counts the passes.
void CountPassesWithZ1(TMainForm& form);
long PassesBetween(double fromPhase, double toPhase);

}  // namespace testing_support
