#include "EventDispatcher.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QtCore/private/qeventdispatcher_unix_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtCore/private/qtimerinfo_unix_p.h>
#include <QtGui/private/qgenericunixeventdispatcher_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Clock.h"

namespace platform {

namespace {

TEventDispatcher* gInstance = nullptr;

constexpr QEventLoop::ProcessEventsFlags kExclusions =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;

bool PlainPumpWanted() {
  const char* plain = std::getenv("AG_PLAIN_PUMP");
  return plain && *plain && std::strcmp(plain, "0") != 0;
}

// The platform plugin makes a GLib dispatcher unless told not to. Under GLib a
// source being dispatched is not dispatched again by a nested pass, so a
// window-system event queued behind one whose handler pumps would wait for the
// handler to return; the UNIX dispatcher has no such gap.
class TNoGlibWhileMaking {
 public:
  TNoGlibWhileMaking() : FWasSet(qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    if (!FWasSet) qputenv("QT_NO_GLIB", "1");
  }
  ~TNoGlibWhileMaking() {
    if (!FWasSet) qunsetenv("QT_NO_GLIB");
  }
  TNoGlibWhileMaking(const TNoGlibWhileMaking&) = delete;
  TNoGlibWhileMaking& operator=(const TNoGlibWhileMaking&) = delete;

