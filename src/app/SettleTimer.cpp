// The settle timer: its first tick launches the demonstration figure; after
// every layout it keeps the figure stopped, counts its ticks in the X caption
// and, on the eleventh, rebuilds the drawing area at its settled size.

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

// As the demonstration starts: the settle timer off, every control set and
// every readout written, a fresh drawing area, the run inside this tick.
void TMainForm::LaunchStartFigure(const figure_export::TFigureRecipe& recipe) {
  tmr->SetEnabled(false);
  FAutoStarted = true;
  SetFigure(recipe);
  S1Change(nullptr);
  S2Change(nullptr);
  s3Change(nullptr);
  S4Change(nullptr);
  ResetDrawingArea();
  playClick(nullptr);
}

// The demonstration has the settings of preset 21, reached its own way: the
// formula first, the readouts written even where a value did not change, and
// a fresh drawing area. Its drawing loop runs inside this tick's handler.
void TMainForm::LaunchDemonstration() {
  const presets::TPreset& demonstration = *presets::FindPreset(false, presets::kDemonstrationPreset);
  tmr->SetEnabled(false);
  FAutoStarted = true;
  FPhase = demonstration.Phases;
  r3->SetChecked(true);
  S1->SetValue(demonstration.S1);
  S2->SetValue(demonstration.S2);
  s3->SetValue(demonstration.s3);
  S4->SetValue(demonstration.S4);
  S1Change(nullptr);
  S2Change(nullptr);
  s3Change(nullptr);
  S4Change(nullptr);
  ResetDrawingArea();
  playClick(nullptr);
}

