#pragma once
// TWindowSystem: what the window system the program runs on does for its
// windows, where that changes how a form is shown. Inside the platform layer
// only.

class QWindow;

namespace platform {

class TWindowSystem {
 public:
  // Whether a window may ask to be raised and activated. Wayland refuses it:
  // there the compositor alone decides which window is active.
  static bool ActivatesOnRequest();
  // Whether a window manager sizes and places the windows. A bare X server
  // has none, so nothing maximises a window there unless it sizes itself.
  static bool ManagesWindows();
  // For a shown window that is still not on the screen: on X11, if no window
  // manager has taken it up (it is unmapped and has no WM_STATE), asks once
  // more for it to be mapped and returns true. A window manager in its own
  // start-up may read a request to map a window and leave it waiting until
  // some later event reaches it (openbox does), and nothing else comes; the
  // new request is that event. Asked again, a window manager that had lost
  // nothing maps the window once. False where there is nothing to ask for:
  // the window is mapped or managed, or the window system is not X11.
  static bool AskAgainToMap(QWindow* window);
};

}  // namespace platform
