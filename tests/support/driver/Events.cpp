#include "driver/Events.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <utility>

#include "platform/Application.h"
#include "platform/Clock.h"

namespace driver {

void Queue(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }

void QueueAfter(std::chrono::milliseconds delay, std::function<void()> action) {
  QTimer::singleShot(delay, Qt::PreciseTimer, qApp, std::move(action));
}

namespace {

const QEvent::Type kCallEvent = QEvent::Type(QEvent::registerEventType());

class CallEvent : public QEvent {
 public:
  explicit CallEvent(std::function<void()> action) : QEvent(kCallEvent), Action(std::move(action)) {}
  std::function<void()> Action;
};

// Receives one posted call; a child of the call's context, so that the call
// goes with the context when that is destroyed first.
class CallReceiver : public QObject {
 public:
  explicit CallReceiver(QObject* context) : QObject(context) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kCallEvent) return QObject::event(event);
    const std::function<void()> action = std::move(static_cast<CallEvent*>(event)->Action);
    action();
    deleteLater();
    return true;
  }
};

}  // namespace

void PostCall(QObject* context, std::function<void()> action) {
  QCoreApplication::postEvent(new CallReceiver(context), new CallEvent(std::move(action)));
}

void PostMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, int x, int y) {
  const QPointF local(x, y);
  const QPointF global = widget->mapToGlobal(local);
  QCoreApplication::postEvent(widget, new QMouseEvent(type, local, global, button, buttons, modifiers));
}

void PostClickAt(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
  PostMouse(widget, QEvent::MouseButtonPress, button, button, modifiers, x, y);
  PostMouse(widget, QEvent::MouseButtonRelease, button, Qt::NoButton, modifiers, x, y);
}

void PostClick(platform::TControl* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x,
               int y) {
  PostClickAt(control->Widget(), button, modifiers, x, y);
}

void PostPress(platform::TControl* control, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, int x, int y) {
  PostMouse(control->Widget(), QEvent::MouseButtonPress, button, buttons, modifiers, x, y);
}

void PostDoubleClick(platform::TControl* control, Qt::MouseButton button, int x, int y) {
  QWidget* widget = control->Widget();
  PostClickAt(widget, button, Qt::NoModifier, x, y);
  PostMouse(widget, QEvent::MouseButtonDblClick, button, button, Qt::NoModifier, x, y);
  PostMouse(widget, QEvent::MouseButtonRelease, button, Qt::NoButton, Qt::NoModifier, x, y);
}

void PostKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus && focus->window() == window ? focus : window;
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

void Pump(int passes) {
  for (int pass = 0; pass < passes; ++pass) platform::Application->ProcessMessages();
}

// Both count in the program's clock: real time, unless the clock skips
// (platform/Clock.h), and then a pump that leaves nothing but timers
// pending is followed by a jump to the next timer, no further than the end
// of the wait. Only PumpFor, a wait of a given length, jumps to that end
// where no timer comes before it: what PumpUntil waits for may come from a
// timer of interval 0, at every pass.
void PumpFor(std::chrono::milliseconds duration) {
  const auto end = platform::TClock::now() + duration;
  while (platform::TClock::now() < end) {
    platform::Application->ProcessMessages();
    platform::TClock::SkipTowards(end);
  }
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = platform::TClock::now() + timeout;
  while (!done()) {
    if (platform::TClock::now() > end) return false;
    platform::Application->ProcessMessages();
    if (!done()) platform::TClock::SkipToNextTimer(end);
  }
  return true;
}

}  // namespace driver
