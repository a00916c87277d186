// The program in a real window on an X server with a window manager: what a
// person sees and does. Every test starts the program afresh.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>

#include "ProgramWindow.h"
#include "RowNames.h"
#include "TraceModel.h"
#include "presets/PresetBanks.h"

namespace window_testing {
namespace {

using testing_support::PrintTo;

using namespace std::chrono_literals;

constexpr TRgb kYellow{255, 255, 0};
constexpr TRgb kSilver{192, 192, 192};
constexpr TRgb kScheme3Colour{0, 192, 255};  // 0xFFC000 as 0x00BBGGRR

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display: run under scripts/with-x-session.sh";
    ASSERT_TRUE(program.Start());
  }

  // Polls the screen until the demonstration figure shows lime in the drawing
  // area; the time it took goes to the output.
  ::testing::AssertionResult WaitForDemonstration() {
    while (program.MillisecondsSinceStart() < 8000) {
      const QImage shot = screenshots.Peek();
      const int lime = CountColour(shot, Interior(program.DrawingArea()), kLime);
      if (lime >= 20) {
        std::cout << "demonstration figure seen " << program.MillisecondsSinceStart() << " ms after start (" << lime
                  << " lime pixels)" << std::endl;
        return ::testing::AssertionSuccess();
      }
      Sleep(100ms);
    }
    return ::testing::AssertionFailure() << "no lime in the drawing area within 8 s; last screen "
                                         << screenshots.LastPath().toStdString();
  }

  // Polls the screen until `done` holds, for at most `timeout`.
  // The screenshot judged last is kept under `label` and returned.
  QImage WaitForScreen(const QString& label, const std::function<bool(const QImage&)>& done,
                       std::chrono::milliseconds timeout = 3s) {
    QImage shot = screenshots.Peek();
    for (auto waited = 0ms; waited < timeout && !done(shot); waited += 100ms) {
      Sleep(100ms);
      shot = screenshots.Peek();
    }
    screenshots.KeepLatest(label);
    return shot;
  }

  // Whether the figure moves: whether the drawing area differs between two
  // screenshots 300 ms apart. The action before the call takes effect in its
  // own time, so pairs are taken until one shows what `expected` says or
  // `timeout` has passed; the verdict of the last pair is returned
  // and its two screenshots kept.
  bool FigureMoves(const QString& label, bool expected, std::chrono::milliseconds timeout = 3s) {
    const qint64 start = program.MillisecondsSinceStart();
    bool moves = !expected;
    QImage before = screenshots.Peek();
    do {
      Sleep(300ms);
      const QImage after = screenshots.Peek();
      moves = !SameInside(before, after, program.DrawingArea());
      before = after;
    } while (moves != expected && program.MillisecondsSinceStart() - start < timeout.count());
    screenshots.KeepLatest(label);
    return moves;
  }

  // The drawing area rebuilt after a layout's settle period: all eight
  // outlines at the bottom-right corner, which the figure never reaches, and
  // no lime inside.
  bool ShowsRebuiltDrawingArea(const QImage& screen) {
    const QRect pb = program.DrawingArea();
    for (int i = 0; i <= 7; ++i)
      if (ColourAt(screen, pb.bottomRight() - QPoint(2 * i, 2 * i)) != Red(80 + 16 * i)) return false;
    return CountColour(screen, Interior(pb), kLime) == 0;
  }

  // The screen after a layout's settle period. The layout and the rebuild at
  // its end look the same (a wiped area inside the whole border), so the
  // screen tells only that the layout has run; the rest of the period, eleven
  // ticks of 50 ms, is waited for with a margin. A run started before the
  // rebuild would be stopped by the next tick and then get the border drawn
  // over it.
  QImage WaitForSettled(const QString& label) {
    const QImage laidOut = WaitForScreen(
        label, [&](const QImage& screen) { return ShowsRebuiltDrawingArea(screen); }, 5s);
    if (!ShowsRebuiltDrawingArea(laidOut)) return laidOut;
    constexpr auto kSettlePeriod = 11 * 50ms;
    Sleep(kSettlePeriod + 450ms);
    return screenshots.Take(label);
  }

