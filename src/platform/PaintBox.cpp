#include "PaintBox.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "HandlerCall.h"
#include "QtSupport.h"
#include "SurfaceImage.h"

namespace platform {

namespace {

constexpr auto kFrame = std::chrono::milliseconds(16);

TShiftState MouseShift(const QMouseEvent* event) {
  TShiftState shift = 0;
  const Qt::MouseButtons buttons = event->buttons() | event->button();
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  return TShiftState(shift | ShiftOf(event->modifiers()));
}

}  // namespace

namespace detail {

class PaintBoxWidget : public QWidget {
 public:
  explicit PaintBoxWidget(TPaintBox* paintBox) : FPaintBox(paintBox) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    FPresentTimer.setSingleShot(true);
    FPresentTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FPresentTimer, &QTimer::timeout, this, [this] { FPaintBox->PresentNow(); });
  }

  QTimer FPresentTimer;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    FPaintBox->PaintRegion(painter, event->region());
  }
  void mousePressEvent(QMouseEvent* event) override { Report(event, 0); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { Report(event, ssDouble); }

 private:
  void Report(QMouseEvent* event, TShiftState extra) {
    TMouseButton button = TMouseButton::mbLeft;
    if (event->button() == Qt::RightButton) button = TMouseButton::mbRight;
    else if (event->button() == Qt::MiddleButton) button = TMouseButton::mbMiddle;
    else if (event->button() != Qt::LeftButton) return;
    const TShiftState shift = MouseShift(event) | extra;
    const QPoint at = event->position().toPoint();
    detail::FireFromQt(FPaintBox->OnMouseDown, FPaintBox, button, shift, at.x(), at.y());
  }

  TPaintBox* FPaintBox;
};

}  // namespace detail

namespace {

detail::PaintBoxWidget* WidgetOf(const TPaintBox* paintBox) {
  return static_cast<detail::PaintBoxWidget*>(paintBox->Widget());
}

}  // namespace

TPaintBox::TPaintBox(TComponent* owner, TControl* parent)
    : TControl(owner, parent, new detail::PaintBoxWidget(this)), FSurface(1, 1, clBlack), FCanvas(&FSurface) {
  FSurface.SetName("drawing area");
  FSurface.SetObserver(this);
  FSurface.Fill(BackgroundColor());
}

TPaintBox::~TPaintBox() { FSurface.SetObserver(nullptr); }

TColor TPaintBox::BackgroundColor() const { return Parent() ? Parent()->Color() : clBlack; }

// The drawing area keeps no picture beyond its surface: a new size starts
// from the parent's colour, as a repaint of the whole area would. The surface
// takes the size before the control does, so where its pixels cannot be made
// the paint box keeps its previous size and picture together.
void TPaintBox::PrepareSize(int width, int height) {
  detail::DrawingAreaAsked(width, height);
  FSurface.Reallocate(width, height, BackgroundColor());
}

// Nothing to place inside; the window system repaints a widget whose size
// changed in full, so the new picture reaches the screen by itself.
void TPaintBox::BoundsChanged(bool) {}

// The fill reaches the screen like any other change, within the display
// frame, so that a run wiping the area often still presents once per frame.
void TPaintBox::Repaint() { FSurface.Fill(BackgroundColor()); }

// The first change after a present asks for the next one: at once when a
// frame has gone by since the last, otherwise when it has.
void TPaintBox::SurfaceChanged() {
  if (FPresentScheduled) return;
  FPresentScheduled = true;
  const auto elapsed = std::chrono::steady_clock::now() - FLastPresent;
  if (elapsed >= kFrame) {
    PresentNow();
    return;
  }
  // Rounded up: the timer must not end before the frame has gone by.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kFrame - elapsed);
  WidgetOf(this)->FPresentTimer.start(std::max<int>(1, int(wait.count())));
}

void TPaintBox::PresentNow() {
  WidgetOf(this)->FPresentTimer.stop();
  FPresentScheduled = false;
  FLastPresent = std::chrono::steady_clock::now();
  const TRect dirty = FSurface.TakeDirty();
  if (dirty.IsEmpty()) return;
  Widget()->update(QRect(dirty.Left, dirty.Top, dirty.Width(), dirty.Height()));
}

void TPaintBox::PaintRegion(QPainter& painter, const QRegion& region) {
  ++FPresentCount;
  const QImage image = SurfaceImage(FSurface);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& rect : region) painter.drawImage(rect.topLeft(), image, rect);
}

}  // namespace platform
