#pragma once
// TFormStartUp: a form's first showing, from Show() until the form has been
// activated and laid out at the size it was shown at. The window system may
// take its time: a window manager may be slow to map the window, may keep the
// focus elsewhere (focus-stealing prevention), and a Wayland compositor
// without an input seat never activates anything. So the first activation is
// the window system's if it comes within a short wait once the window is on
// the screen, and otherwise the showing itself counts as the activation.
// Meanwhile timers hold their ticks (TTickHold). A window manager that takes
// the screen just as the window is shown may leave the request to map it
// unanswered (TWindowSystem::AskAgainToMap), so until the window is on the
// screen the start-up asks again now and then. Inside the platform layer only.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWindow;

namespace platform {

class TFormStartUp : public QObject {
 public:
  // `activate` runs the form's first activation; the form ends the showing
  // with Finish() once that activation and its layout have been handled.
  explicit TFormStartUp(std::function<void()> activate);
  ~TFormStartUp() override;

  // From the window's showing on; the window handle exists by then.
  void Begin(QWindow* window);
  void Finish();

  // How long the window may take to come onto the screen, and then to be
  // activated by the window system, before the showing counts as activation.
  static constexpr int kExposureWait = 5000;   // ms
  static constexpr int kActivationWait = 250;  // ms
  // The first look at a window not yet on the screen, and the longest pause
  // between looks: each pause is twice the one before.
  static constexpr int kFirstMapCheck = 100;  // ms
  static constexpr int kLongestMapCheck = 1000;  // ms

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Exposed();
  void CheckMapped();

  std::function<void()> FActivate;
  QPointer<QWindow> FWindow;
  QTimer FExposureWait;
  QTimer FActivationWait;
  QTimer FMapCheck;
  bool FRunning = false;
  bool FExposed = false;
};

}  // namespace platform
