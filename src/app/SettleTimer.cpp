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
    return;
  }
  if (!FAutoStarted) LaunchDemonstration();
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

