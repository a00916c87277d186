#pragma once
// A watch that runs in every pump, the nested pumps of runs and layouts
// included: a repeating timer (0 ms unless told otherwise) whose action a
// pump finds due each time it looks. Tests follow a run from it, step into it
// at chosen moments and stop it; nothing in the program has to know.

#include <QTimer>
#include <chrono>
#include <functional>

namespace driver {

class TPumpWatch {
 public:
  explicit TPumpWatch(std::function<void()> onPump, std::chrono::milliseconds interval = {});
  TPumpWatch(const TPumpWatch&) = delete;
  TPumpWatch& operator=(const TPumpWatch&) = delete;

  void Start() { FTimer.start(); }
  void Stop() { FTimer.stop(); }
  bool Watching() const { return FTimer.isActive(); }

 private:
  QTimer FTimer;
};

}  // namespace driver
