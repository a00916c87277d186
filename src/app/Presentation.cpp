// Presentation: the drawing area alone, filling the screen, the figure kept
// running; and the cycle that moves on to a new figure every so many seconds,
// for a screensaver or a display wall.
//
// Going in or out changes the drawing area's size, and so comes with the
// stop, the settle period and the rebuild of any resize. What goes on is the
// figure: where one was running (or the presentation began at start-up),
// the rebuild that ends the settle period starts it again from its settings.

#include <string>

#include "app/MainForm.h"
#include "presets/PresetBanks.h"

using namespace platform;

namespace {

// The panels around the drawing area, which presentation hides.
constexpr TPanel* TMainForm::*kFramePanels[] = {&TMainForm::PnTop, &TMainForm::pnLeft, &TMainForm::pnRight,
                                                &TMainForm::pnBottom};

}  // namespace

void TMainForm::TogglePresentation() {
  if (FPresenting)
    LeavePresentation();
  else
    EnterPresentation();
}

// Also before the window is first shown (--present): it then opens full
// screen, laid out at that size before the first settle tick.
void TMainForm::EnterPresentation() {
  if (FPresenting) return;
  FPresenting = true;
  FFullScreenBeforePresenting = FullScreen();
  if (FRunDepth > 0 || !FAutoStarted) FResumeAfterRebuild = true;
  ShowFramePanels(false);
  SetPointerHidesAtRest(true);
  SetFullScreen(true);
  LayOut();
}

void TMainForm::LeavePresentation() {
  if (!FPresenting) return;
  FPresenting = false;
  if (FRunDepth > 0) FResumeAfterRebuild = true;
  ShowFramePanels(true);
  SetPointerHidesAtRest(false);
  if (!FFullScreenBeforePresenting) SetFullScreen(false);
  LayOut();
}

// pnMain's bevel goes with the panels, so that the border is the screen's edge.
void TMainForm::ShowFramePanels(bool show) {
  for (TPanel* TMainForm::*panel : kFramePanels) (this->*panel)->SetVisible(show);
  pnMain->SetBevelOuter(show ? TBevelCut::bvLowered : TBevelCut::bvNone);
}

// Called by the settle timer once its rebuild is done.
void TMainForm::ResumeAfterRebuild() {
  if (!FResumeAfterRebuild) return;
  FResumeAfterRebuild = false;
  playClick(nullptr);
}

void TMainForm::StartCycle(int seconds, bool throughBank) {
  FCycleThroughBank = throughBank;
  if (!FCycle) {
    FCycle = new TTimer(this);
    FCycle->SetEnabled(false);
    FCycle->OnTimer = [this](TObject*) { NextCycleFigure(); };
  }
  FCycle->SetInterval(seconds * 1000);
  FCycle->SetEnabled(true);
}

// The next figure takes over the running one in place: the loop reads the
// new settings from its next point on, so cycling never nests runs. Where no
// figure runs (nor is about to after a rebuild), the new one is started.
void TMainForm::NextCycleFigure() {
  if (FCycleThroughBank) {
    FCyclePreset = FCyclePreset % presets::kPresetCount + 1;
    SetFigure(PresetRecipe(FCyclePreset));
    Lbl->SetCaption(std::to_string(FCyclePreset));
  } else {
    SetFigure(RandomRecipe());
  }
  if (FRunDepth == 0 && !FResumeAfterRebuild && !tmr->Enabled()) playClick(nullptr);
}
