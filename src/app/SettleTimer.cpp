// The settle timer: its first tick launches the demonstration figure; after
// every layout it keeps the figure stopped, counts its ticks in the X caption
// and, on the eleventh, rebuilds the drawing area at its settled size.

#include <functional>
#include <string>

#include "app/MainForm.h"
#include "presets/PresetBanks.h"

using namespace platform;

namespace {

// The tick whose count reaches this rebuilds the drawing area and ends the
// settle period; the interval is set by the layout.
constexpr int kSettleTicks = 11;

}  // namespace

void TMainForm::tmrTimer(TObject*) {
  FStopRequested = true;
  ++FTickCount;
  Xl->SetCaption(std::to_string(FTickCount));
  if (FTickCount >= kSettleTicks) {
    tmr->SetEnabled(false);
    FTickCount = 0;
    ResetDrawingArea();
    ResumeAfterRebuild();
    return;
  }
  if (!FAutoStarted) LaunchFirstFigure();
}

// The demonstration, unless the command line asked for another figure; a
// figure file that could not be used is named in a message over the window,
// and the demonstration starts all the same.
void TMainForm::LaunchFirstFigure() {
  if (!FStart.Problem.empty()) Application->ShowNote(FStart.Problem);
  if (FStart.RandomFigure) FStart.Figure = RandomRecipe();
  if (FStart.Figure)
    LaunchStartFigure(*FStart.Figure);
  else
    LaunchDemonstration();
}

// A first figure starts as the demonstration does: the settle timer off, the
// figure's settings, every readout written even where a value did not
// change, a fresh drawing area, and its drawing loop inside this tick's
// handler.
void TMainForm::LaunchFirst(const std::function<void()>& setFigure) {
  tmr->SetEnabled(false);
  FAutoStarted = true;
  setFigure();
  S1Change(nullptr);
  S2Change(nullptr);
  s3Change(nullptr);
  S4Change(nullptr);
  ResetDrawingArea();
  playClick(nullptr);
}

void TMainForm::LaunchStartFigure(const figure_export::TFigureRecipe& recipe) {
  LaunchFirst([&] { SetFigure(recipe); });
}

// The demonstration has the settings of preset 21, reached its own way: the
// formula first, then the steps.
void TMainForm::LaunchDemonstration() {
  const presets::TPreset& demonstration = *presets::FindPreset(false, presets::kDemonstrationPreset);
  LaunchFirst([&] {
    FPhase = demonstration.Phases;
    r3->SetChecked(true);
    S1->SetValue(demonstration.S1);
    S2->SetValue(demonstration.S2);
    s3->SetValue(demonstration.s3);
    S4->SetValue(demonstration.S4);
  });
}
