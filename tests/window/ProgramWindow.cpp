/*
 * Runs the real program in a child process and drives its window from outside, with X command-line
 * tools run in the same environment as the program. Start must succeed first: it finds the window
 * id that the geometry, property and click calls pass to those tools. Screenshots go to files
 * named after the running test, and whether they stay is decided when their owner is destroyed.
 * The pixel helpers at the end compare such pictures by colour alone, ignoring alpha.
 */
#include "ProgramWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace window_testing {

using namespace std::chrono_literals;

namespace {

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// Reads the first whole number after the label, so "Width: 800" gives 800; -1 when the label is
// not found. The label is escaped because it is matched as plain text.
int NumberAfter(const QString& text, const QString& label) {
  const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(R"(\s*(-?\d+))"));
  const QRegularExpressionMatch match = pattern.match(text);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Gives an empty string when the parent is the root window, and also when the tool's output names
// no parent; both end the climb in FrameArea.
QString ParentOf(const QProcessEnvironment& environment, const QString& window) {
  const QString tree = RunCommandIn(environment, "xwininfo", {"-tree", "-id", window}).Output;
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral(R"(Parent window id: (0x[0-9a-fA-F]+)( \(the root window\))?)")).match(tree);
  if (!match.hasMatch() || !match.captured(2).isEmpty()) return {};
  return match.captured(1);
}

QRect GeometryOf(const QProcessEnvironment& environment, const QString& window) {
  const QString info = RunCommandIn(environment, "xwininfo", {"-id", window}).Output;
  return QRect(NumberAfter(info, "Absolute upper-left X:"), NumberAfter(info, "Absolute upper-left Y:"),
               NumberAfter(info, "Width:"), NumberAfter(info, "Height:"));
}

// Makes the name fit for a file: the '/' of a parameterised test would otherwise be read as a
// folder, so "Colours/Table.Runs/Red" becomes "Colours_Table.Runs_Red".
QString TestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()) : QStringLiteral("window");
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
  return name;
}

}  // namespace

TCommandResult RunCommand(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout) {
  return RunCommandIn(QProcessEnvironment::systemEnvironment(), program, arguments, timeout);
}

// The timeout applies to the start and to the finish separately, so a call can take about twice as
// long. An exit code of -1 means that the command did not start, timed out or crashed; in the
// first two cases Output holds a message instead of the command's text.
TCommandResult RunCommandIn(const QProcessEnvironment& environment, const QString& program,
                            const QStringList& arguments, std::chrono::milliseconds timeout) {
  const int timeoutMilliseconds = int(timeout.count());
  QProcess process;
  process.setProcessEnvironment(environment);
  // Errors go straight to the test's log, so that Output holds only what the callers parse.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  if (!process.waitForStarted(timeoutMilliseconds)) return {-1, QStringLiteral("could not start ") + program};
  if (!process.waitForFinished(timeoutMilliseconds)) {
    process.kill();
    // Waits for the killed process to be gone before the QProcess is destroyed.
    process.waitForFinished();
    return {-1, program + QStringLiteral(" timed out")};
  }
  const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output};
}

void Sleep(std::chrono::milliseconds duration) { QThread::msleep(static_cast<unsigned long>(duration.count())); }

TProgramWindow::TProgramWindow(QProcessEnvironment environment) : FEnvironment(std::move(environment)) {
  // The test itself runs on Qt's offscreen platform; the program must not.
  FEnvironment.remove("QT_QPA_PLATFORM");
  // QProcess takes a copy, so the variable has to be removed before this call.
  FProcess.setProcessEnvironment(FEnvironment);
  FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
}

// A program still running at the end of a test is killed, so that its window does not stay on the
// screen for the next one.
TProgramWindow::~TProgramWindow() {
  if (FProcess.state() == QProcess::NotRunning) return;
  FProcess.kill();
  FProcess.waitForFinished(5000);
}

