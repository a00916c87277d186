/*
 * Ties an action to a repeating timer, which stays idle until Start is called.
 */
#include "driver/PumpWatch.h"

#include <utility>

namespace driver {

TPumpWatch::TPumpWatch(std::function<void()> onPump, std::chrono::milliseconds interval) {
  FTimer.setInterval(interval);
  // The action must not outlive what it captures, so stop or destroy the watch first.
  QObject::connect(&FTimer, &QTimer::timeout, [onPump = std::move(onPump)] { onPump(); });
}

}  // namespace driver
