#pragma once
// TForm: a top-level window. Its events come in the framework's order:
// OnCreate inside the construction (the derived form calls Loaded() at the end
// of its constructor), then the window is shown; OnActivate once, when it first
// becomes the active window, or, where the window system does not activate it
// within a short wait once it is on the screen, when it has been shown;
// OnResize after every change of the client size, with the children already
// docked; OnKeyDown before the focused control sees the key (key preview);
// OnClose when it is asked to close.
//
// Start-up order, whatever the window system's timing: the size the window is
// shown at waits for the first activation, and timers hold their ticks until
// that activation and the layout at the shown size have been handled. A size
// that changes while OnActivate runs (inside a pump of its handler) is handled
// there and then.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Control.h"

namespace platform {

class TFormStartUp;
namespace detail {
class FormWidget;
}

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// The local files dropped on the window, as paths.
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Files)>;

class TForm : public TControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Outer size, the window frame included.
  int Width() const override;
  int Height() const override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  int ClientWidth() const override { return FClientWidth; }
  int ClientHeight() const override { return FClientHeight; }
  void SetClientSize(int width, int height);

  void SetCaption(const std::string& caption) override;
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState state);
  // Full screen on top of the window state: off again, the window returns to
  // the state it had (normal or maximised). The new size comes as OnResize.
  bool FullScreen() const;
  void SetFullScreen(bool fullScreen);
  bool KeyPreview = false;

  void Show();
  // The keyboard (Tab) order of the given controls, first to last.
  void SetTabOrder(std::initializer_list<TControl*> controls);
  void Close();
  bool Active() const;
  // While on, the mouse pointer hides once it has rested over the window for
  // kPointerRest, and shows again as soon as it moves.
  void SetPointerHidesAtRest(bool hides);
  bool PointerHidden() const;
  static constexpr int kPointerRest = 1500;  // ms

  TNotifyEvent OnCreate;
  TNotifyEvent OnActivate;
  TNotifyEvent OnResize;
  TKeyEvent OnKeyDown;
  TCloseEvent OnClose;
  // Set, the window takes files dragged onto it.
  TDropFilesEvent OnDropFiles;

 protected:
  // Ends the construction of a stored form: runs OnCreate, then shows the
  // window when it is visible.
  void Loaded();
  void ColorChanged() override;
  void ApplyGeometry() override;
  void BoundsChanged(bool) override {}

 private:
  // The window-system side: what the form's widget and its key preview report.
  friend class detail::FormWidget;
  // A drawing area that took the window's new scale asks for the layout.
  friend class TPaintBox;
  void ScaleChanged();
  void ClientSizeChanged(int width, int height, int frameWidth, int frameHeight);
  bool CloseRequested();  // false: the close is refused
  bool PreviewKey(std::uint16_t& key, TShiftState shift);  // true: the key was swallowed
  void FilesDropped(const std::vector<std::string>& files);

  void ResizeClient(int width, int height);
  void DeliverResize();
  bool HoldsSize(int width, int height) const;
  void ActivateFirstTime();
  void DeliverHeldSize();
  void ShowInWindowState();

  class KeyPreviewFilter;
  class PointerRest;
  std::unique_ptr<KeyPreviewFilter> FKeyFilter;
  std::unique_ptr<PointerRest> FPointerRest;
  std::unique_ptr<TFormStartUp> FStartUp;
  int FClientWidth = 0;
  int FClientHeight = 0;
  int FFrameWidth = 0;   // outer minus client, as the window system last reported it
  int FFrameHeight = 0;
  TWindowState FWindowState = TWindowState::wsNormal;
  bool FActivated = false;
  bool FActivating = false;  // OnActivate is running, the first time
  bool FShown = false;
  bool FFullScreen = false;  // as last asked for
  // From showing until the first activation has been handled, size reports of
  // the window system wait: the window is activated first, then laid out at
  // its shown size, so that first layout already sees what activation set.
  bool FHoldResizes = false;
  bool FResizeHeld = false;
  int FHeldWidth = 0;
  int FHeldHeight = 0;
};

}  // namespace platform
