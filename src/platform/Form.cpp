#include "Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "Application.h"
#include "FormStartUp.h"
#include "HandlerCall.h"
#include "QtSupport.h"
#include "WindowSystem.h"

namespace platform {

namespace detail {

class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm* form) : FForm(form) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) FForm->ActivateFirstTime();
    return QWidget::event(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Report();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    Report();
  }
  void closeEvent(QCloseEvent* event) override {
    if (FForm->CloseRequested())
      event->accept();
    else
      event->ignore();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(FForm->Color()));
  }
  // Only local files are taken, and only where the form wants them.
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (FForm->OnDropFiles && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (FForm->OnDropFiles && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    const std::vector<std::string> files = LocalFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    FForm->FilesDropped(files);
  }

 private:
  static std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    return files;
  }

  void Report() {
    const QRect outer = frameGeometry();
    FForm->ClientSizeChanged(width(), height(), std::max(0, outer.width() - width()),
                             std::max(0, outer.height() - height()));
  }
  TForm* FForm;
};

}  // namespace detail

namespace {

constexpr std::uint16_t kNoKey = 0;

// The virtual key of a Qt key, or kNoKey for a key without one. Qt's own
// codes of special keys (0x01xxxxxx) and of Latin-1 symbols must not be cut
// down to a virtual key: their low bits would read as letters, digits or F5.
std::uint16_t VirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    default: break;
  }
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return std::uint16_t(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return std::uint16_t(VK_F1 + (qtKey - Qt::Key_F1));
  return kNoKey;
}

}  // namespace

// Sees every key press of the application before its receiver does, and hands
// those meant for this form's window to the form first. A key press travels
// from the focused widget up through its parents; only its first stop counts.
class TForm::KeyPreviewFilter : public QObject {
 public:
  explicit KeyPreviewFilter(TForm* form) : FForm(form) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !FForm->KeyPreview) return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != FForm->Widget()) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != FForm->Widget()) focus = nullptr;
    if (widget != (focus ? focus : FForm->Widget())) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    std::uint16_t key = VirtualKey(keyEvent->key());
    if (key == kNoKey) return false;  // the focused control alone gets it
    return FForm->PreviewKey(key, ShiftOf(keyEvent->modifiers()));
  }

 private:
  TForm* FForm;
};

// Hides the pointer once it has rested over the form's window, and shows it
// again at the next move of the mouse over it.
class TForm::PointerRest : public QObject {
 public:
  explicit PointerRest(TForm* form) : FForm(form) {
    FRest.setSingleShot(true);
    FRest.setInterval(kPointerRest);
    connect(&FRest, &QTimer::timeout, this, [this] { Hide(); });
    qApp->installEventFilter(this);
    FRest.start();
  }
  ~PointerRest() override { Show(); }

  bool Hidden() const { return FHidden; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::HoverMove) return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != FForm->Widget()) return false;
    Show();
    FRest.start();
    return false;
  }

 private:
  void Hide() {
    FHidden = true;
    FForm->Widget()->setCursor(Qt::BlankCursor);
  }
  void Show() {
    if (!FHidden) return;
    FHidden = false;
    FForm->Widget()->unsetCursor();
  }

  TForm* FForm;
  QTimer FRest;
  bool FHidden = false;
};

TForm::TForm(TComponent* owner) : TControl(owner, nullptr, new detail::FormWidget(this)) {
  FKeyFilter = std::make_unique<KeyPreviewFilter>(this);
  FStartUp = std::make_unique<TFormStartUp>([this] { ActivateFirstTime(); });
  SetColor(clBtnFace);
}

TForm::~TForm() {
  FPointerRest.reset();
  FStartUp.reset();
  FKeyFilter.reset();
  DestroyComponents();
}

int TForm::Width() const { return FClientWidth + FFrameWidth; }
int TForm::Height() const { return FClientHeight + FFrameHeight; }
void TForm::SetWidth(int width) { ResizeClient(width - FFrameWidth, FClientHeight); }
void TForm::SetHeight(int height) { ResizeClient(FClientWidth, height - FFrameHeight); }
void TForm::SetClientSize(int width, int height) { ResizeClient(width, height); }

// The new size counts at once: the layout runs now, nested in the caller, as
// the framework's forms do; the window system catches up later and reports
// the same size, which then changes nothing.
void TForm::ResizeClient(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == FClientWidth && height == FClientHeight) return;
  FClientWidth = width;
  FClientHeight = height;
  Widget()->resize(width, height);
  DeliverResize();
}

void TForm::ClientSizeChanged(int width, int height, int frameWidth, int frameHeight) {
  FFrameWidth = frameWidth;
  FFrameHeight = frameHeight;
  if (HoldsSize(width, height)) {
    FResizeHeld = true;
    FHeldWidth = width;
    FHeldHeight = height;
    return;
  }
  FResizeHeld = false;
  if (width == FClientWidth && height == FClientHeight) return;
  FClientWidth = width;
  FClientHeight = height;
  // The program is ending (its main form closed, perhaps during the
  // activation whose end this size waited for): a window that is gone is not
  // laid out again, which would build pictures of its size for nothing.
  if (Application && Application->Terminated()) return;
  detail::CallFromQt([this] { DeliverResize(); });
}

