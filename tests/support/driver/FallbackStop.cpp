#include "driver/FallbackStop.h"

#include "app/MainForm.h"

namespace driver {

FallbackStop::FallbackStop(TMainForm* form, int milliseconds) {
  FTimer.setSingleShot(true);
  QObject::connect(&FTimer, &QTimer::timeout, [this, form] {
    FFired = true;
    form->SpeedButton50Click(nullptr);
  });
  FTimer.start(milliseconds);
}

}  // namespace driver