 private:
  bool FWasSet;
};

}  // namespace

TEventDispatcher* TEventDispatcher::Install() {
  if (gInstance || QThread::currentThread()->eventDispatcher()) return gInstance;
  if (std::strcmp(qVersion(), QT_VERSION_STR) != 0) {
    // Qt's own UNIX dispatcher then, with the same delivery in nested pumps.
    qputenv("QT_NO_GLIB", "1");
    return nullptr;
  }
  auto* dispatcher = new TEventDispatcher;
  dispatcher->FWantFastPath = !PlainPumpWanted();
  QCoreApplication::setEventDispatcher(dispatcher);
  gInstance = dispatcher;
  return dispatcher;
}

TEventDispatcher* TEventDispatcher::Instance() { return gInstance; }

TEventDispatcher::~TEventDispatcher() {
  if (gInstance == this) gInstance = nullptr;
  delete FPlatform.exchange(nullptr);
}

// The platform's dispatcher is made on the first call that needs it. Qt asks
// for nothing but wake-ups until its platform plugin exists, and the plugin
// makes the dispatcher that fits it (the X one reads the X connection itself).
QAbstractEventDispatcher* TEventDispatcher::Platform() {
  QAbstractEventDispatcher* platform = FPlatform.load(std::memory_order_acquire);
  if (!platform) {
    CreatePlatform();
    platform = FPlatform.load(std::memory_order_acquire);
  }
  return platform;
}

void TEventDispatcher::CreatePlatform() {
  QAbstractEventDispatcher* platform = nullptr;
  {
    TNoGlibWhileMaking noGlib;
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    platform = integration ? integration->createEventDispatcher() : createUnixEventDispatcher();
  }
  platform->setParent(this);
  connect(platform, &QAbstractEventDispatcher::aboutToBlock, this, &QAbstractEventDispatcher::aboutToBlock);
  connect(platform, &QAbstractEventDispatcher::awake, this, &QAbstractEventDispatcher::awake);
  if (auto* unixDispatcher = qobject_cast<QEventDispatcherUNIX*>(platform))
    FTimers = &static_cast<QEventDispatcherUNIXPrivate*>(QObjectPrivate::get(unixDispatcher))->timerList;
  FThreadData = QObjectPrivate::get(this)->threadData.loadRelaxed();
  SetFastPath(FWantFastPath);
  FPlatform.store(platform, std::memory_order_seq_cst);
  // A wake-up that came from another thread before there was anything to wake.
  if (FMayBePending.load(std::memory_order_seq_cst)) platform->wakeUp();
}

// The may-be-pending flag between the threads. A waker queues its work first
// (a posted event, a window-system event, events the X reader took from the
// connection) and writes true after, with release; the main thread clears it
// as a pass begins, before the pass looks at any queue. Every write to the
// flag is a read-modify-write, so its writes form one chain, each reading the
// one before it, and a waker's release reaches every later reader through
// the writes after it. The clearing exchange reads the newest value:
// - if a waker's true is before it in the chain, the exchange's acquire
//   synchronizes with that waker, and the pass finds the waker's work;
// - if a waker's true is after it, that true stays for the next pump, whose
//   fast path (processEvents in the header, or NothingCanBePending) reads it
//   (acquire) and makes a pass.
// A wake-up is thus either seen by the pass that clears it or left for the
// next pump. A plain store would lose one: a true written between the fast
// path's read and that store would be overwritten unseen, and on a processor
// that lets the pass's reads of the queues go before the store, the pass
// need not find the waker's work either; every later pump would then skip it.
//
// A wait while the clock skips (tests only) first jumps to the next timer,
// so the platform's pass finds it due instead of sleeping until it is.
bool TEventDispatcher::PumpSlowly(QEventLoop::ProcessEventsFlags flags) {
  QAbstractEventDispatcher* platform = Platform();
  if (!(flags & QEventLoop::WaitForMoreEvents)) {
    if (NothingCanBePending()) return false;
  } else if (TClock::Skipping()) {
    TClock::SkipToNextTimer();
  }
  FMayBePending.exchange(false, std::memory_order_acq_rel);
  ++FFullPasses;
  // A handler of this pass that pumps finds the pass's remaining work pending.
  FLeftoversUndrained = true;
  FPumpsWithoutLook = 0;
  const bool handled = platform->processEvents(flags);
  // Whatever was pending when this pass began has been handled, here or by
  // a pass nested in one of its handlers; the rest set the flag on arrival.
  FLeftoversUndrained = false;
  // Its handlers may have taken long, started timers, or left a repeating
  // one re-armed: the next pump looks at the timers again.
  FPumpsWithoutLook = 0;
  // An exchange too: a store would cut the chain, and the next pass, reading
  // this true, would not synchronize with a waker whose true it overwrote.
  if ((flags & kExclusions) || LeftBehind()) FMayBePending.exchange(true, std::memory_order_acq_rel);
  // Output of this pass's handlers goes out now, not at some later pass.
  emit awake();
  return handled;
}

// The pump that looks at the timers. Finding none due, it lets the next
// kPumpsPerTimerLook - 1 pumps skip on the flag alone: the look after them
// comes at most kPumpsPerTimerLook pumps after this one, so a deadline that
// passes meanwhile is seen by one of the first kPumpsPerTimerLook pumps that
// start after it (each later pump reads the clock later still).
bool TEventDispatcher::NothingCanBePending() {
  if (!FFastPath || FLeftoversUndrained || FSocketNotifiers > 0) return false;
  if (FMayBePending.load(std::memory_order_acquire)) return false;
  ++FTimerLooks;
  if (TimerDue()) return false;
  FPumpsWithoutLook = kPumpsPerTimerLook - 1;
  return true;
}

// The platform dispatcher's own test: its first timer whose handler is not
// running, against its own clock, is due when there is no time left to wait.
bool TEventDispatcher::TimerDue() const {
  if (FTimers->isEmpty()) return false;
  timespec wait{};
  return FTimers->timerWait(wait) && wait.tv_sec == 0 && wait.tv_nsec == 0;
}

bool TEventDispatcher::OnlyTimersCanBePending() const {
  return FTimers && !FLeftoversUndrained && FSocketNotifiers == 0 && !FMayBePending.load(std::memory_order_acquire);
}

namespace {

std::chrono::nanoseconds SinceEpoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

timespec TimespecOf(std::chrono::nanoseconds time) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((time - seconds).count())};
}

}  // namespace

