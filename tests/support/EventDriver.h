#pragma once
// Driving the program as the window system would: events are posted to the
// queue and reach the handlers through the real pumps.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Control.h"

namespace testing_support {

// Runs `action` from the event queue, in whichever pump runs next.
void Queue(std::function<void()> action);
// Runs `action` from the event queue after `milliseconds`.
void QueueAfter(int milliseconds, std::function<void()> action);

// Posts a press and release of `button` at (x, y) of the control's widget.
void PostClick(platform::TControl* control, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, int x = 3, int y = 3);
// Posts a mouse press only (buttons: all buttons held after it).
void PostPress(platform::TControl* control, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, int x = 3, int y = 3);
void PostDoubleClick(platform::TControl* control, Qt::MouseButton button, int x = 3, int y = 3);
// Posts a key press and release to the focused widget of the window (or the window).
void PostKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

void Pump(int passes = 1);
// Pumps for a while of real time.
void PumpFor(int milliseconds);
// Pumps until `done` holds or the time runs out; returns whether it held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds = 5000);

// Collects the platform's error reports instead of showing message boxes.
class ErrorReports {
 public:
  ErrorReports();
  ~ErrorReports();
  const std::vector<std::string>& Messages() const { return FMessages; }

 private:
  std::vector<std::string> FMessages;
};

}  // namespace testing_support
