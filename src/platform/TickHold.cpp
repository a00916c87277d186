#include "TickHold.h"

#include <QMetaObject>

namespace platform {

void TTickHold::Begin() { ++FDepth; }

void TTickHold::End() {
  if (FDepth == 0 || --FDepth > 0) return;
  auto waiting = std::move(FWaiting);
  FWaiting.clear();
  // Queued, so a released tick runs in the next pump, not inside the code
  // that ended the hold.
  for (auto& [context, release] : waiting)
    if (context) QMetaObject::invokeMethod(context.data(), std::move(release), Qt::QueuedConnection);
}

void TTickHold::WhenOver(QObject* context, std::function<void()> release) {
  FWaiting.emplace_back(context, std::move(release));
}

}  // namespace platform
