#pragma once
// TTimer: OnTimer every Interval milliseconds while Enabled. Setting Interval or
// Enabled to the value it already has changes nothing and the countdown runs
// on; a real change restarts the countdown. A tick is handled by whichever
// message pump runs when it is due, also a pump that runs inside this timer's
// own OnTimer: such a tick runs nested, to its end. While a form is being shown
// for the first time, ticks wait until it has been activated and laid out at
// its shown size (see TTickHold).

#include <memory>

#include "Object.h"

namespace platform {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  int Interval() const { return FInterval; }
  void SetInterval(int interval);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

 private:
  void Tick();  // the countdown has ended (from the clock, or a held tick)
  void Restart();
  void Stop();
  void HoldTick();
  void ReleaseHeldTick();

  class Clock;
  std::unique_ptr<Clock> FClock;
  int FInterval = 1000;
  bool FEnabled = true;
  bool FTickHeld = false;  // fell due while a form's first showing was under way
};

}  // namespace platform
