/*
 * Starts a watch at construction that presses the stop button while a run is active.
 */
#include "driver/RunStopper.h"

#include "app/MainForm.h"

namespace driver {

RunStopper::RunStopper(TMainForm* form, std::chrono::milliseconds period)
    : FWatch(
          [form] {
            // Without the depth check the button would also be pressed at idle, when there is no
            // run to stop.
            if (form->RunDepth() > 0) form->SpeedButton50Click(nullptr);
          },
          period) {
  FWatch.Start();
}

}  // namespace driver
