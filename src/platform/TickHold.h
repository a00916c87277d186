#pragma once
// TTickHold: while a form's first showing is under way, timers hold their
// ticks. A tick that falls due meanwhile is delivered once the form has been
// activated and laid out at the size it was shown at, unless its timer was
// restarted in between (then the fresh countdown counts). So the layouts of
// start-up always come before the first tick, however slowly the window
// system maps, sizes and activates the window. Inside the platform layer only.

#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

class TTickHold {
 public:
  static void Begin();
  static void End();
  static bool Active() { return FDepth > 0; }
  // Runs `release` from the event queue once no hold is left, unless
  // `context` is gone by then.
  static void WhenOver(QObject* context, std::function<void()> release);

 private:
  static inline int FDepth = 0;
  static inline std::vector<std::pair<QPointer<QObject>, std::function<void()>>> FWaiting;
};

}  // namespace platform
