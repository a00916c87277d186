#pragma once
// TWindowSystem: what the window system the program runs on does for its
// windows, where that changes how a form is shown. Inside the platform layer
// only.

namespace platform {

class TWindowSystem {
 public:
  // Whether a window may ask to be raised and activated. Wayland refuses it:
  // there the compositor alone decides which window is active.
  static bool ActivatesOnRequest();
  // Whether a window manager sizes and places the windows. A bare X server
  // has none, so nothing maximises a window there unless it sizes itself.
  static bool ManagesWindows();
};

}  // namespace platform
