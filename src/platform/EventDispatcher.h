#pragma once
// TEventDispatcher: the main thread's event dispatcher. It wraps the one the
// platform plugin makes (its UNIX variant: no GLib underneath) and passes every
// call on, except that a pass of it is skipped where nothing can be pending:
// no wake-up since the last pass began, no timer due by the platform
// dispatcher's own clock and rules, no socket notifier on this thread, and no
// pass interrupted by a handler with its leftovers not yet drained. Such a
// pump then costs a few loads and one clock read instead of a poll system call.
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
// The fast path reads the platform dispatcher's timer list through Qt's private
// headers. It is used only where the running Qt is the one this was built
// against, and AG_PLAIN_PUMP=1 in the environment turns it off (every pump a
// full pass, for comparison); otherwise nothing changes.

#include <QAbstractEventDispatcher>
#include <atomic>

class QTimerInfoList;
class QThreadData;

namespace platform {

class TEventDispatcher final : public QAbstractEventDispatcher {
 public:
  // Makes one the main thread's dispatcher; call before the application object
  // exists. Returns nullptr, and leaves Qt to make its own, where the running
  // Qt is not the one built against (the private parts may differ).
  static TEventDispatcher* Install();
  // The installed one, or nullptr.
  static TEventDispatcher* Instance();

  ~TEventDispatcher() override;

  // Off: every pump makes a full pass of the platform's dispatcher.
  void SetFastPath(bool on) { FFastPath = on && FTimers; }
  bool FastPath() const { return FFastPath; }
  // Full passes of the platform's dispatcher made so far (benchmarks, tests).
  long FullPasses() const { return FFullPasses; }

  bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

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
  bool NothingCanBePending() const;
  bool TimerDue() const;
  bool LeftBehind() const;

  std::atomic<QAbstractEventDispatcher*> FPlatform{nullptr};
  // Set by any thread, cleared by the main thread as a pass begins; written
  // by read-modify-writes only (processEvents says why).
  std::atomic<bool> FMayBePending{true};
  QTimerInfoList* FTimers = nullptr;  // the platform dispatcher's, if it is the UNIX one
  QThreadData* FThreadData = nullptr;
  bool FFastPath = false;
  bool FWantFastPath = true;
  bool FLeftoversUndrained = false;
  int FSocketNotifiers = 0;
  long FFullPasses = 0;
};

}  // namespace platform
