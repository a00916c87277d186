#pragma once
// The one way from Qt into the program. Every widget of the layer that turns
// something Qt delivers (a click, a key, a tick, a size, a close) into the
// program's work calls it through CallFromQt; the layer's own code that runs
// inside such a call fires events directly. Inside the platform layer only.

#include <utility>

namespace platform {

class TApplication;
extern TApplication* Application;

namespace detail {

// Reports the exception being handled through the application's standard
// error report. Only inside a catch block.
//
// A picture that cannot be made at its new size is reported once for each
// size the drawing area is asked to take: the window's pictures all follow
// that size, and the program asks for them again at it by itself (the
// demonstration's fresh drawing area, the rebuild at the end of the settle
// period, a colour scheme's layout), where they fail for the reason the user
// has just been told. A copy that cannot be made is reported every time.
void ReportCurrentException() noexcept;

// The drawing area is asked to take this size: a picture's shortage is news
// again once the size differs from the one asked last.
void DrawingAreaAsked(int width, int height) noexcept;

// Runs `call` on behalf of Qt. An exception is reported and goes no further:
// none ever crosses Qt's event loop. Without an application object (before
// the program has made it, or once it is gone) nothing is called: there is
// no program to do the work and nowhere to report a failure.
template <class Call>
void CallFromQt(Call&& call) noexcept {
  if (!Application) return;
  try {
    std::forward<Call>(call)();
  } catch (...) {
    ReportCurrentException();
  }
}

// Fires an event from Qt: calls its handler, where one is set, as CallFromQt
// does. The arguments reach the handler as given (a key by reference).
template <class Event, class... Args>
void FireFromQt(const Event& event, Args&&... args) noexcept {
  if (event) CallFromQt([&] { event(std::forward<Args>(args)...); });
}

}  // namespace detail
}  // namespace platform