std::optional<std::chrono::steady_clock::duration> TEventDispatcher::TimeToFirstTimer() const {
  if (!FTimers) return std::nullopt;
  // In deadline order; a timer whose handler is running waits for it to end,
  // and one of interval 0 is due at every pass.
  for (const QTimerInfo* timer : *FTimers) {
    if (timer->activateRef || timer->interval == 0) continue;
    const auto left = SinceEpoch(timer->timeout) - SinceEpoch(FTimers->updateCurrentTime());
    return std::max(std::chrono::steady_clock::duration::zero(),
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(left));
  }
  return std::nullopt;
}

void TEventDispatcher::BringTimersNearer(std::chrono::steady_clock::duration step) {
  if (!FTimers) return;
  const auto nearer = std::chrono::duration_cast<std::chrono::nanoseconds>(step);
  for (QTimerInfo* timer : *FTimers) timer->timeout = TimespecOf(SinceEpoch(timer->timeout) - nearer);
  // The next pump looks at the timers again.
  FPumpsWithoutLook = 0;
}

// Events a pass could not deliver: window-system events it excluded, posted
// events re-posted for later (a deferred delete not yet due).
bool TEventDispatcher::LeftBehind() const {
  if (QWindowSystemInterface::windowSystemEventsQueued() > 0) return true;
  QPostEventList& posted = FThreadData->postEventList;
  QMutexLocker lock(&posted.mutex);
  for (qsizetype i = posted.startOffset; i < posted.size(); ++i)
    if (posted.at(i).event) return true;
  return false;
}

void TEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
  ++FSocketNotifiers;
  FPumpsWithoutLook = 0;
  Platform()->registerSocketNotifier(notifier);
}

void TEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
  if (FSocketNotifiers > 0) --FSocketNotifiers;
  Platform()->unregisterSocketNotifier(notifier);
}

// A new timer may be due sooner than any the last look saw. Taking one away
// brings no deadline nearer, but a look costs only a clock read, and one rule
// is simpler to keep: after any change of the timers the next pump looks.
void TEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) {
  FPumpsWithoutLook = 0;
  Platform()->registerTimer(timerId, interval, timerType, object);
}

bool TEventDispatcher::unregisterTimer(int timerId) {
  FPumpsWithoutLook = 0;
  return Platform()->unregisterTimer(timerId);
}

bool TEventDispatcher::unregisterTimers(QObject* object) {
  FPumpsWithoutLook = 0;
  return Platform()->unregisterTimers(object);
}

QList<QAbstractEventDispatcher::TimerInfo> TEventDispatcher::registeredTimers(QObject* object) const {
  QAbstractEventDispatcher* platform = FPlatform.load(std::memory_order_acquire);
  return platform ? platform->registeredTimers(object) : QList<TimerInfo>{};
}

int TEventDispatcher::remainingTime(int timerId) { return Platform()->remainingTime(timerId); }

// From any thread, after the work it announces has been queued. Sequentially
// consistent, as CreatePlatform's store of the platform and its read of the
// flag: either this call finds the platform, or CreatePlatform finds the flag
// set and wakes the platform itself.
void TEventDispatcher::wakeUp() {
  FMayBePending.exchange(true, std::memory_order_seq_cst);
  if (QAbstractEventDispatcher* platform = FPlatform.load(std::memory_order_seq_cst)) platform->wakeUp();
}

void TEventDispatcher::interrupt() {
  FMayBePending.exchange(true, std::memory_order_seq_cst);
  if (QAbstractEventDispatcher* platform = FPlatform.load(std::memory_order_seq_cst)) platform->interrupt();
}

void TEventDispatcher::startingUp() { Platform()->startingUp(); }

void TEventDispatcher::closingDown() {
  if (QAbstractEventDispatcher* platform = FPlatform.load(std::memory_order_acquire)) platform->closingDown();
}

}  // namespace platform
