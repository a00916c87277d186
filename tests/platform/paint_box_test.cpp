// TPaintBox: its surface, the way drawings reach the screen (at most once per
// frame, only the changed part, nothing while idle) and its mouse reports.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <vector>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/PaintBox.h"
#include "platform/Panel.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr TColor kParentColor = clTeal;

// Everything the window system paints of a widget: the region of each paint event.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

// Counts the timer events of the whole application.
class TimerWatcher : public QObject {
 public:
  TimerWatcher() { QCoreApplication::instance()->installEventFilter(this); }
  ~TimerWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
  int timerEvents = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) ++timerEvents;
    return false;
  }
};

// One shown window for the whole suite (its show-time timers have long run
// out by the time the idle test looks); each test gets a fresh paint box on a
// teal panel.
class PaintBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    form = new TForm(Application);
    form->SetClientSize(300, 200);
    panel = new TPanel(form, form);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(kParentColor);
    panel->SetAlign(TAlign::alClient);
    form->Show();
    sinceShown.start();
  }
  static void TearDownTestSuite() {
    delete form;
    form = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(driver::PumpUntil([] { return form->Active(); }));
    paintBox = new TPaintBox(form, panel);
    paintBox->SetBounds(10, 10, 160, 120);
    ASSERT_TRUE(driver::PumpUntil([&] { return paintBox->PresentCount() > 0; }));
    // A frame has gone by since the last present, and nothing waits for the
    // next: a loaded machine can deliver the showing's last change late.
    ASSERT_TRUE(driver::PumpUntil([&] {
      const long presents = paintBox->PresentCount();
      if (paintBox->Surface().HasDirty()) return false;
      driver::PumpFor(40ms);
      return paintBox->PresentCount() == presents && !paintBox->Surface().HasDirty();
    }));
  }
  void TearDown() override { delete paintBox; }

  // What the screen shows at a point of the paint box.
  TColor OnScreen(int x, int y) const {
    const QPoint at = paintBox->Widget()->mapTo(form->Widget(), QPoint(x, y));
    const QImage image =
        form->Widget()->screen()->grabWindow(form->Widget()->winId(), at.x(), at.y(), 1, 1).toImage();
    const QColor color = image.pixelColor(0, 0);
    return RGB(color.red(), color.green(), color.blue());
  }

  static inline TForm* form = nullptr;
  static inline TPanel* panel = nullptr;
  static inline QElapsedTimer sinceShown;
  TPaintBox* paintBox = nullptr;
};

}  // namespace

