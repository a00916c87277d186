#pragma once
// While alive, requests a stop whenever a run of the main window is active,
// checking every `period` from the event queue, so from inside the
// runs' own pumps.

#include <chrono>

#include "driver/PumpWatch.h"

class TMainForm;

namespace driver {

class RunStopper {
 public:
  explicit RunStopper(TMainForm* form, std::chrono::milliseconds period = std::chrono::milliseconds(2));

 private:
  TPumpWatch FWatch;
};

}  // namespace driver