  // The eight outlines all round, red 80 + 16 i at inset 2 i, black between,
  // and the panels right next to the drawing area on the right and below.
  void ExpectWholeBorder(const QImage& shot, const TRgb& panelColour) {
    const QRect pb = program.DrawingArea();
    const int right = pb.width() - 1;
    const int bottom = pb.height() - 1;
    for (int i = 0; i <= 7; ++i) {
      SCOPED_TRACE("outline " + std::to_string(i));
      const int inset = 2 * i;
      for (QPoint corner : {QPoint(inset, inset), QPoint(right - inset, inset), QPoint(inset, bottom - inset),
                            QPoint(right - inset, bottom - inset)})
        EXPECT_EQ(ColourAt(shot, pb.topLeft() + corner), Red(80 + 16 * i))
            << "at pb (" << corner.x() << ", " << corner.y() << ")";
      if (i < 7) {
        EXPECT_EQ(ColourAt(shot, pb.topLeft() + QPoint(inset + 1, pb.height() / 2)), kBlack);
      }
    }
    EXPECT_EQ(ColourAt(shot, pb.topRight() + QPoint(1, pb.height() / 2)), panelColour) << "pnRight, next to pb";
    EXPECT_EQ(ColourAt(shot, pb.bottomLeft() + QPoint(pb.width() / 2, 1)), panelColour) << "pnBottom, below pb";
  }

  // Spots of the four coloured panels where no control stands.
  void ExpectPanelColour(const QImage& shot, const TRgb& colour) {
    const QRect client = program.ClientArea();
    const QRect pb = program.DrawingArea();
    const struct {
      const char* Name;
      QPoint Spot;
    } spots[] = {
        {"PnTop", client.topLeft() + places::kTopPanel + QPoint(100, 16)},
        // Right of pnMidBottom and below Bevel2: inside pnLeft at every window size.
        {"pnLeft", client.topLeft() + places::kLeftPanel + QPoint(236, 360)},
        {"pnRight", QPoint(pb.right() + 36, pb.center().y())},
        {"pnBottom", QPoint(pb.center().x(), pb.bottom() + 21)},
    };
    for (const auto& [name, spot] : spots)
      EXPECT_EQ(ColourAt(shot, spot), colour) << name << " at screen (" << spot.x() << ", " << spot.y() << ") in "
                                              << screenshots.LastPath().toStdString();
  }

  TProgramWindow program;
  TScreenshots screenshots;
};

// The icon the program hands to the window manager, largest size: ARGB pixels.
struct TIcon {
  int Size = 0;
  std::vector<std::uint32_t> Pixels;
};

TIcon LargestIcon(const QString& window) {
  const QString text =
      RunCommand("xprop", {"-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}).Output;
  const qsizetype equals = text.indexOf('=');
  if (equals < 0) return {};
  std::vector<std::uint32_t> values;
  for (const QString& number : text.mid(equals + 1).split(',', Qt::SkipEmptyParts))
    values.push_back(number.trimmed().toUInt());
  TIcon largest;
  for (std::size_t at = 0; at + 2 <= values.size();) {
    const std::size_t width = values[at];
    const std::size_t height = values[at + 1];
    const std::size_t end = at + 2 + width * height;
    if (end > values.size()) break;
    if (int(width) > largest.Size && width == height) {
      largest.Size = int(width);
      largest.Pixels.assign(values.begin() + long(at + 2), values.begin() + long(end));
    }
    at = end;
  }
  return largest;
}

TEST_F(ProgramWindowTest, OpensMaximisedWithItsTitleAndIcon) {
  EXPECT_EQ(program.Name().toStdString(), kTitle.toStdString());

  const QString state = program.WaitForState("_NET_WM_STATE_MAXIMIZED_HORZ", true);
  EXPECT_TRUE(state.contains("_NET_WM_STATE_MAXIMIZED_VERT")) << state.toStdString();
  EXPECT_TRUE(state.contains("_NET_WM_STATE_MAXIMIZED_HORZ")) << state.toStdString();

  const QString workArea = RunCommand("xprop", {"-root", "-notype", "_NET_WORKAREA"}).Output;
  const QRegularExpressionMatch first =
      QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))").match(workArea);
  ASSERT_TRUE(first.hasMatch()) << workArea.toStdString();
  const QRect expected(first.captured(1).toInt(), first.captured(2).toInt(), first.captured(3).toInt(),
                       first.captured(4).toInt());
  EXPECT_EQ(program.FrameArea(), expected) << "the window and its frame fill the work area";

  // The figure on black inside the red outlines: lime, dark red and black
  // pixels, none of which the platform's stand-in icon has.
  const TIcon icon = LargestIcon(program.Window());
  ASSERT_GE(icon.Size, 32) << program.Property("_NET_WM_ICON").left(200).toStdString();
  int lime = 0;
  int red = 0;
  int black = 0;
  for (const std::uint32_t argb : icon.Pixels) {
    const int alpha = int(argb >> 24);
    const int r = int((argb >> 16) & 0xFF);
    const int g = int((argb >> 8) & 0xFF);
    const int b = int(argb & 0xFF);
    if (alpha < 200) continue;
    lime += g >= 128 && r < 96 && b < 96;
    red += r >= 64 && g < 32 && b < 32;
    black += r < 32 && g < 32 && b < 32;
  }
  const double pixels = double(icon.Pixels.size());
  EXPECT_GT(lime / pixels, 0.02) << "lime share of the " << icon.Size << " x " << icon.Size << " icon";
  EXPECT_GT(red / pixels, 0.10) << "dark red share";
  EXPECT_GT(black / pixels, 0.30) << "black share";
}

