// Presentation in a real window, on X (Xvfb with openbox) and on Wayland
// (headless weston): started with --present, the whole screen is the drawing
// area's picture, its border along the screen's edges, and the figure moves;
// on X, Shift+F11 goes in from the window and Esc brings the window back.

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <memory>

#include "ProgramWindow.h"
#include "WestonSession.h"
#include "XSession.h"

namespace window_testing {
namespace {

using namespace std::chrono_literals;

constexpr QSize kScreen{1280, 800};

// The outermost outline, red 80, along the whole top row and left column of
// the screen: the drawing area fills it. (The frame refresh covers the right
// and bottom outlines with the picture.)
::testing::AssertionResult DrawingAreaFillsTheScreen(const QImage& shot) {
  if (shot.size() != kScreen) return ::testing::AssertionFailure() << "a screenshot of " << shot.width() << " x " << shot.height();
  const int top = CountColour(shot, QRect(0, 0, shot.width(), 1), Red(80));
  const int left = CountColour(shot, QRect(0, 0, 1, shot.height()), Red(80));
  if (top != shot.width() || left != shot.height())
    return ::testing::AssertionFailure() << "red 80 on " << top << " of the top row's " << shot.width() << " pixels and "
                                         << left << " of the left column's " << shot.height();
  return ::testing::AssertionSuccess();
}

int Lit(const QImage& shot) {
  const QRect inside = Interior(QRect(QPoint(0, 0), kScreen));
  return CountColour(shot, inside, kLime) + CountColour(shot, inside, kBlue);
}

// Two screenshots half a second apart, 4 s after launch (start-up, the first
// figure and any settle period are over by then): the screen is the drawing
// area, and the figure on it moves.
void ExpectPresentingAMovingFigure(TScreenshots& screenshots) {
  const QImage first = screenshots.Take("presenting");
  Sleep(500ms);
  const QImage second = screenshots.Take("presenting-later");
  EXPECT_TRUE(DrawingAreaFillsTheScreen(first));
  EXPECT_GT(Lit(first), 200) << "no figure on the screen";
  EXPECT_FALSE(SameInside(first, second, Interior(QRect(QPoint(0, 0), kScreen)))) << "the figure does not move";
}

class Launched {
 public:
  Launched(const QProcessEnvironment& environment, const QStringList& arguments) {
    FProgram.setProcessEnvironment(environment);
    FProgram.setProcessChannelMode(QProcess::ForwardedChannels);
    FProgram.start(QStringLiteral(AG_PROGRAM), arguments);
  }
  ~Launched() { EndProcess(FProgram); }
  bool Started() { return FProgram.waitForStarted(5000); }
  bool Running() const { return FProgram.state() == QProcess::Running; }

 private:
  QProcess FProgram;
};

TEST(PresentationOnX, StartsFullScreenWithTheDrawingAreaAloneAndAMovingFigure) {
  TXSession x({true, true, kScreen});
  ASSERT_TRUE(x.Start());
  TScreenshots screenshots([&](const QString& path) { return x.Screenshot(path); });
  Launched program(x.Environment(), {"--present", "--cycle", "2"});
  ASSERT_TRUE(program.Started());
  Sleep(4s);
  ASSERT_TRUE(program.Running());
  ExpectPresentingAMovingFigure(screenshots);
}

TEST(PresentationOnX, ShiftF11GoesInAndEscBringsTheWindowBack) {
  TXSession x({true, true, kScreen});
  ASSERT_TRUE(x.Start());
  TScreenshots screenshots([&](const QString& path) { return x.Screenshot(path); });
  TProgramWindow window(x.Environment());
  ASSERT_TRUE(window.Start());
  Sleep(3s);
  const QRect area = window.DrawingArea();
  window.PressKey("shift+F11");
  Sleep(2s);
  ExpectPresentingAMovingFigure(screenshots);
  window.PressKey("Escape");
  Sleep(2s);
  const QImage back = screenshots.Take("back-in-the-window");
  EXPECT_EQ(window.DrawingArea(), area) << "the drawing area is not where it was";
  EXPECT_EQ(ColourAt(back, area.topLeft() - QPoint(5, -20)), kStartPanelColour) << "pnLeft is not back";
  EXPECT_EQ(ColourAt(back, area.topLeft()), Red(80)) << "the border is not back";
  Sleep(500ms);
  const QImage later = screenshots.Take("back-later");
  EXPECT_FALSE(SameInside(back, later, Interior(area))) << "the figure did not go on after the rebuild";
}

TEST(PresentationOnWayland, StartsFullScreenWithTheDrawingAreaAloneAndAMovingFigure) {
  TWestonSession weston;
  ASSERT_TRUE(weston.StartHeadless(kScreen));
  TScreenshots screenshots([&](const QString& path) { return weston.Screenshot(path); });
  Launched program(weston.Environment(), {"--present", "--random"});
  ASSERT_TRUE(program.Started());
  Sleep(4s);
  ASSERT_TRUE(program.Running());
  ExpectPresentingAMovingFigure(screenshots);
}

}  // namespace
}  // namespace window_testing