// Until the first activation the shown size waits for it. While OnActivate
// runs, only a repeat of the waiting size waits on; any other size is a new
// resize, laid out at once, inside whatever pump the handler runs.
bool TForm::HoldsSize(int width, int height) const {
  if (!FHoldResizes) return false;
  if (!FActivating) return true;
  return FResizeHeld && width == FHeldWidth && height == FHeldHeight;
}

// The window's screen pixels per unit changed: the form lays out again at its
// size and hears OnResize, as after a resize. Before the first layout the
// held size's layout, still to come, does it.
void TForm::ScaleChanged() {
  if (FHoldResizes && !FActivating) return;
  if (Application && Application->Terminated()) return;
  DeliverResize();
}

void TForm::DeliverResize() {
  FBounds = TRect{FBounds.Left, FBounds.Top, FBounds.Left + Width(), FBounds.Top + Height()};
  Realign();
  if (OnResize) OnResize(this);
}

void TForm::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  Widget()->setWindowTitle(ToQString(caption));
}

void TForm::SetWindowState(TWindowState state) {
  FWindowState = state;
  if (FShown) ShowInWindowState();
}

void TForm::ShowInWindowState() {
  switch (FWindowState) {
    case TWindowState::wsMaximized:
      // Where no window manager maximises it, the window still opens filling
      // the screen's work area. Where one does, the window keeps its own size
      // as its normal one, which restoring it gives back.
      if (QScreen* screen = Widget()->screen(); screen && !Widget()->isVisible() && !TWindowSystem::ManagesWindows())
        Widget()->setGeometry(screen->availableGeometry());
      Widget()->showMaximized();
      break;
    case TWindowState::wsMinimized: Widget()->showMinimized(); break;
    case TWindowState::wsNormal: Widget()->showNormal(); break;
  }
  if (FFullScreen) Widget()->setWindowState(Widget()->windowState() | Qt::WindowFullScreen);
}

bool TForm::FullScreen() const { return FShown ? Widget()->isFullScreen() : FFullScreen; }

// Before the first showing the wish is kept, and the window opens full screen
// on top of its window state.
void TForm::SetFullScreen(bool fullScreen) {
  FFullScreen = fullScreen;
  if (!FShown) return;
  const Qt::WindowStates state = Widget()->windowState();
  Widget()->setWindowState(fullScreen ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
}

void TForm::Show() {
  FShown = true;
  if (!FActivated) FHoldResizes = true;
  ShowInWindowState();
  if (!FActivated) FStartUp->Begin(Widget()->windowHandle());
  // A form framework makes its shown main window the active one, also where
  // no window manager would do it. Where windows may not ask for it
  // (Wayland), the compositor decides, and should it not activate the window
  // the start-up counts the showing as the activation.
  if (TWindowSystem::ActivatesOnRequest()) {
    Widget()->raise();
    Widget()->activateWindow();
  }
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
  QWidget* previous = nullptr;
  for (TControl* control : controls) {
    if (previous) QWidget::setTabOrder(previous, control->Widget());
    previous = control->Widget();
  }
}

void TForm::Close() { Widget()->close(); }

bool TForm::Active() const { return Widget()->isActiveWindow(); }

void TForm::SetPointerHidesAtRest(bool hides) {
  if (hides == bool(FPointerRest)) return;
  if (hides)
    FPointerRest = std::make_unique<PointerRest>(this);
  else
    FPointerRest.reset();
}

bool TForm::PointerHidden() const { return FPointerRest && FPointerRest->Hidden(); }

void TForm::FilesDropped(const std::vector<std::string>& files) {
  if (OnDropFiles) detail::FireFromQt(OnDropFiles, this, files);
}

void TForm::Loaded() {
  if (OnCreate) OnCreate(this);
  if (Visible()) Show();
}

void TForm::ColorChanged() { Widget()->update(); }

// The window system places the window; bounds set from code size it.
void TForm::ApplyGeometry() {
  ResizeClient(FBounds.Width() - FFrameWidth, FBounds.Height() - FFrameHeight);
}


// Once: from the window system's first activation or, failing that, from the
// start-up's wait. The shown size is laid out after OnActivate, and only then
// may timers tick.
void TForm::ActivateFirstTime() {
  if (FActivated) return;
  FActivated = true;
  if (Widget()->isVisible()) {
    FActivating = true;
    detail::FireFromQt(OnActivate, this);
    FActivating = false;
  }
  DeliverHeldSize();
  FStartUp->Finish();
}

void TForm::DeliverHeldSize() {
  FHoldResizes = false;
  if (!FResizeHeld) return;
  FResizeHeld = false;
  ClientSizeChanged(FHeldWidth, FHeldHeight, FFrameWidth, FFrameHeight);
}

bool TForm::CloseRequested() {
  TCloseAction action = TCloseAction::caHide;
  detail::FireFromQt(OnClose, this, action);
  if (action == TCloseAction::caNone) return false;
  if (Application && Application->MainForm() == this) Application->Terminate();
  return true;
}

bool TForm::PreviewKey(std::uint16_t& key, TShiftState shift) {
  if (!OnKeyDown) return false;
  detail::FireFromQt(OnKeyDown, this, key, shift);
  return key == 0;
}

}  // namespace platform
