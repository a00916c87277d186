#include "driver/RunStopper.h"

#include "app/MainForm.h"

namespace driver {

RunStopper::RunStopper(TMainForm* form, int periodMilliseconds)
    : FWatch(
          [form] {
            if (form->RunDepth() > 0) form->SpeedButton50Click(nullptr);
          },
          periodMilliseconds) {
  FWatch.Start();
}

}  // namespace driver