TEST_F(PaintBoxTest, TheSurfaceFollowsTheControlsSize) {
  struct Case {
    const char* Name;
    int Width, Height;
    int SurfaceWidth, SurfaceHeight;
  };
  const Case cases[] = {
      {"AsCreated", 160, 120, 160, 120},
      {"Wider", 250, 120, 250, 120},
      {"Smaller", 40, 30, 40, 30},
      {"Empty", 0, 0, 1, 1},  // still a valid surface to draw on
      {"BackAgain", 160, 120, 160, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    paintBox->SetBounds(10, 10, c.Width, c.Height);
    EXPECT_EQ(paintBox->Surface().Width(), c.SurfaceWidth);
    EXPECT_EQ(paintBox->Surface().Height(), c.SurfaceHeight);
    EXPECT_EQ(paintBox->Canvas()->Pixel(c.SurfaceWidth - 1, c.SurfaceHeight - 1), kParentColor);
  }
}

TEST_F(PaintBoxTest, DrawingReachesTheScreen) {
  EXPECT_EQ(OnScreen(50, 40), kParentColor);
  paintBox->Canvas()->Pen.Color = clYellow;
  paintBox->Canvas()->MoveTo(50, 40);
  paintBox->Canvas()->LineTo(60, 40);
  EXPECT_EQ(paintBox->Canvas()->Pixel(50, 40), clYellow);
  EXPECT_TRUE(driver::PumpUntil([&] { return OnScreen(50, 40) == clYellow; }));
  EXPECT_EQ(OnScreen(59, 40), clYellow);
  EXPECT_EQ(OnScreen(60, 40), kParentColor);  // the end pixel is left out
}

TEST_F(PaintBoxTest, RepaintFillsWithTheParentsColour) {
  paintBox->Canvas()->Brush.Color = clRed;
  paintBox->Canvas()->FillRect(Rect(0, 0, 160, 120));
  ASSERT_TRUE(driver::PumpUntil([&] { return OnScreen(80, 60) == clRed; }));
  paintBox->Repaint();
  for (int y = 0; y < 120; y += 7)
    for (int x = 0; x < 160; x += 7) ASSERT_EQ(paintBox->Canvas()->Pixel(x, y), kParentColor) << x << "," << y;
  EXPECT_EQ(paintBox->Canvas()->Pixel(159, 119), kParentColor);
  EXPECT_TRUE(driver::PumpUntil([&] { return OnScreen(80, 60) == kParentColor; }));
  EXPECT_EQ(OnScreen(0, 0), kParentColor);
  EXPECT_EQ(OnScreen(159, 119), kParentColor);
}

// The program draws a point and pumps, as fast as it can; the screen is
// updated once per frame of about 16 ms, not once per point.
TEST_F(PaintBoxTest, DrawingWhilePumpingPresentsAtMostOncePerFrame) {
  const long before = paintBox->PresentCount();
  QElapsedTimer clock;
  clock.start();
  int points = 0;
  TCanvas* canvas = paintBox->Canvas();
  while (clock.elapsed() < 300) {
    canvas->Pen.Color = (points % 2) ? clWhite : clBlack;
    canvas->MoveTo(points % 150, (points / 150) % 110);
    canvas->LineTo(points % 150 + 5, (points / 150) % 110 + 3);
    ++points;
    Application->ProcessMessages();
  }
  const long presents = paintBox->PresentCount() - before;
  const double frames = double(clock.elapsed()) / 16.0;
  EXPECT_GT(points, presents * 3);  // several points per present
  EXPECT_GE(presents, 3);
  EXPECT_LE(double(presents), frames + 2.0);
}

TEST_F(PaintBoxTest, OnlyTheChangedPartIsPresented) {
  PaintWatcher watcher(paintBox->Widget());
  TCanvas* canvas = paintBox->Canvas();
  canvas->Pen.Color = clRed;
  canvas->MoveTo(5, 5);
  canvas->LineTo(15, 5);  // pixels 5..14 of row 5
  canvas->MoveTo(40, 40);
  canvas->LineTo(40, 50);  // pixels 40..49 of column 40
  const QRegion drawn = QRegion(5, 5, 10, 1) + QRegion(40, 40, 1, 10);
  ASSERT_TRUE(driver::PumpUntil(
      [&] { return watcher.painted.contains(QRect(40, 49, 1, 1)) && !paintBox->Surface().HasDirty(); }));
  driver::PumpFor(40ms);
  // Everything drawn was painted, within the bounding box of what was drawn.
  EXPECT_EQ(watcher.painted.intersected(drawn), drawn);
  EXPECT_TRUE(QRect(5, 5, 36, 45).contains(watcher.painted.boundingRect()));
  EXPECT_EQ(OnScreen(14, 5), clRed);
  EXPECT_EQ(OnScreen(40, 49), clRed);
}

TEST_F(PaintBoxTest, ChangesWithinAFrameWaitForItsEndTogether) {
  TCanvas* canvas = paintBox->Canvas();
  canvas->Pen.Color = clRed;
  QElapsedTimer sincePresent;
  sincePresent.start();
  canvas->MoveTo(5, 5);
  canvas->LineTo(15, 5);  // a frame has gone by since the last: presented at once
  EXPECT_FALSE(paintBox->Surface().HasDirty());
  canvas->MoveTo(40, 40);
  canvas->LineTo(40, 50);  // pixels 40..49 of column 40
  canvas->MoveTo(70, 30);
  canvas->LineTo(60, 30);  // pixels 61..70 of row 30
  const TRect dirty = paintBox->Surface().Dirty();
  // Drawing three lines takes microseconds; only a stalled machine gets past the frame.
  if (sincePresent.elapsed() < 16) {
    EXPECT_EQ(dirty, Rect(40, 30, 71, 50));
  }
  EXPECT_TRUE(driver::PumpUntil([&] { return OnScreen(61, 30) == clRed; }));
  EXPECT_FALSE(paintBox->Surface().HasDirty());
  EXPECT_EQ(OnScreen(40, 40), clRed);
}

TEST_F(PaintBoxTest, IdleCostsNothing) {
  // The window's own timers of showing it have run out.
  driver::PumpUntil([] { return sinceShown.elapsed() > 1200; });
  driver::PumpFor(50ms);
  PaintWatcher watcher(paintBox->Widget());
  TimerWatcher timers;
  const long before = paintBox->PresentCount();
  driver::PumpFor(200ms);
  EXPECT_EQ(paintBox->PresentCount(), before);
  EXPECT_EQ(watcher.paints, 0);
  EXPECT_EQ(timers.timerEvents, 0);
}

namespace {

struct MouseCase {
  const char* Name;
  Qt::MouseButton Button;
  Qt::MouseButtons Held;  // after the press, the pressed one included
  Qt::KeyboardModifiers Modifiers;
  TMouseButton ExpectedButton;
  TShiftState ExpectedShift;
};

const MouseCase kMouseCases[] = {
    {"LeftAlone", Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, TMouseButton::mbLeft, ssLeft},
    {"RightAlone", Qt::RightButton, Qt::RightButton, Qt::NoModifier, TMouseButton::mbRight, ssRight},
    {"RightWithCtrl", Qt::RightButton, Qt::RightButton, Qt::ControlModifier, TMouseButton::mbRight,
     TShiftState(ssRight | ssCtrl)},
    {"RightWithLeftHeld", Qt::RightButton, Qt::RightButton | Qt::LeftButton, Qt::NoModifier, TMouseButton::mbRight,
     TShiftState(ssRight | ssLeft)},
    {"Middle", Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier, TMouseButton::mbMiddle, ssMiddle},
    {"LeftWithShift", Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, TMouseButton::mbLeft,
     TShiftState(ssLeft | ssShift)},
    {"LeftWithAlt", Qt::LeftButton, Qt::LeftButton, Qt::AltModifier, TMouseButton::mbLeft,
     TShiftState(ssLeft | ssAlt)},
    {"MiddleWithShiftAndCtrl", Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier,
     TMouseButton::mbMiddle, TShiftState(ssMiddle | ssShift | ssCtrl)},
};

struct MouseDown {
  TMouseButton Button;
  TShiftState Shift;
  int X, Y;
  friend bool operator==(const MouseDown&, const MouseDown&) = default;
};

void PrintTo(const MouseDown& down, std::ostream* out) {
  *out << "{button " << int(down.Button) << ", shift " << int(down.Shift) << ", at " << down.X << "," << down.Y << "}";
}

void PostRelease(TControl* control, Qt::MouseButton button, int x, int y) {
  QWidget* widget = control->Widget();
  const QPointF local(x, y);
  QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local),
                                                      button, Qt::NoButton, Qt::NoModifier));
}

}  // namespace

