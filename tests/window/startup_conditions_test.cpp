// Start-up on every kind of desktop: each row launches the program afresh on
// its own display server under one condition (a quick or a slow window
// manager, focus kept elsewhere, no window manager, a Wayland compositor with
// or without an input seat) and judges the screen 3 s after launch: the
// panels in the start-up colour, the border round the drawing area, the
// demonstration figure moving, and the X caption showing the launch's count 1.
// The time from launch to the figure's first pixel on the screen is printed.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramWindow.h"
#include "RowNames.h"
#include "WestonSession.h"
#include "XSession.h"

namespace window_testing {
namespace {

using testing_support::PrintTo;

using namespace std::chrono_literals;

constexpr QSize kScreen{1600, 1000};
constexpr int kJudgedAt = 3000;  // ms after launch

// The drawing area: the outermost outline's red 80 runs along its top row
// and its left column for the whole width and height. (A running figure's
// frame refreshes cover the right and bottom outlines with the picture,
// which stands 17 pixels in from the top-left corner.)
std::optional<QRect> FindDrawingArea(const QImage& shot) {
  const QRgb outline = qRgb(80, 0, 0);
  int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
  for (int y = 0; y < shot.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width(); ++x) {
      if ((row[x] | 0xFF000000u) != outline) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right - left < 100 || bottom - top < 100) return std::nullopt;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Where the window's client area starts on the screen: pb stands at (242, 33) in it.
QPoint ClientOrigin(const QRect& drawingArea) { return drawingArea.topLeft() - QPoint(242, 33); }

// The eight outlines along the top and the left edge, whole, with black
// between them.
void ExpectBorderAlongTopAndLeft(const QImage& shot, const QRect& pb) {
  for (int i = 0; i <= 7; ++i) {
    SCOPED_TRACE("outline " + std::to_string(i));
    const int inset = 2 * i;
    const int along = 2 * i;
    EXPECT_EQ(CountColour(shot, QRect(pb.left() + inset, pb.top() + along, pb.width() - 2 * inset, 1), Red(80 + 16 * i)),
              pb.width() - 2 * inset)
        << "top row";
    EXPECT_EQ(CountColour(shot, QRect(pb.left() + along, pb.top() + inset, 1, pb.height() - 2 * inset), Red(80 + 16 * i)),
              pb.height() - 2 * inset)
        << "left column";
    if (i < 7) {
      EXPECT_EQ(ColourAt(shot, pb.topLeft() + QPoint(inset + 1, pb.height() / 2)), kBlack) << "between outlines";
    }
  }
}

// Spots of the four coloured panels next to the drawing area and away from
// any control.
void ExpectPanelColour(const QImage& shot, const QRect& pb, const TRgb& colour) {
  const struct {
    const char* Name;
    QPoint Spot;
  } spots[] = {
      {"PnTop", QPoint(pb.left() + 20, pb.top() - 2)},
      {"pnLeft", QPoint(pb.left() - 5, pb.bottom() - 5)},
      {"pnRight", QPoint(pb.right() + 36, pb.center().y())},
      {"pnBottom", QPoint(pb.center().x(), pb.bottom() + 21)},
  };
  for (const auto& [name, spot] : spots)
    EXPECT_EQ(ColourAt(shot, spot), colour) << name << " at screen (" << spot.x() << ", " << spot.y() << ")";
}

// The width of the text in the X caption Xl (185 x 14 at PnTop's top 2,
// centred over the drawing area): the columns that hold dark pixels. The
// count "1" is a few pixels wide, "11" twice that, a formula far wider.
int XCaptionInkWidth(const QImage& shot, const QRect& pb) {
  const QRect caption(pb.left() + pb.width() / 2 - 93, pb.top() - 30, 185, 14);
  int first = -1, last = -1;
  for (int x = caption.left(); x <= caption.right(); ++x)
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
      const QRgb pixel = shot.pixel(x, y);
      if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) >= 300) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  return first < 0 ? 0 : last - first + 1;
}

// When the figure's first pixel reached the screen, as far as looks at it
// tell: after the start of the last look without it, and by the end of the
// first one with it; ms after launch. On an X server a look is a grab from
// the server, on headless weston a screenshot that takes a good part of 100 ms.
struct TFirstPixel {
  qint64 NotYetAt = 0;  // 0: the first look showed it already
  qint64 SeenBy = -1;   // -1: not seen
};

// Looks at the screen until the figure's first pixel shows inside the
// drawing area, up to `until` ms after launch.
TFirstPixel WaitForFirstFigurePixel(const std::function<qint64()>& elapsed, const std::function<QImage()>& look,
                                    qint64 until) {
  TFirstPixel first;
  while (elapsed() < until) {
    const qint64 begun = elapsed();
    const QImage shot = look();
    if (const auto pb = FindDrawingArea(shot)) {
      const int lit = CountColour(shot, Interior(*pb), kLime) + CountColour(shot, Interior(*pb), kBlue);
      if (lit > 0) {
        first.SeenBy = elapsed();
        return first;
      }
    }
    first.NotYetAt = begun;
    Sleep(5ms);
  }
  return first;
}

void PrintFirstPixel(const char* condition, const TFirstPixel& first) {
  std::cout << condition << ": launch to the figure's first pixel on the screen: ";
  if (first.SeenBy < 0)
    std::cout << "not seen";
  else
    std::cout << "between " << first.NotYetAt << " and " << first.SeenBy << " ms";
  std::cout << std::endl;
}

// A desktop the program is launched on: how to reach it and how to see it.
struct TDesktop {
  QProcessEnvironment Environment;
  TScreenshots::TShooter Shoot;
  std::function<QImage()> Look;  // the screen straight from an X server; empty: screenshots only
};

// One launch of the program, timed from its start.
class TLaunch {
 public:
  explicit TLaunch(const TDesktop& desktop) {
    FProgram.setProcessEnvironment(desktop.Environment);
    FProgram.setProcessChannelMode(QProcess::ForwardedChannels);
  }
  ~TLaunch() { EndProcess(FProgram); }

