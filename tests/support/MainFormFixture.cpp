#include "MainFormFixture.h"

namespace testing_support {

std::unique_ptr<TMainForm> CreateMainForm(bool settle) {
  std::unique_ptr<TMainForm> form(new TMainForm(platform::Application));
  if (settle) {
    RunStopper stopper(form.get());
    EXPECT_TRUE(PumpUntil([&] { return form->AutoStarted() && form->RunDepth() == 0; }, 10000));
  }
  return form;
}

RunStopper::RunStopper(TMainForm* form, int periodMilliseconds) {
  FTimer.setInterval(periodMilliseconds);
  QObject::connect(&FTimer, &QTimer::timeout, [form] {
    if (form->RunDepth() > 0) form->SpeedButton50Click(nullptr);
  });
  FTimer.start();
}

RunStopper::~RunStopper() { FTimer.stop(); }

FallbackStop::FallbackStop(TMainForm* form, int milliseconds) {
  FTimer.setSingleShot(true);
  QObject::connect(&FTimer, &QTimer::timeout, [this, form] {
    FFired = true;
    form->SpeedButton50Click(nullptr);
  });
  FTimer.start(milliseconds);
}

void ResizeClient(TMainForm* form, int width, int height) {
  form->Widget()->showNormal();
  form->Widget()->resize(width, height);
}

}  // namespace testing_support
