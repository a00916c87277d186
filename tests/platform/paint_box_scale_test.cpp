// TPaintBox on a screen whose pixels are smaller than the layout's units
// (QT_SCALE_FACTOR 1, 1.5, 2 ...): its surface is the control in the screen's
// own pixels, and each surface pixel reaches exactly one screen pixel, so
// that a line one pixel wide stays one screen pixel wide. The ratio is the
// test's environment's; the test says which it found.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <string>

#include "ScreenScale.h"
#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/PaintBox.h"
#include "platform/Panel.h"

using namespace platform;
using testing_support::AskedScale;
using testing_support::ScreenPixelsOf;

namespace {

constexpr TColor kParentColor = clTeal;

// One pixel: a line leaves out its end.
void Dot(TCanvas* canvas, int x, int y, TColor color) {
  canvas->Pen.Color = color;
  canvas->MoveTo(x, y);
  canvas->LineTo(x + 1, y);
}

// The parts of a widget the window system painted.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TColor ColorOf(const QImage& image, int x, int y) {
  const QColor color = image.pixelColor(x, y);
  return RGB(color.red(), color.green(), color.blue());
}

// One shown window for the suite, a fresh paint box at an odd place on a
// teal panel for each test: at 1.5 its left edge falls inside a screen pixel.
class PaintBoxScaleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    form = new TForm(Application);
    form->SetClientSize(320, 240);
    panel = new TPanel(form, form);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(kParentColor);
    panel->SetAlign(TAlign::alClient);
    form->Show();
  }
  static void TearDownTestSuite() {
    delete form;
    form = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(driver::PumpUntil([] { return form->Active(); }));
    ratio = form->Widget()->devicePixelRatio();
    ASSERT_DOUBLE_EQ(ratio, AskedScale()) << "the window's pixels per unit are not the scale asked for";
    std::cout << "screen pixels per unit: " << ratio << std::endl;
    paintBox = new TPaintBox(form, panel);
    paintBox->SetBounds(11, 7, 161, 121);
    ASSERT_TRUE(driver::PumpUntil([&] { return paintBox->PresentCount() > 0 && !paintBox->Surface().HasDirty(); }));
  }
  void TearDown() override { delete paintBox; }

  // The window painted as into its backing store, every control at its
  // place, in screen pixels. (The offscreen screen's own grab gives only
  // the window's size in units.)
  QImage OnScreen() const { return form->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Where the paint box's first surface pixel lies in that picture: its
  // place in units, in screen pixels, rounded as the painter rounds it.
  QPoint SurfaceOrigin() const {
    const QPoint at = paintBox->Widget()->mapTo(form->Widget(), QPoint(0, 0));
    return QPoint(int(std::lround(at.x() * ratio)), int(std::lround(at.y() * ratio)));
  }

  // The surface's pixels that lie wholly inside the control on the screen:
  // at a fractional scale the last column and row may lie partly outside.
  TRect Visible() const {
    const QPoint at = paintBox->Widget()->mapTo(form->Widget(), QPoint(0, 0));
    const QPoint origin = SurfaceOrigin();
    return TRect{0, 0, int(std::floor((at.x() + paintBox->Width()) * ratio + 1e-6)) - origin.x(),
                 int(std::floor((at.y() + paintBox->Height()) * ratio + 1e-6)) - origin.y()};
  }

  // Pumps until every surface pixel in `box` shows on the screen as it is.
  ::testing::AssertionResult ScreenShowsSurface(TRect box) {
    const TRect visible = Visible();
    box.Right = std::min(box.Right, visible.Right);
    box.Bottom = std::min(box.Bottom, visible.Bottom);
    if (box.Right - box.Left < 1 || box.Bottom - box.Top < 1)
      return ::testing::AssertionFailure() << "no surface pixel of the box lies wholly on the screen";
    QImage screen;
    int differing = 0;
    QPoint first;
    const bool shown = driver::PumpUntil([&] {
      screen = OnScreen();
      const QPoint origin = SurfaceOrigin();
      differing = 0;
      for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x)
          if (ColorOf(screen, origin.x() + x, origin.y() + y) != paintBox->Canvas()->Pixel(x, y) && differing++ == 0)
            first = QPoint(x, y);
      return differing == 0;
    });
    if (shown) return ::testing::AssertionSuccess();
    const QPoint at = SurfaceOrigin() + first;
    return ::testing::AssertionFailure() << differing << " of the surface's pixels in the box differ on the screen"
                                         << ", the first at (" << first.x() << ", " << first.y() << "): " << std::hex
                                         << paintBox->Canvas()->Pixel(first.x(), first.y()) << " shown as "
                                         << ColorOf(screen, at.x(), at.y()) << std::dec << "; the window's picture is "
                                         << screen.width() << " x " << screen.height();
  }

  static inline TForm* form = nullptr;
  static inline TPanel* panel = nullptr;
  TPaintBox* paintBox = nullptr;
  double ratio = 1.0;
};

}  // namespace

