/*
 * Arms a one-shot timer that presses the form's stop button if it is still alive after the delay.
 */
#include "driver/FallbackStop.h"

#include "app/MainForm.h"

namespace driver {

FallbackStop::FallbackStop(TMainForm* form, std::chrono::milliseconds delay) {
  FTimer.setSingleShot(true);
  // Capturing `this` works because the timer is a member and ends with it; the form must outlive
  // both.
  QObject::connect(&FTimer, &QTimer::timeout, [this, form] {
    FFired = true;
    form->SpeedButton50Click(nullptr);
  });
  FTimer.start(delay);
}

}  // namespace driver
