#pragma once
// Runs of the drawing loop on the smallest drawing area, played with the play
// button and followed from a watch in every one of the run's pumps
// (TPumpWatch): the watch counts the passes, performs the test's input when
// its pass has come, and stops the run. Hooks on the controls note at which
// pass every setting changed, and a trace works out, with the engine's
// arithmetic alone, where each pass's point lies.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MainFormFixture.h"
#include "driver/HandlerHook.h"
#include "driver/PumpWatch.h"

namespace testing_support {

// The smallest window the layout allows gives a 184 x 424 drawing area.
constexpr int kClientWidth = 500;
constexpr int kClientHeight = 500;
constexpr int kAreaWidth = kClientWidth - 316;
constexpr int kAreaHeight = kClientHeight - 76;
constexpr int kFramePoints = TMainForm::kFramePoints;

// Z4 counts the passes: its step stays at 0.001 rad per point in every test,
// and the figures here leave it out (G2 and G4 at 0 in formula 3).
constexpr int kCounterStep = 1000;
constexpr double kCounterRadians = kCounterStep / 1e6;

struct TLoopSettings {
  int Formula = 3;
  std::array<int, 4> Gains{100, 0, 0, 0};
  std::array<int, 4> Steps{10000, 0, 0, kCounterStep};  // S1, S2, s3, S4
  bool Direct = false;   // ff down
  bool Points = false;   // sbPts down
  int MarkerSlider = 50;  // sFP
  friend bool operator==(const TLoopSettings&, const TLoopSettings&) = default;
};

// X = sin(Z1), Y = 0: a horizontal stroke, out and back, 0.01 rad a point.
TLoopSettings Stroke();
// X = sin(Z1), Y = cos(Z1): a circle of radius 1.4 * 184 / 6 = 43 pixels.
TLoopSettings Circle();
TLoopSettings WithMarkers(TLoopSettings settings, int markerSlider);
TLoopSettings Direct(TLoopSettings settings);

platform::TRadioButton* FormulaButton(const TMainForm& form, int formula);
TLoopSettings ReadSettings(const TMainForm& form);
void ApplySettings(TMainForm& form, const TLoopSettings& settings);

// A form after start-up, laid out at the smallest window and settled, so that
// a run meets a freshly rebuilt drawing area: black with its border, and a new,
// white buffer.
std::unique_ptr<TMainForm> SettledSmallForm();

// Plays a figure and follows the run, as described at the top of the file.
class TScriptedRun {
 public:
  explicit TScriptedRun(TMainForm& form);

  // `action` runs in the first pump that finds `passes` points drawn.
  void At(int passes, std::function<void()> action) { FActions.push_back({passes, std::move(action), false}); }

  // Plays and pumps until the run has ended; the stop is requested once
  // `passes` points are drawn, so the run draws that many or one more.
  void PlayUntil(int passes);

  int PassesDone() const;

  // A change seen after `d` passes applies from pass d + 1 on.
  const TLoopSettings& SettingsOfPass(int pass) const;

  // Every change of a setting during the run, with the passes drawn before it.
  std::vector<std::pair<int, TLoopSettings>> Changes;

 private:
  struct TAction {
    int Passes;
    std::function<void()> Action;
    bool Done;
  };

  void NoteSettings();
  void OnPump();

  TMainForm& FForm;
  std::deque<driver::THook<platform::TNotifyEvent>> FHooks;
  std::vector<TAction> FActions;
  driver::TPumpWatch FPump;
  QElapsedTimer FClock;
  TLoopSettings FInitial;
  double FCounterStart = 0.0;
  int FStopAt = 0;
  bool FStarted = false;
  bool FTimedOut = false;
};

// Where the run's points lie, pass by pass: the engine's arithmetic with the
// settings each pass had, from the phases and the drawing area before the run.
class TTrace {
 public:
  explicit TTrace(const TMainForm& form);

  // Works out the points of every pass the run drew.
  void Follow(const TScriptedRun& run);

  platform::TPoint Centre() const { return FCentre; }
  platform::TPoint PointOfPass(int pass) const;
  // The same point before its rounding to a pixel, as an offset from the centre.
  engine::TExactOffset ExactOfPass(int pass) const { return FExact[std::size_t(pass - 1)]; }
  // The phases after the last pass followed.
  const engine::TPhases& Phases() const { return FPhases; }

  platform::TPoint PointAt(const engine::TPhases& phases, const TLoopSettings& settings) const;
  engine::TExactOffset ExactAt(const engine::TPhases& phases, const TLoopSettings& settings) const;

 private:
  engine::TPhases FPhases;
  int FWidth;
  platform::TPoint FCentre;
  std::vector<engine::TExactOffset> FExact;  // the point of each pass, the first pass at [0]
};

std::string Hex(platform::TColor color);
bool ColorNear(const platform::TCanvas& canvas, platform::TPoint at, platform::TColor color, int radius);

}  // namespace testing_support
