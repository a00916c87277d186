#pragma once
// Driving the program as the window system would: input is posted to the
// event queue and reaches the handlers through the real pumps, and the
// caller pumps as the program's own loops do.

#include <QEvent>
#include <QWidget>
#include <chrono>
#include <functional>

#include "platform/Control.h"

namespace driver {

// Runs `action` from a zero-time timer, in whichever pump runs next.
void Queue(std::function<void()> action);
// Runs `action` from a timer after `delay`.
void QueueAfter(std::chrono::milliseconds delay, std::function<void()> action);
// Runs `action` when the event queue reaches it: in order with input posted
// before and after it, unlike a zero-time timer. The action may not outlive
// `context`.
void PostCall(QObject* context, std::function<void()> action);

// Posts one mouse event to `widget` at (x, y) of it.
void PostMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, int x, int y);
// Posts a press and a release of `button` at (x, y) of the widget.
void PostClickAt(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
// The same on the control's widget.
void PostClick(platform::TControl* control, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, int x = 3, int y = 3);
// Posts a mouse press only (buttons: all buttons held after it).
void PostPress(platform::TControl* control, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, int x = 3, int y = 3);
// Press, release, the second press as a double-click, release.
void PostDoubleClick(platform::TControl* control, Qt::MouseButton button, int x = 3, int y = 3);
// Posts a key press and release to the focused widget of the window (or the window).
void PostKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// One or more passes of the platform's pump.
void Pump(int passes = 1);
// Pumps for `duration` of the program's clock (real time, unless a test
// made it skip what it would wait for: platform/Clock.h).
void PumpFor(std::chrono::milliseconds duration);
// Pumps until `done` holds or the time runs out (by the same clock); returns
// whether it held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace driver
