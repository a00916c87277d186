#pragma once
// A stop requested after `delay` in case a run that should end by
// itself does not; Fired() tells whether it had to.

#include <QTimer>
#include <chrono>

class TMainForm;

namespace driver {

class FallbackStop {
 public:
  FallbackStop(TMainForm* form, std::chrono::milliseconds delay);
  bool Fired() const { return FFired; }

 private:
  QTimer FTimer;
  bool FFired = false;
};

}  // namespace driver
