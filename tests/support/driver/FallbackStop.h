#pragma once
// A stop requested after `milliseconds` in case a run that should end by
// itself does not; Fired() tells whether it had to.

#include <QTimer>

class TMainForm;

namespace driver {

class FallbackStop {
 public:
  FallbackStop(TMainForm* form, int milliseconds);
  bool Fired() const { return FFired; }

 private:
  QTimer FTimer;
  bool FFired = false;
};

}  // namespace driver
