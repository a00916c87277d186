#pragma once
// While alive, requests a stop whenever a run of the main window is active,
// checking every `periodMilliseconds` from the event queue, so from inside the
// runs' own pumps.

#include "driver/PumpWatch.h"

class TMainForm;

namespace driver {

class RunStopper {
 public:
  explicit RunStopper(TMainForm* form, int periodMilliseconds = 2);

 private:
  TPumpWatch FWatch;
};

}  // namespace driver
