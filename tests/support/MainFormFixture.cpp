/*
 * Builds the main window for a test and sets it up so that a phase can be read as a count of
 * passes.
 */
#include "MainFormFixture.h"

#include <cmath>

#include "driver/MainWindow.h"

namespace testing_support {

std::unique_ptr<TMainForm> CreateMainForm(bool settle) {
  std::unique_ptr<TMainForm> form(new TMainForm(platform::Application));
  if (settle) {
    // A failed settle is recorded but the window is still returned, so the test goes on with it.
    EXPECT_TRUE(driver::SettleAfterStartUp(form.get())) << "the demonstration was launched and stopped";
  }
  return form;
}

void CountPassesWithZ1(TMainForm& form) {
  form.S1->SetValue(1000);
  form.S2->SetValue(0);
  form.s3->SetValue(0);
  form.S4->SetValue(0);
  form.SetPhase({0, 0, 0, 0});
}

// Rounds to the nearest pass, as sums of 0.001 in doubles are inexact: 0 to 0.25 gives 250.
long PassesBetween(double fromPhase, double toPhase) { return std::lround((toPhase - fromPhase) / 0.001); }

}  // namespace testing_support