TEST_F(ProgramWindowTest, DemonstrationFigureAppearsBySelfAndMoves) {
  ASSERT_TRUE(WaitForDemonstration());
  EXPECT_TRUE(FigureMoves("running", true)) << "the demonstration figure keeps moving";
}

TEST_F(ProgramWindowTest, PanelsAndBorderStandWhereTheLayoutPutsThem) {
  ASSERT_TRUE(WaitForDemonstration());
  const QImage shot = screenshots.Take("start");
  const QRect client = program.ClientArea();
  const QRect pb = program.DrawingArea();
  ASSERT_EQ(pb.topLeft(), client.topLeft() + QPoint(242, 33));

  // pb's top-left corner: the last column of pnLeft and the last row of PnTop
  // are panel-coloured, the next ones the outermost outline.
  EXPECT_EQ(ColourAt(shot, client.topLeft() + QPoint(241, 100)), kStartPanelColour) << "pnLeft's last column";
  EXPECT_EQ(ColourAt(shot, client.topLeft() + QPoint(242, 100)), Red(80)) << "pb's first column";
  EXPECT_EQ(ColourAt(shot, client.topLeft() + QPoint(400, 32)), kStartPanelColour) << "PnTop's last row";
  EXPECT_EQ(ColourAt(shot, client.topLeft() + QPoint(400, 33)), Red(80)) << "pb's first row";

  // The figure is drawn inside; the outlines at the top-left corner stay.
  for (int i = 0; i <= 7; ++i) {
    EXPECT_EQ(ColourAt(shot, pb.topLeft() + QPoint(2 * i, 2 * i)), Red(80 + 16 * i)) << "outline " << i;
    if (i < 7) {
      EXPECT_EQ(ColourAt(shot, pb.topLeft() + QPoint(2 * i + 1, 2 * i + 1)), kBlack) << "inset " << 2 * i + 1;
    }
  }
  ExpectPanelColour(shot, kStartPanelColour);
}

TEST_F(ProgramWindowTest, ColourSchemesRecolourThePanels) {
  ASSERT_TRUE(WaitForDemonstration());
  // Scheme 1 is the system's button face: the Button colour of Qt's palette.
  // With no desktop theme (a bare X server and openbox) the program on the X
  // server and this test on the offscreen platform get the same palette.
  const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
  const struct {
    const char* Name;
    QPoint Button;
    TRgb Colour;
  } schemes[] = {
      {"1: button face", places::kScheme1, TRgb{face.red(), face.green(), face.blue()}},
      {"2: silver", places::kScheme2, kSilver},
      {"3: sky blue", places::kScheme3, kScheme3Colour},
  };
  const QPoint topPanelSpot = program.ClientArea().topLeft() + places::kTopPanel + QPoint(100, 16);
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.Name);
    program.Click(scheme.Button);
    const QImage shot = WaitForScreen(QString("scheme-") + scheme.Name[0], [&](const QImage& screen) {
      return ColourAt(screen, topPanelSpot) == scheme.Colour;
    });
    ExpectPanelColour(shot, scheme.Colour);
  }
  // The last click's layout stopped the figure; once the size has settled the
  // drawing area is rebuilt with its whole border and stays still.
  const QImage settled = WaitForScreen(
      "settled", [&](const QImage& screen) { return ShowsRebuiltDrawingArea(screen); }, 5s);
  ExpectWholeBorder(settled, kScheme3Colour);
  EXPECT_EQ(CountColour(settled, Interior(program.DrawingArea()), kLime), 0) << "the figure was wiped";
  EXPECT_FALSE(FigureMoves("still", false)) << "nothing restarts the figure";
}