::testing::AssertionResult TProgramWindow::Start(const QStringList& arguments) {
  // Taken before the launch, so MillisecondsSinceStart includes the time the process needs to come
  // up.
  FStartedAt = Now();
  FProcess.start(QStringLiteral(AG_PROGRAM), arguments);
  if (!FProcess.waitForStarted(5000))
    return ::testing::AssertionFailure() << "could not start " << AG_PROGRAM;
  const QString pid = QString::number(FProcess.processId());
  while (Now() - FStartedAt < 10000) {
    // With --all a window must meet every condition: visible, of this process and with exactly
    // this title.
    const TCommandResult found = RunCommandIn(FEnvironment,
        "xdotool", {"search", "--all", "--onlyvisible", "--pid", pid, "--name", "^" + kTitle + "$"});
    const QStringList windows = found.Output.split('\n', Qt::SkipEmptyParts);
    // Only a single match is accepted; with none or several the search is repeated until the 10 s
    // are over.
    if (windows.size() == 1) {
      FWindow = windows.front().trimmed();
      return ::testing::AssertionSuccess();
    }
    // Checked after the search, so a program that ended early is reported at once with its exit
    // code instead of after the full wait.
    if (FProcess.state() == QProcess::NotRunning)
      return ::testing::AssertionFailure() << "the program ended before it showed its window, exit code "
                                           << FProcess.exitCode();
    Sleep(50ms);
  }
  return ::testing::AssertionFailure() << "no window titled \"" << kTitle.toStdString() << "\" within 10 s";
}

qint64 TProgramWindow::MillisecondsSinceStart() const { return Now() - FStartedAt; }

QRect TProgramWindow::ClientArea() const { return GeometryOf(FEnvironment, FWindow); }

QRect TProgramWindow::FrameArea() const {
  QString outermost = FWindow;
  // Climbs from parent to parent up to the last window below the root, which includes a window
  // manager's frame if there is one. Without a frame the result equals ClientArea.
  for (QString parent = ParentOf(FEnvironment, outermost); !parent.isEmpty(); parent = ParentOf(FEnvironment, parent))
    outermost = parent;
  return GeometryOf(FEnvironment, outermost);
}

QRect TProgramWindow::DrawingArea() const {
  const QRect client = ClientArea();
  // The fixed margins leave the rest to the drawing area: a client of 1000 x 700 gives 684 x 624.
  return QRect(client.topLeft() + places::kDrawingArea, QSize(client.width() - 316, client.height() - 76));
}

QString TProgramWindow::Name() const {
  return RunCommandIn(FEnvironment, "xdotool", {"getwindowname", FWindow}).Output.trimmed();
}

QString TProgramWindow::Property(const QString& name) const {
  return RunCommandIn(FEnvironment, "xprop", {"-id", FWindow, name}).Output.trimmed();
}

// Reads the state up to 40 times, 50 ms apart, so it waits about 2 s plus the time of the
// commands. The last state read is returned even if the wait failed, so the caller has to check
// it.
QString TProgramWindow::WaitForState(const QString& atom, bool present) const {
  QString state = Property("_NET_WM_STATE");
  for (int attempt = 1; attempt < 40 && state.contains(atom) != present; ++attempt) {
    Sleep(50ms);
    state = Property("_NET_WM_STATE");
  }
  return state;
}

void TProgramWindow::Click(QPoint client, int button) const {
  // One xdotool run does all three steps in order; the final move parks the pointer at the resting
  // spot, away from what was clicked.
  Xdotool({"mousemove", "--window", FWindow, QString::number(client.x()), QString::number(client.y()), "click",
           QString::number(button), "mousemove", "--window", FWindow, QString::number(places::kRestingSpot.x()),
           QString::number(places::kRestingSpot.y())});
}

// No window is named, so the key goes to whichever window has the focus.
void TProgramWindow::PressKey(const QString& key) const { Xdotool({"key", key}); }

void TProgramWindow::Xdotool(const QStringList& arguments) const {
  const TCommandResult result = RunCommandIn(FEnvironment, "xdotool", arguments);
  EXPECT_EQ(result.ExitCode, 0) << "xdotool " << arguments.join(' ').toStdString();
}

