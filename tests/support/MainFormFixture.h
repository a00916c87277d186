#pragma once
// A fresh main window for each test, on the offscreen platform.

#include <gtest/gtest.h>

#include <memory>

#include "EventDriver.h"
#include "app/MainForm.h"

namespace testing_support {

// Creates the main window as the program does (its construction runs
// FormCreate and shows it). With `settle`, pumps until the demonstration
// figure has been launched and stopped again, so that the test starts from the
// idle state that follows start-up (settle timer off, count 1).
std::unique_ptr<TMainForm> CreateMainForm(bool settle = true);

// While alive, requests a stop whenever a run is active, checking every
// `periodMilliseconds` from the event queue.
class RunStopper {
 public:
  explicit RunStopper(TMainForm* form, int periodMilliseconds = 2);
  ~RunStopper();

 private:
  QTimer FTimer;
};

// A stop requested after `milliseconds` in case the run a test started does
// not end by itself; Fired() tells whether it had to.
class FallbackStop {
 public:
  FallbackStop(TMainForm* form, int milliseconds);
  bool Fired() const { return FFired; }

 private:
  QTimer FTimer;
  bool FFired = false;
};

// Sets the client size as the window system would: through the widget, so
// the resize arrives as an event.
void ResizeClient(TMainForm* form, int width, int height);

}  // namespace testing_support
