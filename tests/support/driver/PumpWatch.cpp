#include "driver/PumpWatch.h"

#include <utility>

namespace driver {

TPumpWatch::TPumpWatch(std::function<void()> onPump, int intervalMilliseconds) {
  FTimer.setInterval(intervalMilliseconds);
  QObject::connect(&FTimer, &QTimer::timeout, [onPump = std::move(onPump)] { onPump(); });
}

}  // namespace driver