// Gives -1 both when the wait fails and when the program crashed.
int TProgramWindow::WaitForExit(std::chrono::milliseconds timeout) {
  if (!FProcess.waitForFinished(int(timeout.count()))) return -1;
  return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

namespace {

QImage ImportRoot(const QString& path) {
  const TCommandResult result = RunCommand("import", {"-window", "root", path});
  EXPECT_EQ(result.ExitCode, 0) << "import -window root " << path.toStdString();
  // The 32-bit format is what CountColour and SameInside rely on when they read rows as QRgb.
  return QImage(path).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TScreenshots::TScreenshots(TShooter shooter) : FShooter(shooter ? std::move(shooter) : TShooter(ImportRoot)) {
  QDir().mkpath(QStringLiteral(AG_ARTEFACTS));
  FPrefix = QStringLiteral(AG_ARTEFACTS) + "/" + TestName();
}

// Must run while the test is still the current one: without a current test nothing counts as
// failed, and the pictures are removed.
TScreenshots::~TScreenshots() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const bool failed = test && test->result() && test->result()->Failed();
  if (failed) {
    std::cout << "screenshots kept:\n";
    for (const QString& path : FPaths) std::cout << "  " << path.toStdString() << "\n";
    return;
  }
  if (std::getenv("AG_KEEP_SCREENSHOTS")) return;
  for (const QString& path : FPaths) QFile::remove(path);
}

QString TScreenshots::NextPath(const QString& label) {
  // The number is padded to two digits so that names sort in the order taken: the third picture,
  // labelled "open", ends in "-03-open.png".
  const QString path = QStringLiteral("%1-%2-%3.png").arg(FPrefix).arg(++FCount, 2, 10, QChar('0')).arg(label);
  FPaths.push_back(path);
  return path;
}

QImage TScreenshots::Take(const QString& label) {
  FLastPath = NextPath(label);
  QImage shot = FShooter(FLastPath);
  std::cout << "screenshot: " << FLastPath.toStdString() << std::endl;
  return shot;
}

// Overwrites one file on every call, so polling the screen does not pile up pictures; the path is
// listed once for the clean-up.
QImage TScreenshots::Peek() {
  FLastPath = FPrefix + QStringLiteral("-latest.png");
  if (std::find(FPaths.begin(), FPaths.end(), FLastPath) == FPaths.end()) FPaths.push_back(FLastPath);
  return FShooter(FLastPath);
}

// Gives the picture of the last Peek a numbered name of its own, so Peek has to come first.
void TScreenshots::KeepLatest(const QString& label) {
  const QString latest = FPrefix + QStringLiteral("-latest.png");
  FLastPath = NextPath(label);
  // QFile::copy refuses to overwrite, and an earlier run may have left a file of this name.
  QFile::remove(FLastPath);
  EXPECT_TRUE(QFile::copy(latest, FLastPath)) << "copying " << latest.toStdString();
  std::cout << "screenshot: " << FLastPath.toStdString() << std::endl;
}

void PrintTo(const TRgb& colour, std::ostream* out) {
  *out << "RGB(" << colour.Red << ", " << colour.Green << ", " << colour.Blue << ")";
}

TRgb ColourAt(const QImage& screen, QPoint point) {
  // No real pixel has negative parts, so a point off the screen never equals an expected colour.
  if (!screen.valid(point)) return TRgb{-1, -1, -1};
  const QRgb pixel = screen.pixel(point);
  return TRgb{qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

int CountColour(const QImage& screen, const QRect& area, const TRgb& colour) {
  const QRgb wanted = qRgb(colour.Red, colour.Green, colour.Blue);
  // Clipping keeps the row reads within the image; an area wholly outside leaves an empty
  // rectangle and a count of 0.
  const QRect inside = area.intersected(screen.rect());
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    // qRgb sets the alpha to 255, so the pixel's is forced to the same: 0x00102030 counts as
    // RGB(16, 32, 48).
    for (int x = inside.left(); x <= inside.right(); ++x) count += (row[x] | 0xFF000000u) == wanted;
  }
  return count;
}

// Images of different sizes are never the same, whatever the area. An area wholly outside the
// images compares nothing and gives true.
bool SameInside(const QImage& first, const QImage& second, const QRect& area) {
  if (first.size() != second.size()) return false;
  const QRect inside = area.intersected(first.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((a[x] | 0xFF000000u) != (b[x] | 0xFF000000u)) return false;
  }
  return true;
}

}  // namespace window_testing