TEST_F(PaintBoxScaleTest, TheSurfaceIsTheControlInScreenPixels) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"Odd", 161, 121},
      {"Even", 200, 150},
      {"OneUnit", 1, 1},
      {"Wide", 301, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paintBox->SetBounds(11, 7, c.width, c.height);
    EXPECT_EQ(paintBox->Width(), c.width) << "the layout keeps its units";
    EXPECT_EQ(paintBox->PixelWidth(), ScreenPixelsOf(c.width, ratio));
    EXPECT_EQ(paintBox->PixelHeight(), ScreenPixelsOf(c.height, ratio));
    EXPECT_EQ(paintBox->Surface().Width(), paintBox->PixelWidth());
    EXPECT_DOUBLE_EQ(paintBox->PixelRatio(), ratio);
    EXPECT_EQ(paintBox->Canvas()->Pixel(paintBox->PixelWidth() - 1, paintBox->PixelHeight() - 1), kParentColor);
  }
}

// Lines one pixel wide in every direction, single pixels at odd places and
// a checkerboard: on the screen pixel for pixel what the surface holds. An
// enlarged picture would show each of them as blocks, a blurred one as greys.
TEST_F(PaintBoxScaleTest, EverySurfacePixelIsOneScreenPixel) {
  TCanvas* canvas = paintBox->Canvas();
  const int right = paintBox->PixelWidth() - 1;
  const int bottom = paintBox->PixelHeight() - 1;
  canvas->Pen.Color = clYellow;
  canvas->MoveTo(0, 0);
  canvas->LineTo(right, bottom);
  canvas->MoveTo(right, 0);
  canvas->LineTo(0, bottom);
  canvas->Pen.Color = clLime;
  canvas->MoveTo(0, bottom / 2);
  canvas->LineTo(right, bottom / 2 + 7);
  for (int y = 3; y < 15; ++y)
    for (int x = 3; x < 15; ++x)
      if ((x + y) % 2 == 1) Dot(canvas, x, y, clWhite);
  Dot(canvas, right, bottom, clRed);
  Dot(canvas, right - 1, 1, clBlue);
  EXPECT_TRUE(ScreenShowsSurface(TRect{0, 0, right + 1, bottom + 1}));
}

// A change of a single pixel is presented where it lies, at any place: the
// part of the control, in units, that the window system is asked to paint
// covers the whole of the changed screen pixel.
TEST_F(PaintBoxScaleTest, ASinglePixelChangeIsPaintedOverItsScreenPixel) {
  PaintWatcher watcher(paintBox->Widget());
  const struct {
    int x, y;
  } spots[] = {{0, 0}, {1, 1}, {33, 47}, {34, 48}, {Visible().Right - 1, Visible().Bottom - 1}};
  for (const auto& spot : spots) {
    SCOPED_TRACE("at " + std::to_string(spot.x) + ", " + std::to_string(spot.y));
    ASSERT_TRUE(driver::PumpUntil([&] { return !paintBox->Surface().HasDirty(); }));
    driver::PumpFor(std::chrono::milliseconds(20));
    watcher.painted = QRegion();
    Dot(paintBox->Canvas(), spot.x, spot.y, clFuchsia);
    ASSERT_TRUE(driver::PumpUntil([&] { return !watcher.painted.isEmpty(); }));
    // The screen pixel's corners, in units, each inside a painted unit.
    const int left = int(std::floor(spot.x / ratio));
    const int top = int(std::floor(spot.y / ratio));
    const int right = int(std::ceil((spot.x + 1) / ratio)) - 1;
    const int bottom = int(std::ceil((spot.y + 1) / ratio)) - 1;
    EXPECT_TRUE(watcher.painted.contains(QRect(QPoint(left, top), QPoint(right, bottom))))
        << "painted: " << watcher.painted.boundingRect().x() << ", " << watcher.painted.boundingRect().y() << " "
        << watcher.painted.boundingRect().width() << " x " << watcher.painted.boundingRect().height();
    EXPECT_TRUE(ScreenShowsSurface(TRect{spot.x, spot.y, spot.x + 1, spot.y + 1}));
  }
}

// The mouse reports where it is in the surface's pixels, the ones a handler
// would draw at.
TEST_F(PaintBoxScaleTest, TheMouseIsReportedInSurfacePixels) {
  int reportedX = -1;
  int reportedY = -1;
  paintBox->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    reportedX = x;
    reportedY = y;
  };
  driver::PostClickAt(paintBox->Widget(), Qt::LeftButton, Qt::NoModifier, 40, 25);
  ASSERT_TRUE(driver::PumpUntil([&] { return reportedX >= 0; }));
  EXPECT_EQ(reportedX, int(std::floor(40 * ratio)));
  EXPECT_EQ(reportedY, int(std::floor(25 * ratio)));
}
