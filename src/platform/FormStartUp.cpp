#include "FormStartUp.h"

#include <QEvent>
#include <QWindow>

#include "TickHold.h"

namespace platform {

TFormStartUp::TFormStartUp(std::function<void()> activate) : FActivate(std::move(activate)) {
  for (QTimer* wait : {&FExposureWait, &FActivationWait}) {
    wait->setSingleShot(true);
    connect(wait, &QTimer::timeout, this, [this] { FActivate(); });
  }
}

TFormStartUp::~TFormStartUp() { Finish(); }

void TFormStartUp::Begin(QWindow* window) {
  if (FRunning) return;
  FRunning = true;
  TTickHold::Begin();
  FWindow = window;
  if (FWindow) FWindow->installEventFilter(this);
  FExposureWait.start(kExposureWait);
  if (FWindow && FWindow->isExposed()) Exposed();
}

void TFormStartUp::Finish() {
  if (!FRunning) return;
  FRunning = false;
  FExposureWait.stop();
  FActivationWait.stop();
  if (FWindow) FWindow->removeEventFilter(this);
  TTickHold::End();
}

bool TFormStartUp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FWindow && event->type() == QEvent::Expose && FWindow->isExposed()) Exposed();
  return false;
}

void TFormStartUp::Exposed() {
  if (FExposed) return;
  FExposed = true;
  FActivationWait.start(kActivationWait);
}

}  // namespace platform
