#include "PaintBox.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "Form.h"
#include "HandlerCall.h"
#include "QtSupport.h"
#include "SurfaceImage.h"

namespace platform {

namespace {

constexpr auto kFrame = std::chrono::milliseconds(16);

// Screen pixels that a length of the layout covers at `ratio`: a part pixel
// counts whole, so the surface reaches every pixel the control may show.
int ScreenPixels(int length, double ratio) {
  const double exact = length * ratio;
  const double nearest = std::round(exact);
  return int(std::abs(exact - nearest) < 1e-6 ? nearest : std::ceil(exact));
}

// The part of the control, in layout units, that shows a part of the surface;
// at a ratio of 1 the part itself.
QRect LayoutRect(const TRect& pixels, double ratio) {
  const int left = int(std::floor(pixels.Left / ratio));
  const int top = int(std::floor(pixels.Top / ratio));
  const int right = int(std::ceil(pixels.Right / ratio));
  const int bottom = int(std::ceil(pixels.Bottom / ratio));
  return QRect(left, top, right - left, bottom - top);
}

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
  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ScreenChangeInternal) FPaintBox->ScaleMayHaveChanged();
    return handled;
  }
  // A new scale always repaints the window, also where no screen change
  // was told of (a compositor's new scale for the same output).
  void paintEvent(QPaintEvent* event) override {
    if (devicePixelRatio() != FPaintBox->PixelRatio()) FPaintBox->ScaleMayHaveChanged();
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
    const double ratio = FPaintBox->PixelRatio();
    const int x = int(std::floor(event->position().x() * ratio));
    const int y = int(std::floor(event->position().y() * ratio));
    detail::FireFromQt(FPaintBox->OnMouseDown, FPaintBox, button, shift, x, y);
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

double TPaintBox::ScreenRatio() const { return Widget()->devicePixelRatio(); }

// The drawing area keeps no picture beyond its surface: a new size starts
// from the parent's colour, as a repaint of the whole area would. The surface
// takes the size before the control does, so where its pixels cannot be made
// the paint box keeps its previous size and picture together.
void TPaintBox::PrepareSize(int width, int height) {
  const double ratio = ScreenRatio();
  FRatioAsked = ratio;
  const int pixelWidth = ScreenPixels(width, ratio);
  const int pixelHeight = ScreenPixels(height, ratio);
  detail::DrawingAreaAsked(pixelWidth, pixelHeight);
  FSurface.Reallocate(pixelWidth, pixelHeight, BackgroundColor());
  FRatio = ratio;
}

// Looked at after the event that told of it, once, however many tell.
void TPaintBox::ScaleMayHaveChanged() {
  if (FScaleCheckScheduled || ScreenRatio() == FRatioAsked) return;
  FScaleCheckScheduled = true;
  QTimer::singleShot(0, Widget(), [this] { FollowScale(); });
}

// The surface is made anew at the screen's scale, then the form lays out at
// its unchanged size as after a resize, so the program rebuilds what it
// keeps of the drawing area's size. Where the surface cannot be made at the
// new scale, the paint box keeps the surface it had, and tries again only at
// another scale or size.
void TPaintBox::FollowScale() {
  FScaleCheckScheduled = false;
  if (ScreenRatio() == FRatioAsked) return;
  detail::CallFromQt([this] {
    PrepareSize(Width(), Height());
    TControl* top = this;
    while (top->Parent()) top = top->Parent();
    if (auto* form = dynamic_cast<TForm*>(top)) form->ScaleChanged();
  });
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
  Widget()->update(LayoutRect(dirty, FRatio));
}

// At a scale of 1 each part is copied as it stands. At any other the whole
// surface is drawn at its own pixels per unit, clipped to the parts asked
// for: one surface pixel to one screen pixel, wherever the part's edges fall.
void TPaintBox::PaintRegion(QPainter& painter, const QRegion& region) {
  ++FPresentCount;
  QImage image = SurfaceImage(FSurface);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (FRatio == 1.0) {
    for (const QRect& rect : region) painter.drawImage(rect.topLeft(), image, rect);
    return;
  }
  image.setDevicePixelRatio(FRatio);
  painter.setClipRegion(region);
  painter.drawImage(QPointF(0, 0), image);
}

}  // namespace platform
