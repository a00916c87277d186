#pragma once
// TEventDispatcher: the main thread's event dispatcher. It wraps the one the
// platform plugin makes (its UNIX variant: no GLib underneath) and passes every
// call on, except that a pass of it is skipped where nothing can be pending:
// no wake-up since the last pass began, no timer due by the platform
// dispatcher's own clock and rules, no socket notifier on this thread, and no
// pass interrupted by a handler with its leftovers not yet drained. Such a
// pump then costs a counter and a load of one flag instead of a poll system
// call; one pump in kPumpsPerTimerLook also reads the clock.
//
// What sets "may be pending": every wakeUp() and interrupt() (a posted event,
// also from another thread, a window-system event queued by the platform's
// reader thread, a quit), and a pass that leaves posted or window-system events
// behind (one run with some kinds excluded, or a deferred delete not yet due).
// A pump inside a handler that a pass is dispatching makes one full pass, which
// drains whatever the interrupted pass had still to do; later pumps there are
// free again. Each full pass ends by telling the window system's connection to
// flush (the awake signal it listens to), so no output waits for a later pass.
//
// Timers: reading the clock would be most of an idle pump's cost, so a pump
// looks at the timer list (against the clock) only where the last look is
// kPumpsPerTimerLook pumps old, and at the very next pump after anything that
// may have moved the first deadline or taken time: a timer registered or
// unregistered, a full pass (its handlers may have run long, timers may have
// re-armed), and LongStepDone(). The bound: a due timer is handled by one of
// the first kPumpsPerTimerLook pumps that start after its deadline (the one
// the platform's dispatcher keeps for it), and by no pump before it. In a run
// of passes (two pumps each) of some tens of nanoseconds that is at most
// kPumpsPerTimerLook / 2 passes late, about a microsecond, against timers
// that count in milliseconds; a look (a clock read, about 40 ns on a virtual
// machine) in every 16 passes is a few percent of a run. The bound is in pumps, not in time:
// where a caller spends long between pumps (a frame's refresh, the end of a
// nested run, a rebuild), the pumps after a deadline come that far apart, so
// such a caller says LongStepDone() after the long step and the next pump
// looks.
//
// The fast path reads the platform dispatcher's timer list through Qt's private
// headers. It is used only where the running Qt is the one this was built
// against, and AG_PLAIN_PUMP=1 in the environment turns it off (every pump a
// full pass, for comparison); otherwise nothing changes.

#include <QAbstractEventDispatcher>
#include <atomic>
#include <chrono>
#include <optional>

class QTimerInfoList;
class QThreadData;

namespace platform {

class TEventDispatcher final : public QAbstractEventDispatcher {
 public:
  // The longest run of pumps, the one that looks included, between two looks
  // at the timer list while nothing else happens.
  static constexpr int kPumpsPerTimerLook = 32;

  // Makes one the main thread's dispatcher; call before the application object
  // exists. Returns nullptr, and leaves Qt to make its own, where the running
  // Qt is not the one built against (the private parts may differ).
  static TEventDispatcher* Install();
  // The installed one, or nullptr.
  static TEventDispatcher* Instance();

  ~TEventDispatcher() override;

  // Off: every pump makes a full pass of the platform's dispatcher.
  void SetFastPath(bool on) {
    FFastPath = on && FTimers;
    FPumpsWithoutLook = 0;
  }
  bool FastPath() const { return FFastPath; }
  // Full passes of the platform's dispatcher made so far (benchmarks, tests).
  long FullPasses() const { return FFullPasses; }
  // Looks at the timer list (reads of the clock) made so far by pumps that
  // found nothing else pending (benchmarks, tests).
  long TimerLooks() const { return FTimerLooks; }

  // The caller has just spent long without pumping: the next pump looks at
  // the timer list. Main thread only.
  void LongStepDone() { FPumpsWithoutLook = 0; }

  // For the clock's skipping (Clock.h), main thread only. Whether nothing
  // but a timer can be pending: no wake-up since the last pass began, no pass
  // with work left, no socket notifier, and the platform's timer list in view.
  bool OnlyTimersCanBePending() const;
  // The time until the first timer of an interval above 0 whose handler is
  // not running is due (0 if it is due), by the platform dispatcher's own
  // clock; none without one.
  std::optional<std::chrono::steady_clock::duration> TimeToFirstTimer() const;
  // Brings every timer's deadline `step` nearer, keeping their order.
  void BringTimersNearer(std::chrono::steady_clock::duration step);

  // The pump without a look at the timers, the only part that need not be a
  // call: a counter, and the flag read with acquire (PumpSlowly in
  // EventDispatcher.cpp says why that is enough). The rest, also every pump
  // that waits, is PumpSlowly's.
  bool processEvents(QEventLoop::ProcessEventsFlags flags) override {
    if (FPumpsWithoutLook > 0 && !(flags & QEventLoop::WaitForMoreEvents) &&
        !FMayBePending.load(std::memory_order_acquire)) {
      --FPumpsWithoutLook;
      return false;
    }
    return PumpSlowly(flags);
  }

  void registerSocketNotifier(QSocketNotifier* notifier) override;
  void unregisterSocketNotifier(QSocketNotifier* notifier) override;

  void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
  bool unregisterTimer(int timerId) override;
  bool unregisterTimers(QObject* object) override;
  QList<TimerInfo> registeredTimers(QObject* object) const override;
  int remainingTime(int timerId) override;

  void wakeUp() override;
  void interrupt() override;
  void startingUp() override;
  void closingDown() override;

 private:
  TEventDispatcher() = default;

  QAbstractEventDispatcher* Platform();
  void CreatePlatform();
  bool PumpSlowly(QEventLoop::ProcessEventsFlags flags);
  bool NothingCanBePending();
  bool TimerDue() const;
  bool LeftBehind() const;

  std::atomic<QAbstractEventDispatcher*> FPlatform{nullptr};
  // Set by any thread, cleared by the main thread as a pass begins; written
  // by read-modify-writes only (PumpSlowly says why).
  std::atomic<bool> FMayBePending{true};
  // Pumps left that may skip without looking at the timer list; main thread
  // only. Above 0 only while the fast path is on, no socket notifier is
  // registered, no pass has leftovers undrained, and neither a change of the
  // timers nor a full pass nor a long step came since the look that found no
  // timer due (each of them sets it to 0).
  int FPumpsWithoutLook = 0;
  QTimerInfoList* FTimers = nullptr;  // the platform dispatcher's, if it is the UNIX one
  QThreadData* FThreadData = nullptr;
  bool FFastPath = false;
  bool FWantFastPath = true;
  bool FLeftoversUndrained = false;
  int FSocketNotifiers = 0;
  long FFullPasses = 0;
  long FTimerLooks = 0;
};

}  // namespace platform
