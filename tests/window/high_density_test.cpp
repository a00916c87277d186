// The program on screens of more pixels per unit, in a real window: X (Xvfb
// of 3200 x 2000 with openbox) at the scales Qt takes from QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS and the server's Xft.dpi, and Wayland (headless
// weston with an output at a scale of 2). The figure's lines are one screen
// pixel wide, not blocks of 2 x 2; the border's eight outlines are one pixel
// each with one black pixel between; Ctrl+S writes the drawing area at the
// size the screen shows it, pixel for pixel.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <string>

#include "ProgramWindow.h"
#include "RowNames.h"
#include "WestonSession.h"
#include "XSession.h"

namespace window_testing {
namespace {

using testing_support::PrintTo;

constexpr QSize kScreen{3200, 2000};

// The drawing area as the screen shows it, found from its border: the
// outermost outline (red 80) on the left and at the top, the panels' colour
// right of it and below it.
QRect DrawingAreaOn(const QImage& shot) {
  const int y = shot.height() / 2;
  int left = -1;
  for (int x = 0; x < shot.width() && left < 0; ++x)
    if (ColourAt(shot, {x, y}) == Red(80)) left = x;
  if (left < 0) return {};
  int top = -1;
  const int x = left + 100;
  for (int row = 0; row < shot.height() && top < 0; ++row)
    if (ColourAt(shot, {x, row}) == Red(80)) top = row;
  if (top < 0) return {};
  int right = left;
  while (right + 1 < shot.width() && ColourAt(shot, {right + 1, y}) != kStartPanelColour) ++right;
  int bottom = top;
  while (bottom + 1 < shot.height() && ColourAt(shot, {x, bottom + 1}) != kStartPanelColour) ++bottom;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The eight outlines from the left and from the top: red 80 + 16 i at
// 2 i screen pixels in, black at 2 i + 1. An enlarged picture has them two
// or three pixels wide.
::testing::AssertionResult OutlinesOnePixelEach(const QImage& shot, const QRect& area) {
  const QPoint alongLeft{area.left(), area.center().y()};
  const QPoint alongTop{area.left() + 100, area.top()};
  for (int k = 0; k < 16; ++k) {
    const TRgb expected = k % 2 == 0 ? Red(80 + 8 * k) : kBlack;
    const TRgb left = ColourAt(shot, alongLeft + QPoint(k, 0));
    const TRgb top = ColourAt(shot, alongTop + QPoint(0, k));
    if (left != expected || top != expected)
      return ::testing::AssertionFailure() << "screen pixel " << k << " in from the border: red " << left.Red
                                           << " on the left and " << top.Red << " at the top, not " << expected.Red;
  }
  return ::testing::AssertionSuccess();
}

// The figure's lime pixels inside the border, and how many of them lie in an
// aligned 2 x 2 block that is lime all through: all of them where the
// picture is enlarged twice, a few where lines cross.
struct TLineWidth {
  int Lit = 0;
  int InBlocks = 0;
};

TLineWidth LineWidthOf(const QImage& shot, const QRect& area) {
  TLineWidth width;
  const QRect inside = area.adjusted(32, 32, -32, -32);
  const auto lime = [&](int x, int y) { return ColourAt(shot, {x, y}) == kLime; };
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (!lime(x, y)) continue;
      ++width.Lit;
      const int bx = x - (x - inside.left()) % 2;
      const int by = y - (y - inside.top()) % 2;
      if (lime(bx, by) && lime(bx + 1, by) && lime(bx, by + 1) && lime(bx + 1, by + 1)) ++width.InBlocks;
    }
  return width;
}

// Polls until the demonstration's figure shows, then waits until it stops
// of itself (the demonstration is one run, ended by the settle period).
QImage FigureOnScreen(TScreenshots& screenshots, const QString& label) {
  QImage shot;
  for (int waited = 0; waited < 10000; waited += 200) {
    shot = screenshots.Peek();
    const QRect area = DrawingAreaOn(shot);
    if (area.isValid() && CountColour(shot, area.adjusted(32, 32, -32, -32), kLime) > 400) break;
    Sleep(200);
  }
  screenshots.KeepLatest(label);
  return shot;
}

void ExpectCrispFigure(const QImage& shot, const QString& where) {
  const QRect area = DrawingAreaOn(shot);
  ASSERT_TRUE(area.isValid()) << "no drawing area border on " << where.toStdString();
  std::cout << "drawing area on the screen: " << area.width() << " x " << area.height() << " pixels at (" << area.left()
            << ", " << area.top() << ")" << std::endl;
  EXPECT_TRUE(OutlinesOnePixelEach(shot, area)) << where.toStdString();
  const TLineWidth width = LineWidthOf(shot, area);
  std::cout << "figure: " << width.Lit << " lime pixels, " << width.InBlocks << " of them in 2 x 2 blocks" << std::endl;
  EXPECT_GT(width.Lit, 400) << "no figure on " << where.toStdString();
  EXPECT_LT(width.InBlocks * 10, width.Lit) << "lines of 2 x 2 blocks on " << where.toStdString();
}

struct TScaleRow {
  const char* Name;
  const char* Variable;  // set in the program's environment, or nullptr
  const char* Value;
  const char* XftDpi;  // put in the server's resources, or nullptr
};

const TScaleRow kScaleRows[] = {
    {"ScaleFactor2", "QT_SCALE_FACTOR", "2", nullptr},
    {"ScaleFactor1_5", "QT_SCALE_FACTOR", "1.5", nullptr},
    {"ScreenScaleFactors2", "QT_SCREEN_SCALE_FACTORS", "2", nullptr},
    {"XftDpi144", nullptr, nullptr, "144"},
};

class HighDensityOnX : public ::testing::TestWithParam<TScaleRow> {};

TEST_P(HighDensityOnX, LinesAndOutlinesAreOneScreenPixelAndCtrlSKeepsThem) {
  const TScaleRow& row = GetParam();
  TXSession x({true, true, kScreen});
  ASSERT_TRUE(x.Start());
  QProcessEnvironment environment = x.Environment();
  if (row.Variable) environment.insert(row.Variable, row.Value);
  if (row.XftDpi) {
    const QStringList resources{"-root",
                                "-f",
                                "RESOURCE_MANAGER",
                                "8s",
                                "-set",
                                "RESOURCE_MANAGER",
                                QStringLiteral("Xft.dpi:\t%1\n").arg(row.XftDpi)};
    ASSERT_EQ(RunCommandIn(environment, "xprop", resources).ExitCode, 0);
  }
  TScreenshots screenshots([&](const QString& path) { return x.Screenshot(path); });
  TProgramWindow program(environment);
  ASSERT_TRUE(program.Start());
  const QImage shot = FigureOnScreen(screenshots, "figure");
  ExpectCrispFigure(shot, screenshots.LastPath());

  program.PressKey("Escape");
  Sleep(600);
  const QImage screen = screenshots.Take("before-save");
  const QRect area = DrawingAreaOn(screen);
  ASSERT_TRUE(area.isValid());
  QTemporaryDir folder;
  const QString path = folder.filePath("figure.png");
  program.PressKey("ctrl+s");
  const auto dialogOpen = [&] {
    return RunCommandIn(environment, "xdotool", {"search", "--onlyvisible", "--name", "^Save picture$"}).ExitCode == 0;
  };
  for (int waited = 0; waited < 5000 && !dialogOpen(); waited += 100) Sleep(100);
  ASSERT_TRUE(dialogOpen()) << "no save dialog";
  Sleep(300);
  program.Xdotool({"key", "ctrl+a"});
  program.Xdotool({"type", "--delay", "5", path});
  program.Xdotool({"key", "Return"});
  for (int waited = 0; waited < 5000 && !QFileInfo::exists(path); waited += 100) Sleep(100);
  ASSERT_TRUE(QFileInfo::exists(path)) << "no file written";
  Sleep(200);

  // The picture has the screen's pixels of the area; at a fractional scale
  // its last column and row may reach a part pixel beyond.
  const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
  std::cout << "saved picture: " << saved.width() << " x " << saved.height() << std::endl;
  EXPECT_GE(saved.width(), area.width());
  EXPECT_LE(saved.width(), area.width() + 1);
  EXPECT_GE(saved.height(), area.height());
  EXPECT_LE(saved.height(), area.height() + 1);
  int differing = 0;
  for (int y = 0; y < std::min(saved.height(), area.height()); ++y)
    for (int x = 0; x < std::min(saved.width(), area.width()); ++x)
      differing += ColourAt(saved, {x, y}) != ColourAt(screen, area.topLeft() + QPoint(x, y));
  EXPECT_EQ(differing, 0) << "pixels differing from the screenshot " << screenshots.LastPath().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, HighDensityOnX, ::testing::ValuesIn(kScaleRows), testing_support::RowName());

// Weston's output at a scale of 2: the program's window, maximised on it,
// gets two screen pixels per unit from the compositor itself.
TEST(HighDensityOnWayland, LinesAndOutlinesAreOneScreenPixelAtAnOutputScaleOf2) {
  TWestonSession weston;
  ASSERT_TRUE(weston.StartHeadless(kScreen / 2, 2));
  TScreenshots screenshots([&](const QString& path) { return weston.Screenshot(path); });
  QProcess program;
  program.setProcessEnvironment(weston.Environment());
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(AG_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(5000));
  const QImage shot = FigureOnScreen(screenshots, "figure");
  EXPECT_EQ(shot.size(), kScreen) << "the compositor's output in screen pixels";
  ExpectCrispFigure(shot, screenshots.LastPath());
  EndProcess(program);
}

}  // namespace
}  // namespace window_testing