TEST_F(ProgramWindowTest, ResizingLaysTheWindowOutAgain) {
  ASSERT_TRUE(WaitForDemonstration());
  // A double click on the title bar gives the window back its restored size.
  const QRect frame = program.FrameArea();
  const QRect client = program.ClientArea();
  program.Xdotool({"mousemove", QString::number(client.center().x()),
                   QString::number((frame.top() + client.top()) / 2), "click", "--repeat", "2", "--delay", "80", "1"});
  const QString state = program.WaitForState("_NET_WM_STATE_MAXIMIZED", false);
  ASSERT_FALSE(state.contains("_NET_WM_STATE_MAXIMIZED")) << state.toStdString();

  const struct {
    const char* Name;
    int Width;
    int Height;
  } sizes[] = {{"900x650", 900, 650}, {"300x300", 300, 300}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.Name);
    program.Xdotool({"windowsize", program.Window(), QString::number(size.Width), QString::number(size.Height)});
    // The layout at the new size (at least 500 x 500), its settle period and the rebuild.
    const QSize laidOut(std::max(size.Width, 500), std::max(size.Height, 500));
    const QImage shot = WaitForScreen(
        QString("size-") + size.Name,
        [&](const QImage& screen) {
          const QSize now = size.Width >= 500 ? program.ClientArea().size() : program.FrameArea().size();
          return now == laidOut && ShowsRebuiltDrawingArea(screen);
        },
        5s);
    if (size.Width >= 500) {
      EXPECT_EQ(program.ClientArea().size(), QSize(size.Width, size.Height));
    } else {
      EXPECT_EQ(program.FrameArea().size(), QSize(500, 500)) << "the layout keeps the window at least 500 x 500";
    }
    ExpectWholeBorder(shot, kStartPanelColour);
    ExpectPanelColour(shot, kStartPanelColour);
    EXPECT_EQ(CountColour(shot, Interior(program.DrawingArea()), kLime), 0) << "the resize stopped the figure";
  }
}

TEST_F(ProgramWindowTest, PlayStopKeysAndMouseStartAndStopTheFigure) {
  ASSERT_TRUE(WaitForDemonstration());
  // Direct mode wipes the drawing area every 20,000 points, so a single
  // screenshot may come right after a wipe: the screen is polled.
  const auto shows = [&](const TRgb& colour, int pixels) {
    return [&, colour, pixels](const QImage& screen) {
      return CountColour(screen, Interior(program.DrawingArea()), colour) > pixels;
    };
  };
  program.Click(places::kFlicker);
  EXPECT_TRUE(shows(kBlue, 100)(WaitForScreen("flicker", shows(kBlue, 100)))) << "direct mode draws in blue";

  const QRect pb = program.DrawingArea();
  const QPoint pbCentre = places::kDrawingArea + QPoint(pb.width() / 2, pb.height() / 2);
  const struct {
    const char* Name;
    std::function<void()> Act;
    bool Moves;
  } steps[] = {
      {"stop button", [&] { program.Click(places::kStop); }, false},
      {"play button", [&] { program.Click(places::kPlay); }, true},
      {"Esc", [&] { program.PressKey("Escape"); }, false},
      {"left click on pb", [&] { program.Click(pbCentre, 1); }, true},
      {"right click on pb", [&] { program.Click(pbCentre, 3); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Act();
    EXPECT_EQ(FigureMoves(QString(step.Name).replace(' ', '-'), step.Moves), step.Moves);
  }

  program.Click(places::kPoints);
  program.Click(places::kPlay);
  EXPECT_TRUE(shows(kYellow, 20)(WaitForScreen("points", shows(kYellow, 20)))) << "\"Points\" down adds yellow markers";
  program.Click(places::kStop);
}

// Ctrl+S on the stopped figure: the picture written through the save dialog
// is, pixel for pixel, the drawing area as the screen showed it.
TEST_F(ProgramWindowTest, CtrlSWritesTheDrawingAreaAsTheScreenShowsIt) {
  ASSERT_TRUE(WaitForDemonstration());
  program.PressKey("Escape");
  ASSERT_FALSE(FigureMoves("stopped", false)) << "the figure did not stop";
  const QImage screen = screenshots.Take("before-save");
  const QRect pb = program.DrawingArea();

  QTemporaryDir folder;
  const QString path = folder.filePath("figure.png");
  program.PressKey("ctrl+s");
  // The dialog opens with its name field focused and the proposed name selected.
  const auto dialogOpen = [] {
    return RunCommand("xdotool", {"search", "--onlyvisible", "--name", "^Save picture$"}).ExitCode == 0;
  };
  for (auto waited = 0ms; waited < 5s && !dialogOpen(); waited += 100ms) Sleep(100ms);
  ASSERT_TRUE(dialogOpen()) << "no save dialog";
  Sleep(300ms);
  program.Xdotool({"key", "ctrl+a"});
  program.Xdotool({"type", "--delay", "5", path});
  program.Xdotool({"key", "Return"});
  for (auto waited = 0ms; waited < 5s && !QFileInfo::exists(path); waited += 100ms) Sleep(100ms);
  ASSERT_TRUE(QFileInfo::exists(path)) << "no file written";
  Sleep(200ms);

  const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), pb.size());
  const QImage shown = screen.copy(pb).convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < saved.height(); ++y)
    for (int x = 0; x < saved.width(); ++x) differing += (saved.pixel(x, y) & 0xFFFFFF) != (shown.pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0) << "pixels differing from the screenshot " << screenshots.LastPath().toStdString();
  EXPECT_GT(CountColour(screen, Interior(pb), kLime), 20) << "the figure is in the picture";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "nothing but the picture is left";
}

