#pragma once
// The program as a person meets it: the real executable on the current X
// display, found by its window title, driven with xdotool and looked at
// through screenshots of the whole screen.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/ProgramIdentity.h"

namespace window_testing {

inline const QString kTitle = QString::fromUtf8(identity::kTitle);

struct TCommandResult {
  int ExitCode = -1;  // -1: did not start, timed out or crashed
  QString Output;     // standard output
};

// Runs a helper program (xdotool, xprop, xwininfo, import) to its end, in
// this process's environment or in the given one.
TCommandResult RunCommand(const QString& program, const QStringList& arguments,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));
TCommandResult RunCommandIn(const QProcessEnvironment& environment, const QString& program,
                            const QStringList& arguments, std::chrono::milliseconds timeout = std::chrono::seconds(10));

void Sleep(std::chrono::milliseconds duration);

// The same in int milliseconds, for the callers that still count so (the X
// and Weston sessions).
inline TCommandResult RunCommandIn(const QProcessEnvironment& environment, const QString& program,
                                   const QStringList& arguments, int timeoutMilliseconds) {
  return RunCommandIn(environment, program, arguments, std::chrono::milliseconds(timeoutMilliseconds));
}
inline void Sleep(int milliseconds) { Sleep(std::chrono::milliseconds(milliseconds)); }

// Where the controls stand in the client area of the window. The panels dock
// inside pnMain's one-pixel bevel: PnTop starts at (1, 1), pnLeft at (1, 33),
// the drawing area pb at (242, 33); pnMidBottom lies at (39, 352) in pnLeft.
namespace places {
inline constexpr QPoint kTopPanel{1, 1};
inline constexpr QPoint kLeftPanel{1, 33};
inline constexpr QPoint kDrawingArea{242, 33};
inline constexpr QPoint kPlayPanel = kLeftPanel + QPoint(39, 352);

// Centre of a control given by its left, top, width and height in its parent.
constexpr QPoint Centre(QPoint parent, int left, int top, int width, int height) {
  return parent + QPoint(left + width / 2, top + height / 2);
}

inline constexpr QPoint kScheme1 = Centre(kTopPanel, 16, 10, 12, 14);
inline constexpr QPoint kScheme2 = Centre(kTopPanel, 29, 10, 14, 14);
inline constexpr QPoint kScheme3 = Centre(kTopPanel, 44, 10, 14, 14);
inline constexpr QPoint kPoints = Centre(kLeftPanel, 16, 292, 56, 17);
inline constexpr QPoint kFlicker = Centre(kLeftPanel, 16, 316, 56, 19);
inline constexpr QPoint kStop = Centre(kPlayPanel, 50, 8, 31, 20);
inline constexpr QPoint kPlay = Centre(kPlayPanel, 82, 8, 31, 20);
inline constexpr QPoint kClose = Centre(kLeftPanel, 160, 432, 65, 19);
// Presets 1..20 in two columns of touching 65 x 17 buttons: odd numbers at
// Left 99, even ones at Left 165, row k at Top 170 + 17 (k - 1).
constexpr QPoint PresetButton(int number) {
  return Centre(kLeftPanel, number % 2 == 1 ? 99 : 165, 170 + 17 * ((number - 1) / 2), 65, 17);
}
// A spot of pnLeft below every control, where the pointer rests between actions.
inline constexpr QPoint kRestingSpot = kLeftPanel + QPoint(120, 480);
}  // namespace places

// One run of the program, ended (killed, if it still runs) on destruction. It
// and the helper programs that look at it run in `environment`: by default
// this process's, whose DISPLAY names the X server.
class TProgramWindow {
 public:
  explicit TProgramWindow(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
  ~TProgramWindow();
  TProgramWindow(const TProgramWindow&) = delete;
  TProgramWindow& operator=(const TProgramWindow&) = delete;

  // Starts the program with `arguments` and waits until its window is mapped.
  ::testing::AssertionResult Start(const QStringList& arguments = {});
  const QString& Window() const { return FWindow; }
  qint64 MillisecondsSinceStart() const;

  // The client area on the screen, from xwininfo.
  QRect ClientArea() const;
  // The window manager's frame around it: the top-level ancestor of the window.
  QRect FrameArea() const;
  // The drawing area pb on the screen: (242, 33) in the client area,
  // (client width - 316) x (client height - 76).
  QRect DrawingArea() const;
  QString Name() const;
  QString Property(const QString& name) const;  // xprop's text for one property
  // The window manager's _NET_WM_STATE once `atom` is in it (`present`) or
  // not, read every 50 ms for up to 2 s; the last reading either way.
  QString WaitForState(const QString& atom, bool present) const;

  // Mouse and keys through the X server. Points are client coordinates; after
  // a click the pointer moves to a resting spot so that no tooltip opens.
  void Click(QPoint client, int button = 1) const;
  void PressKey(const QString& key) const;
  // Runs one xdotool command line, for actions that must follow one another
  // without a pause.
  void Xdotool(const QStringList& arguments) const;

  // Waits for the program to end; its exit code, or -1 if it did not end
  // normally within `timeout`.
  int WaitForExit(std::chrono::milliseconds timeout);

 private:
  QProcessEnvironment FEnvironment;
  QProcess FProcess;
  QString FWindow;
  qint64 FStartedAt = 0;
};

// Screenshots of the whole screen, written to the artefact folder as
// <test>-<n>-<label>.png. Those of a passing test are removed at its end
// unless AG_KEEP_SCREENSHOTS is set; those of a failing one are kept and listed.
class TScreenshots {
 public:
  // Writes the whole screen to the given path and returns it.
  using TShooter = std::function<QImage(const QString& path)>;
  // By default the screen of the current X display.
  explicit TScreenshots(TShooter shooter = {});
  ~TScreenshots();
  QImage Take(const QString& label);
  // For polling: always the same file, <test>-latest.png.
  QImage Peek();
  // Keeps the latest polled screenshot under its own name, as Take would.
  void KeepLatest(const QString& label);
  const QString& LastPath() const { return FLastPath; }

 private:
  QString NextPath(const QString& label);

  TShooter FShooter;
  QString FPrefix;
  QString FLastPath;
  int FCount = 0;
  std::vector<QString> FPaths;
};

// Pixels, judged exactly.
struct TRgb {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};
void PrintTo(const TRgb& colour, std::ostream* out);

inline constexpr TRgb kBlack{0, 0, 0};
inline constexpr TRgb kLime{0, 255, 0};
inline constexpr TRgb kBlue{0, 0, 255};
inline constexpr TRgb kStartPanelColour{64, 221, 255};
constexpr TRgb Red(int red) { return TRgb{red, 0, 0}; }

// The drawing area without its frame border.
inline QRect Interior(const QRect& drawingArea) { return drawingArea.adjusted(16, 16, -16, -16); }

TRgb ColourAt(const QImage& screen, QPoint point);
int CountColour(const QImage& screen, const QRect& area, const TRgb& colour);
// Whether two screenshots agree on every pixel of `area`.
bool SameInside(const QImage& first, const QImage& second, const QRect& area);

}  // namespace window_testing
