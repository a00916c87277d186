#include "Timer.h"

#include <QObject>
#include <QTimerEvent>

#include "Application.h"
#include "HandlerCall.h"
#include "TickHold.h"

namespace platform {

// Qt never delivers a timer's event inside the handler of that same timer
// registration. So each tick first replaces the registration with a fresh
// one, due one interval later; a pump inside OnTimer can then deliver the next
// tick nested, as the timer rules want.
class TTimer::Clock : public QObject {
 public:
  explicit Clock(TTimer* timer) : FTimer(timer) {}
  ~Clock() override { Stop(); }

  void Start(int interval) {
    Stop();
    FId = startTimer(interval, Qt::PreciseTimer);
  }
  void Stop() {
    if (FId != 0) killTimer(FId);
    FId = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == FId) FTimer->Tick();
  }

 private:
  TTimer* FTimer;
  int FId = 0;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), FClock(std::make_unique<Clock>(this)) { Restart(); }

TTimer::~TTimer() = default;

void TTimer::SetInterval(int interval) {
  if (interval == FInterval) return;
  FInterval = interval;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Restart();
}

void TTimer::Restart() {
  FTickHeld = false;
  if (FEnabled && FInterval > 0)
    FClock->Start(FInterval);
  else
    Stop();
}

void TTimer::Stop() { FClock->Stop(); }

void TTimer::Tick() {
  if (Application && Application->Terminated()) {
    Stop();  // the program is ending: no more ticks to start anything new
    return;
  }
  if (TTickHold::Active()) {
    HoldTick();
    return;
  }
  Restart();
  detail::FireFromQt(OnTimer, this);
}

// A tick due while a form is still being shown for the first time waits for
// the end of that showing; the countdown stands still until then.
void TTimer::HoldTick() {
  Stop();
  FTickHeld = true;
  TTickHold::WhenOver(FClock.get(), [this] { ReleaseHeldTick(); });
}

void TTimer::ReleaseHeldTick() {
  if (!FTickHeld) return;  // restarted meanwhile: the fresh countdown counts
  FTickHeld = false;
  if (FEnabled && FInterval > 0) Tick();
}

}  // namespace platform