// F11 makes the window fill the screen, the figure stops and the drawing area
// is laid out anew with its border; F11 again gives the maximised window back.
TEST_F(ProgramWindowTest, F11TogglesFullScreen) {
  ASSERT_TRUE(WaitForDemonstration());
  const QRect maximised = program.FrameArea();
  program.PressKey("F11");
  QString state = program.WaitForState("_NET_WM_STATE_FULLSCREEN", true);
  EXPECT_TRUE(state.contains("_NET_WM_STATE_FULLSCREEN")) << state.toStdString();
  Sleep(1200ms);  // the settle period after the last resize
  const QRect screenArea(0, 0, 1600, 1000);
  EXPECT_EQ(program.ClientArea(), screenArea);
  const QImage full = screenshots.Take("full-screen");
  ExpectWholeBorder(full, kStartPanelColour);
  EXPECT_EQ(CountColour(full, Interior(program.DrawingArea()), kLime), 0) << "the resize stopped the figure";

  program.PressKey("F11");
  state = program.WaitForState("_NET_WM_STATE_FULLSCREEN", false);
  EXPECT_FALSE(state.contains("_NET_WM_STATE_FULLSCREEN")) << state.toStdString();
  EXPECT_TRUE(state.contains("_NET_WM_STATE_MAXIMIZED_HORZ")) << state.toStdString();
  Sleep(1200ms);
  EXPECT_EQ(program.FrameArea(), maximised);
  ExpectWholeBorder(screenshots.Take("back"), kStartPanelColour);
}