TEST_F(PaintBoxTest, MouseDownReportsTheButtonAndTheExactShiftState) {
  std::vector<MouseDown> downs;
  paintBox->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    EXPECT_EQ(sender, paintBox);
    downs.push_back(MouseDown{button, shift, x, y});
  };
  for (const MouseCase& c : kMouseCases) {
    SCOPED_TRACE(c.Name);
    downs.clear();
    driver::PostPress(paintBox, c.Button, c.Held, c.Modifiers, 17, 23);
    PostRelease(paintBox, c.Button, 17, 23);
    driver::Pump(2);
    const std::vector<MouseDown> expected = {{c.ExpectedButton, c.ExpectedShift, 17, 23}};
    EXPECT_EQ(downs, expected);
  }
}

TEST_F(PaintBoxTest, TheSecondPressOfADoubleClickIsMarked) {
  struct Case {
    const char* Name;
    Qt::MouseButton Button;
    TMouseButton ExpectedButton;
    TShiftState ButtonShift;
  };
  const Case cases[] = {
      {"Left", Qt::LeftButton, TMouseButton::mbLeft, ssLeft},
      {"Right", Qt::RightButton, TMouseButton::mbRight, ssRight},
  };
  std::vector<MouseDown> downs;
  paintBox->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    downs.push_back(MouseDown{button, shift, x, y});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    downs.clear();
    driver::PostDoubleClick(paintBox, c.Button, 60, 70);
    driver::Pump(2);
    const std::vector<MouseDown> expected = {
        {c.ExpectedButton, c.ButtonShift, 60, 70},
        {c.ExpectedButton, TShiftState(c.ButtonShift | ssDouble), 60, 70},
    };
    EXPECT_EQ(downs, expected);
  }
}
