#include "FormStartUp.h"

#include <QEvent>
#include <QWindow>

#include <algorithm>

#include "TickHold.h"
#include "WindowSystem.h"

namespace platform {

TFormStartUp::TFormStartUp(std::function<void()> activate) : FActivate(std::move(activate)) {
  for (QTimer* wait : {&FExposureWait, &FActivationWait}) {
    wait->setSingleShot(true);
    connect(wait, &QTimer::timeout, this, [this] { FActivate(); });
  }
  FMapCheck.setSingleShot(true);
  connect(&FMapCheck, &QTimer::timeout, this, [this] { CheckMapped(); });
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
  if (!FExposed) FMapCheck.start(kFirstMapCheck);
}

void TFormStartUp::Finish() {
  if (!FRunning) return;
  FRunning = false;
  FExposureWait.stop();
  FActivationWait.stop();
  FMapCheck.stop();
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
  FMapCheck.stop();
  FActivationWait.start(kActivationWait);
}

// Asked again, a window manager that is merely slow gets one more request
// to map a window it maps anyway. A minimised window is not asked for: one
// more request would restore a window a window manager keeps iconic.
void TFormStartUp::CheckMapped() {
  if (!FRunning || FExposed || !FWindow || !FWindow->isVisible()) return;
  if (FWindow->windowStates() & Qt::WindowMinimized) return;
  if (TWindowSystem::AskAgainToMap(FWindow)) FMapCheck.start(std::min(2 * FMapCheck.interval(), kLongestMapCheck));
}

}  // namespace platform