// Preset 7 of bank A, drawn in direct mode on a freshly rebuilt drawing area
// and stopped at once, leaves on the screen a prefix of the trace that the
// program's arithmetic and canvas give for it: every blue pixel lies within
// 1 pixel of the computed trace and at least 95 % of its pixels are lit.
TEST_F(ProgramWindowTest, PresetTraceFollowsTheArithmetic) {
  ASSERT_TRUE(WaitForDemonstration());
  // The scheme's layout stops the demonstration, whose last pass draws into
  // the off-screen buffer; "Flicker" goes down once nothing runs.
  program.Click(places::kScheme3);
  // The settle period ends with a rebuild of the drawing area.
  ASSERT_TRUE(ShowsRebuiltDrawingArea(WaitForSettled("settled")));
  program.Click(places::kFlicker);
  const QImage rebuilt = screenshots.Take("rebuilt");
  ExpectWholeBorder(rebuilt, kScheme3Colour);
  ASSERT_EQ(CountColour(rebuilt, Interior(program.DrawingArea()), kLime), 0) << "the drawing area was wiped";
  ASSERT_EQ(CountColour(rebuilt, program.DrawingArea(), kBlue), 0) << "nothing drew in direct mode yet";

  // An Esc that reaches the program together with the click is handled in
  // the run's first pump, before a line is drawn; such an attempt shows no
  // trace to judge and is made again (each run opens with a fresh frame).
  const QPoint preset = places::PresetButton(7);
  const QRect pb = program.DrawingArea();
  QImage shot;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    program.Xdotool({"mousemove", "--window", program.Window(), QString::number(preset.x()),
                     QString::number(preset.y()), "click", "1", "sleep", "0.05", "key", "Escape", "mousemove",
                     "--window", program.Window(), QString::number(places::kRestingSpot.x()),
                     QString::number(places::kRestingSpot.y())});
    // Esc has stopped the run once blue shows and two screenshots agree.
    QImage previous;
    shot = WaitForScreen(
        "preset-7",
        [&](const QImage& screen) {
          const bool stopped =
              CountColour(screen, pb, kBlue) > 0 && !previous.isNull() && SameInside(previous, screen, pb);
          previous = screen;
          return stopped;
        },
        1500ms);
    if (CountColour(shot, pb, kBlue) > 0) break;
    std::cout << "attempt " << attempt << ": Esc came with the click" << std::endl;
  }
  EXPECT_EQ(ColourAt(shot, pb.topLeft()), kBlack) << "the run opens with a frame refresh that wipes the border";

  std::vector<std::uint8_t> lit(std::size_t(pb.width()) * std::size_t(pb.height()));
  for (int y = 0; y < pb.height(); ++y)
    for (int x = 0; x < pb.width(); ++x)
      lit[std::size_t(y) * std::size_t(pb.width()) + std::size_t(x)] =
          ColourAt(shot, pb.topLeft() + QPoint(x, y)) == kBlue;

  const presets::TPreset& entry = *presets::FindPreset(false, 7);
  ASSERT_TRUE(entry.HasPhases);
  const TRunSettings settings{entry.Phases, {entry.S1, entry.S2, entry.s3, entry.S4}, engine::GainsOf(100, 100, 100, 100),
                              entry.Formula};
  // Between the click and Esc a run may go through millions of points; the
  // fit looks for the frame that Esc ended among all of them.
  constexpr int kMostPassesBeforeEsc = 4'000'000;
  const TTraceFit fit = FitDirectTrace(settings, pb.width(), pb.height(), lit, kMostPassesBeforeEsc);
  std::cout << "preset 7: best fit after " << fit.Passes << " passes; computed " << fit.ModelPixels << " pixels, "
            << fit.MatchedPixels << " of them lit; " << fit.ScreenPixels << " blue on the screen, " << fit.StrayPixels
            << " of them stray" << std::endl;
  EXPECT_GE(fit.Passes, 30) << "the run drew a trace before Esc stopped it";
  EXPECT_EQ(fit.StrayPixels, 0);
  EXPECT_GE(fit.MatchedPixels, 0.95 * fit.ModelPixels);

  // The same screen against another figure, the demonstration's step of Z1:
  // the fit finds blue pixels far from that trace.
  TRunSettings other = settings;
  other.Steps.Z1 = 320;
  EXPECT_GT(FitDirectTrace(other, pb.width(), pb.height(), lit, kMostPassesBeforeEsc).StrayPixels, 0);
  EXPECT_FALSE(FigureMoves("stopped", false)) << "Esc stopped the preset's run";
}

struct TCloseWay {
  const char* Name;
  void (*Close)(const TProgramWindow&);
};

class ClosingTest : public ProgramWindowTest, public ::testing::WithParamInterface<TCloseWay> {};

// Closing ends the program normally even with several runs nested inside one
// another.
TEST_P(ClosingTest, EndsTheProgramWhileRunsAreNested) {
  ASSERT_TRUE(WaitForDemonstration());
  for (int run = 0; run < 3; ++run) program.Click(places::kPlay);
  ASSERT_TRUE(FigureMoves("nested-runs", true));
  GetParam().Close(program);
  EXPECT_EQ(program.WaitForExit(5s), 0) << "the program ends with exit code 0 within 5 s";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(TCloseWay{"CloseButton",
                                [](const TProgramWindow& window) {
                                  window.Xdotool({"mousemove", "--window", window.Window(),
                                                  QString::number(places::kClose.x()),
                                                  QString::number(places::kClose.y()), "click", "1"});
                                }},
                      TCloseWay{"CtrlQ",
                                [](const TProgramWindow& window) {
                                  window.Xdotool({"windowactivate", "--sync", window.Window(), "key", "ctrl+q"});
                                }},
                      TCloseWay{"WindowManager",
                                [](const TProgramWindow& window) {
                                  // The window manager's close binding, Alt+F4, on the active window.
                                  window.Xdotool({"windowactivate", "--sync", window.Window(), "key", "alt+F4"});
                                }}),
    testing_support::RowName());

}  // namespace
}  // namespace window_testing