  ::testing::AssertionResult Start() {
    FClock.start();
    FProgram.start(QStringLiteral(AG_PROGRAM), {});
    if (!FProgram.waitForStarted(5000)) return ::testing::AssertionFailure() << "could not start " << AG_PROGRAM;
    return ::testing::AssertionSuccess();
  }
  qint64 Elapsed() const { return FClock.elapsed(); }
  std::function<qint64()> Clock() const {
    return [this] { return Elapsed(); };
  }

  int WaitForExit(std::chrono::milliseconds timeout) {
    if (!FProgram.waitForFinished(int(timeout.count()))) return -1;
    return FProgram.exitStatus() == QProcess::NormalExit ? FProgram.exitCode() : -1;
  }
  qint64 ProcessId() const { return FProgram.processId(); }

 private:
  QProcess FProgram;
  QElapsedTimer FClock;
};

void SleepUntil(const std::function<qint64()>& elapsed, qint64 milliseconds) {
  if (elapsed() < milliseconds) Sleep(std::chrono::milliseconds(milliseconds - elapsed()));
}

// What a judgement looks at: the window laid out at the maximised size with
// its panels and border, and the demonstration figure moving in it with the
// X caption at its first settle count.
enum class TJudged { WindowAndFigure, WindowOnly };

// What `judgedAt` ms (by default 3 s) after launch shows, judged from two
// screenshots 300 ms apart. Returns the drawing area for further steps.
std::optional<QRect> JudgeStartedScreen(const std::function<qint64()>& elapsed, TScreenshots& screenshots,
                                        qint64 judgedAt = kJudgedAt, TJudged judged = TJudged::WindowAndFigure) {
  const auto label = [](qint64 at) { return "at-" + QString::number(double(at) / 1000) + "s"; };
  SleepUntil(elapsed, judgedAt);
  const QImage shot = screenshots.Take(label(judgedAt));
  const auto pb = FindDrawingArea(shot);
  EXPECT_TRUE(pb.has_value()) << "no drawing area with its outermost red outline on the screen";
  if (!pb) return std::nullopt;
  // Laid out at the maximised size: the design size would give 414 x 536.
  EXPECT_GT(pb->width(), kScreen.width() - 316 - 100) << "drawing area " << pb->width() << " x " << pb->height();
  EXPECT_GT(pb->height(), kScreen.height() - 76 - 150) << "drawing area " << pb->width() << " x " << pb->height();
  ExpectPanelColour(shot, *pb, kStartPanelColour);
  ExpectBorderAlongTopAndLeft(shot, *pb);
  if (judged == TJudged::WindowOnly) return pb;
  SleepUntil(elapsed, judgedAt + 300);
  const QImage later = screenshots.Take(label(judgedAt + 300));
  EXPECT_FALSE(SameInside(shot, later, Interior(*pb))) << "the demonstration figure is moving";
  const int ink = XCaptionInkWidth(shot, *pb);
  EXPECT_TRUE(ink >= 2 && ink <= 9) << "Xl shows the count 1: its text is " << ink << " pixels wide";
  return pb;
}

// Whether the drawing area changes between two screenshots 300 ms apart, the
// first a moment after the action before it.
bool DrawingAreaChanges(TScreenshots& screenshots, const QRect& pb, const QString& label) {
  Sleep(250ms);
  const QImage before = screenshots.Take(label + "-a");
  Sleep(300ms);
  const QImage after = screenshots.Take(label + "-b");
  return !SameInside(before, after, pb);
}

// ---------------------------------------------------------------------------

enum class TServer { Openbox, OpenboxWithoutFocusNew, BareX, WestonHeadless };

struct TLaunchCondition {
  const char* Name;
  TServer Server;
  int PausedFor = 0;  // ms the window manager stands still from launch
};

class StartUpCondition : public ::testing::TestWithParam<TLaunchCondition> {
 protected:
  // Brings up the row's display server and returns how to reach it.
  ::testing::AssertionResult BringUp(const TLaunchCondition& row, TDesktop& desktop) {
    if (row.Server == TServer::WestonHeadless) {
      weston = std::make_unique<TWestonSession>();
      if (auto up = weston->StartHeadless(kScreen); !up) return up;
      desktop = {weston->Environment(), [this](const QString& path) { return weston->Screenshot(path); }, {}};
      return ::testing::AssertionSuccess();
    }
    TXSessionOptions options;
    options.WindowManager = row.Server != TServer::BareX;
    options.FocusNewWindows = row.Server != TServer::OpenboxWithoutFocusNew;
    options.Screen = kScreen;
    x = std::make_unique<TXSession>(options);
    if (auto up = x->Start(); !up) return up;
    if (row.Server == TServer::OpenboxWithoutFocusNew)
      if (auto focused = x->GiveFocusToAnotherWindow(); !focused) return focused;
    desktop = {x->Environment(), [this](const QString& path) { return x->Screenshot(path); }, [this] { return x->Grab(); }};
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<TXSession> x;
  std::unique_ptr<TWestonSession> weston;
};

TEST_P(StartUpCondition, ShowsTheMovingDemonstrationThreeSecondsAfterLaunch) {
  const TLaunchCondition& row = GetParam();
  TDesktop desktop;
  ASSERT_TRUE(BringUp(row, desktop));
  TScreenshots screenshots(desktop.Shoot);
  TLaunch launch(desktop);
  if (row.PausedFor > 0) x->PauseWindowManager();
  ASSERT_TRUE(launch.Start());
  if (row.PausedFor > 0) {
    SleepUntil(launch.Clock(), row.PausedFor);
    x->ResumeWindowManager();
    Sleep(50ms);
    ASSERT_TRUE(x->WindowManagerRunning()) << "openbox did not survive its pause";
  }
  const auto look = desktop.Look ? desktop.Look : [&] { return screenshots.Peek(); };
  PrintFirstPixel(row.Name, WaitForFirstFigurePixel(launch.Clock(), look, kJudgedAt - 200));
  JudgeStartedScreen(launch.Clock(), screenshots);
  if (row.Server == TServer::OpenboxWithoutFocusNew)
    std::cout << "window with the focus at 3 s: " << x->FocusedWindow().toStdString() << std::endl;
}

const TLaunchCondition kConditions[] = {
    {"Openbox", TServer::Openbox},
    {"OpenboxPaused200ms", TServer::Openbox, 200},
    {"OpenboxPaused500ms", TServer::Openbox, 500},
    {"OpenboxPaused1500ms", TServer::Openbox, 1500},
    {"OpenboxNotFocusingNewWindows", TServer::OpenboxWithoutFocusNew},
    {"NoWindowManager", TServer::BareX},
    {"WestonHeadlessWithoutSeat", TServer::WestonHeadless},
};

INSTANTIATE_TEST_SUITE_P(Desktops, StartUpCondition, ::testing::ValuesIn(kConditions), testing_support::RowName());

// ---------------------------------------------------------------------------
// A window manager that takes the screen while the program starts: started
// together with it (an autostart, a kiosk), a moment after the launch, or
// only once the program has shown its window without one. Each row starts
// openbox on a bare X server of its own at its moment; the window must end
// up on the screen, managed by openbox (WM_STATE), maximised and laid out
// at the size openbox gives it, with its panels and border.
//
// One row stops openbox the moment it takes the screen (the server then
// hands it the program's request to map the window) and continues it once
// the program has made that request: the moment that a session starting
// both together hits by chance, made certain. There openbox manages the
// window from its first showing, so the demonstration must be moving too,
// and restoring the window must give the form's own size. Where openbox
// takes up a window that was already shown without a window manager, its
// frame makes the window smaller, and that resize stops the figure as every
// resize does: the other rows judge the window alone.

enum class TArrival { AfterLaunch, StoppedAsItTakesTheScreen };

struct TWindowManagerArrival {
  const char* Name;
  TArrival How;
  int After = 0;  // ms from the launch to openbox's start
};

class WindowManagerArrival : public ::testing::TestWithParam<TWindowManagerArrival> {};

// The program's window, mapped or not, found by its process and title.
QString ProgramWindowOf(const TXSession& x, qint64 processId) {
  return x.Run("xdotool", {"search", "--all", "--pid", QString::number(processId), "--name", "^" + kTitle + "$"})
      .Output.section('\n', 0, 0)
      .trimmed();
}

QString PropertyOf(const TXSession& x, const QString& window, const QString& name) {
  return x.Run("xprop", {"-id", window, name}).Output;
}

// Waits until the program has asked for its window to be shown maximised:
// Qt writes the state onto the window just before its request to map it.
bool WaitForTheRequestToMap(const TXSession& x, const TLaunch& launch, qint64 until) {
  while (launch.Elapsed() < until) {
    const QString window = ProgramWindowOf(x, launch.ProcessId());
    if (!window.isEmpty() && PropertyOf(x, window, "_NET_WM_STATE").contains("_NET_WM_STATE_MAXIMIZED_HORZ"))
      return true;
    Sleep(5ms);
  }
  return false;
}

TEST_P(WindowManagerArrival, ShowsTheWindowManagedMaximisedAndLaidOut) {
  const TWindowManagerArrival& row = GetParam();
  TXSession x({false, true, kScreen});
  ASSERT_TRUE(x.Start());
  const TDesktop desktop{x.Environment(), [&](const QString& path) { return x.Screenshot(path); },
                         [&] { return x.Grab(); }};
  TScreenshots screenshots(desktop.Shoot);
  TLaunch launch(desktop);
  if (row.How == TArrival::StoppedAsItTakesTheScreen) {
    ASSERT_TRUE(x.LaunchWindowManagerAndStopItAsItTakesTheScreen());
  }
  ASSERT_TRUE(launch.Start());
  if (row.How == TArrival::AfterLaunch) {
    SleepUntil(launch.Clock(), row.After);
    ASSERT_TRUE(x.LaunchWindowManager());
  } else {
    const bool asked = WaitForTheRequestToMap(x, launch, 5000);
    Sleep(200ms);
    x.ResumeWindowManager();
    ASSERT_TRUE(asked) << "the program did not ask for its window to be mapped within 5 s of launch";
    Sleep(50ms);
    ASSERT_TRUE(x.WindowManagerRunning()) << "openbox did not survive its stop";
  }
  // Time for openbox's start-up and for the layout, and the settling, at the
  // size it gives the window.
  const qint64 judgedAt = std::max<qint64>(kJudgedAt, row.After + 2000);
  const bool managedFromTheStart = row.How == TArrival::StoppedAsItTakesTheScreen;
  PrintFirstPixel(row.Name, WaitForFirstFigurePixel(launch.Clock(), desktop.Look, judgedAt - 200));
  const std::optional<QRect> pb = JudgeStartedScreen(
      launch.Clock(), screenshots, judgedAt, managedFromTheStart ? TJudged::WindowAndFigure : TJudged::WindowOnly);

  const QString window = ProgramWindowOf(x, launch.ProcessId());
  ASSERT_FALSE(window.isEmpty()) << "no window of the program";
  EXPECT_TRUE(x.Run("xwininfo", {"-id", window}).Output.contains("Map State: IsViewable"));
  EXPECT_TRUE(PropertyOf(x, window, "WM_STATE").contains("window state: Normal")) << "openbox manages the window";
  const QString state = PropertyOf(x, window, "_NET_WM_STATE");
  EXPECT_TRUE(state.contains("_NET_WM_STATE_MAXIMIZED_HORZ") && state.contains("_NET_WM_STATE_MAXIMIZED_VERT"))
      << state.toStdString();
  const QRect client = x.Geometry(window);
  EXPECT_LT(client.height(), kScreen.height()) << "openbox's title bar stands above the client area";
  if (pb) {
    EXPECT_EQ(*pb, QRect(client.topLeft() + places::kDrawingArea, client.size() - QSize(316, 76)))
        << "laid out at the size openbox gave the window, " << client.width() << " x " << client.height();
  }

  if (!managedFromTheStart) return;
  x.SetMaximised(window, false);
  QString restored = PropertyOf(x, window, "_NET_WM_STATE");
  for (int look = 0; look < 40 && restored.contains("_NET_WM_STATE_MAXIMIZED_HORZ"); ++look, Sleep(50ms))
    restored = PropertyOf(x, window, "_NET_WM_STATE");
  ASSERT_FALSE(restored.contains("_NET_WM_STATE_MAXIMIZED_HORZ")) << restored.toStdString();
  Sleep(200ms);
  const QSize size = x.Geometry(window).size();
  EXPECT_EQ(size, QSize(730, 612)) << "restored, the form's own size: " << size.width() << " x " << size.height();
}

const TWindowManagerArrival kArrivals[] = {
    {"TogetherWithTheProgram", TArrival::AfterLaunch, 0},
    {"StoppedAsItTakesTheScreenUntilTheMapIsAskedFor", TArrival::StoppedAsItTakesTheScreen},
    {"Openbox50msAfterLaunch", TArrival::AfterLaunch, 50},
    {"Openbox200msAfterLaunch", TArrival::AfterLaunch, 200},
    {"Openbox1sAfterLaunch", TArrival::AfterLaunch, 1000},
    {"NoneUntilOpenbox2sAfterLaunch", TArrival::AfterLaunch, 2000},
};

INSTANTIATE_TEST_SUITE_P(Moments, WindowManagerArrival, ::testing::ValuesIn(kArrivals), testing_support::RowName());

// ---------------------------------------------------------------------------
// Wayland with an input seat: weston's X11 backend on a private X server,
// whose pointer and keyboard xdotool drives. Its output is a window at the
// top-left of the X screen, so screen and output coordinates agree.
//
// Weston follows the X pointer by its motion relative to where the pointer
// last entered that window, and the pointer starts inside it (where weston
// never saw it enter): each action first moves the pointer onto a strip of
// the X screen below weston's window and back in, so that it enters at the
// spot meant. Moved from anywhere else, weston's pointer ends elsewhere, on
// its panel's launcher for example.

// A window manager that is not running has no process, and a QProcess that
// has none says 0, which kill() takes for the caller's whole process group:
// pausing it must signal nothing. Tried in a child in a group of its own, so
// that a stop shows as that child stopped and reaches nothing else.
TEST(XSessionControl, PausingAWindowManagerThatIsNotRunningStopsNothing) {
  const TXSession session(TXSessionOptions{.WindowManager = false});
  ASSERT_FALSE(session.WindowManagerRunning());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);
    session.PauseWindowManager();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "pausing a window manager that is not running stopped the caller's process group";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(WestonWithSeat, StartsThenAPresetDrawsEscStopsAndCloseEndsTheProgram) {
  constexpr int kStrip = 40;
  TXSessionOptions options;
  options.WindowManager = false;
  options.Screen = kScreen + QSize(0, kStrip);
  TXSession x(options);
  ASSERT_TRUE(x.Start());
  TWestonSession weston;
  ASSERT_TRUE(weston.StartInside(x, kScreen));
  TDesktop desktop{weston.Environment(), [&](const QString& path) { return x.Screenshot(path); },
                   [&] { return x.Grab(); }};
  TScreenshots screenshots(desktop.Shoot);
  TLaunch launch(desktop);
  ASSERT_TRUE(launch.Start());
  PrintFirstPixel("WestonWithSeat", WaitForFirstFigurePixel(launch.Clock(), desktop.Look, kJudgedAt - 200));
  const std::optional<QRect> pb = JudgeStartedScreen(launch.Clock(), screenshots);
  ASSERT_TRUE(pb.has_value());

  const QPoint client = ClientOrigin(*pb);
  const auto enterAt = [&](QPoint spot) {
    return QStringList{"mousemove", QString::number(spot.x()), QString::number(kScreen.height() + kStrip / 2),
                       "mousemove", QString::number(spot.x()), QString::number(spot.y())};
  };
  const auto click = [&](QPoint at) {
    EXPECT_EQ(x.Run("xdotool", enterAt(client + at) + QStringList{"click", "1"} + enterAt(client + places::kRestingSpot))
                  .ExitCode,
              0);
  };
  // Keys go to the X window under the pointer, weston's, and from there to
  // the surface that has the seat's keyboard.
  const auto escape = [&] {
    EXPECT_EQ(x.Run("xdotool", enterAt(client + places::kRestingSpot) + QStringList{"key", "Escape"}).ExitCode, 0);
  };
  escape();
  ASSERT_FALSE(DrawingAreaChanges(screenshots, *pb, "esc-stops-the-demonstration"));
  click(places::PresetButton(7));
  EXPECT_TRUE(DrawingAreaChanges(screenshots, *pb, "preset-7-draws"));
  escape();
  EXPECT_FALSE(DrawingAreaChanges(screenshots, *pb, "esc-stops-preset-7"));
  click(places::kClose);
  EXPECT_EQ(launch.WaitForExit(5s), 0) << "\"Close\" ends the program with exit code 0 within 5 s";
}

// ---------------------------------------------------------------------------
// Restoring from maximised under openbox gives the window its own size, whole
// on the screen with its title bar; maximising again lays it out as at start.

TEST(RestoreFromMaximised, GivesTheFormsOwnSizeOnScreenAndMaximisingLaysOutAsAtStart) {
  TXSession x({true, true, kScreen});
  ASSERT_TRUE(x.Start());
  TProgramWindow program(x.Environment());
  TScreenshots screenshots([&](const QString& path) { return x.Screenshot(path); });
  ASSERT_TRUE(program.Start());
  const auto clock = [&] { return program.MillisecondsSinceStart(); };
  PrintFirstPixel("RestoreFromMaximised, at start",
                  WaitForFirstFigurePixel(clock, [&] { return x.Grab(); }, kJudgedAt - 200));
  const std::optional<QRect> atStart = JudgeStartedScreen(clock, screenshots);
  ASSERT_TRUE(atStart.has_value());
  const QRect clientAtStart = program.ClientArea();

  // A double click on the title bar toggles openbox's maximised state.
  const auto toggleMaximised = [&](bool maximised) {
    const QRect frame = program.FrameArea();
    const QRect client = program.ClientArea();
    program.Xdotool({"mousemove", QString::number(client.center().x()),
                     QString::number((frame.top() + client.top()) / 2), "click", "--repeat", "2", "--delay", "80",
                     "1"});
    return program.WaitForState("_NET_WM_STATE_MAXIMIZED_HORZ", maximised).contains("_NET_WM_STATE_MAXIMIZED_HORZ") ==
           maximised;
  };

  ASSERT_TRUE(toggleMaximised(false)) << program.Property("_NET_WM_STATE").toStdString();
  Sleep(1500ms);  // the layout, the settle period and the rebuild
  const QRect frame = program.FrameArea();
  const QRect client = program.ClientArea();
  screenshots.Take("restored");
  EXPECT_EQ(client.size(), QSize(730, 612)) << "the form's own size";
  EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(frame)) << "frame " << frame.x() << ", " << frame.y() << ", "
                                                           << frame.width() << " x " << frame.height();
  EXPECT_GT(client.top(), frame.top()) << "the title bar stands above the client area, on the screen";

  ASSERT_TRUE(toggleMaximised(true)) << program.Property("_NET_WM_STATE").toStdString();
  Sleep(1500ms);
  const QImage shot = screenshots.Take("maximised-again");
  EXPECT_EQ(program.ClientArea(), clientAtStart);
  const std::optional<QRect> pb = FindDrawingArea(shot);
  ASSERT_TRUE(pb.has_value());
  EXPECT_EQ(*pb, *atStart);
  ExpectPanelColour(shot, *pb, kStartPanelColour);
  ExpectBorderAlongTopAndLeft(shot, *pb);
  // The settle period's rebuild drew the whole border, right and bottom too.
  for (int i = 0; i <= 7; ++i) {
    EXPECT_EQ(ColourAt(shot, pb->bottomRight() - QPoint(2 * i, 2 * i)), Red(80 + 16 * i)) << "outline " << i;
  }
  EXPECT_EQ(CountColour(shot, Interior(*pb), kLime), 0) << "the layout stopped the figure and wiped the area";
}

}  // namespace
}  // namespace window_testing
