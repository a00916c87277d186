/*
 * Plays a scripted run of the main form's drawing loop and works out separately where its points
 * should fall. PlayUntil records the counter phase and the settings, posts the play click and
 * pumps; inside those pumps OnPump performs the actions that are due and requests the stop, while
 * the control hooks call NoteSettings to log changes by pass. A TTrace has to be built before the
 * run, because it copies the starting phases, and follows the run afterwards from that log.
 */
#include "ScriptedRun.h"
#include "driver/Events.h"

#include <cmath>
#include <cstdio>

#include "driver/MainWindow.h"

using namespace platform;
using namespace std::chrono_literals;

namespace testing_support {

TLoopSettings Stroke() { return TLoopSettings{}; }
TLoopSettings Circle() {
  TLoopSettings settings;
  settings.Gains = {100, 0, 100, 0};
  return settings;
}
TLoopSettings WithMarkers(TLoopSettings settings, int markerSlider) {
  settings.Points = true;
  settings.MarkerSlider = markerSlider;
  return settings;
}
TLoopSettings Direct(TLoopSettings settings) {
  settings.Direct = true;
  return settings;
}

TRadioButton* FormulaButton(const TMainForm& form, int formula) {
  TRadioButton* buttons[] = {form.r1, form.r2, form.r3, form.r4, form.r5};
  // Formulas count from 1, so formula 3 takes buttons[2], which is r3. A value outside 1 to 5
  // would index outside the array.
  return buttons[formula - 1];
}

TLoopSettings ReadSettings(const TMainForm& form) {
  return TLoopSettings{form.SelectedFormula(),
                       {form.sG1->Value(), form.sG2->Value(), form.sG3->Value(), form.sG4->Value()},
                       {form.S1->Value(), form.S2->Value(), form.s3->Value(), form.S4->Value()},
                       form.ff->Down(),
                       form.sbPts->Down(),
                       form.sFP->Value()};
}

void ApplySettings(TMainForm& form, const TLoopSettings& settings) {
  FormulaButton(form, settings.Formula)->SetChecked(true);
  TRxSlider* gains[] = {form.sG1, form.sG2, form.sG3, form.sG4};
  for (int i = 0; i < 4; ++i) gains[i]->SetValue(settings.Gains[std::size_t(i)]);
  form.S1->SetValue(settings.Steps[0]);
  form.S2->SetValue(settings.Steps[1]);
  form.s3->SetValue(settings.Steps[2]);
  form.S4->SetValue(settings.Steps[3]);
  form.ff->SetDown(settings.Direct);
  form.sbPts->SetDown(settings.Points);
  form.sFP->SetValue(settings.MarkerSlider);
}

std::unique_ptr<TMainForm> SettledSmallForm() {
  auto form = CreateMainForm();
  // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value and
  // this function has to return the form.
  EXPECT_TRUE(driver::SettleAtClientSize(form.get(), kClientWidth, kClientHeight));
  EXPECT_EQ(form->pb->Width(), kAreaWidth);
  EXPECT_EQ(form->pb->Height(), kAreaHeight);
  return form;
}

TScriptedRun::TScriptedRun(TMainForm& form) : FForm(form), FPump([this] { OnPump(); }) {
  auto note = [this] { NoteSettings(); };
  for (TSpeedButton* button : {form.ff, form.bnk, form.sbPts}) FHooks.emplace_back(button->OnClick, nullptr, note);
  for (TRadioButton* radio : {form.r1, form.r2, form.r3, form.r4, form.r5})
    FHooks.emplace_back(radio->OnClick, nullptr, note);
  for (TRxSlider* slider : {form.S1, form.S2, form.s3, form.S4, form.sG1, form.sG2, form.sG3, form.sG4, form.sFP})
    FHooks.emplace_back(slider->OnChange, nullptr, note);
}

void TScriptedRun::PlayUntil(int passes) {
  FStopAt = passes;
  FCounterStart = FForm.Phase()[3];
  FInitial = ReadSettings(FForm);
  FClock.start();
  FPump.Start();
  driver::PostClick(FForm.play);
  // Waiting for FStarted keeps the zero depth before the posted click arrives from passing for the
  // end of the run. The 120 s leave a run that OnPump stops at 60 s time to unwind.
  const bool ended = driver::PumpUntil([this] { return FStarted && FForm.RunDepth() == 0; }, 120s);
  FPump.Stop();
  ASSERT_TRUE(ended) << "the run did not end";
  ASSERT_FALSE(FTimedOut) << "the run was stopped by the test's time limit";
  for (const auto& action : FActions) ASSERT_TRUE(action.Done) << "the action at pass " << action.Passes;
}

int TScriptedRun::PassesDone() const {
  // Rounding absorbs the error of the summed steps: a difference of 0.2499999 rad gives 249.9999
  // and counts as 250 passes. This holds only while S4 stays at kCounterStep.
  return int(std::lround((FForm.Phase()[3] - FCounterStart) / kCounterRadians));
}

const TLoopSettings& TScriptedRun::SettingsOfPass(int pass) const {
  const TLoopSettings* settings = &FInitial;
  // Entries are in order of passes, so the last match wins. With changes after 10 and 25 passes,
  // pass 10 still has FInitial, pass 11 the first change and pass 26 the second.
  for (const auto& [passesDone, changed] : Changes)
    if (passesDone < pass) settings = &changed;
  return *settings;
}

void TScriptedRun::NoteSettings() {
  if (FForm.RunDepth() == 0) return;
  const TLoopSettings now = ReadSettings(FForm);
  const TLoopSettings& last = Changes.empty() ? FInitial : Changes.back().second;
  // An event that leaves the settings as they were adds no entry.
  if (!(now == last)) Changes.emplace_back(PassesDone(), now);
}

void TScriptedRun::OnPump() {
  if (FForm.RunDepth() == 0) return;
  FStarted = true;
  const int passes = PassesDone();
  for (auto& action : FActions) {
    if (action.Done || passes < action.Passes) continue;
    // Marked before the call, so that an action that pumps events itself is not started again by a
    // nested OnPump. An action must not call At, which could reallocate the vector under this
    // loop.
    action.Done = true;
    action.Action();
  }
  if (passes >= FStopAt) FForm.SpeedButton50Click(nullptr);
  if (FClock.elapsed() > 60000) {
    FTimedOut = true;
    FForm.SpeedButton50Click(nullptr);
  }
}

TTrace::TTrace(const TMainForm& form)
    : FPhases(form.Phase()), FWidth(form.pb->Width()), FCentre{FWidth / 2, form.pb->Height() / 2} {}

void TTrace::Follow(const TScriptedRun& run) {
  for (int pass = 1; pass <= run.PassesDone(); ++pass) {
    const TLoopSettings& settings = run.SettingsOfPass(pass);
    // The point is taken before the phases advance, so pass 1 lies at the phases copied by the
    // constructor.
    FExact.push_back(ExactAt(FPhases, settings));
    const auto& steps = settings.Steps;
    engine::AdvancePhases(FPhases, engine::TOscillatorSteps{steps[0], steps[1], steps[2], steps[3]});
  }
}

TPoint TTrace::PointOfPass(int pass) const {
  const engine::TPixelOffset offset = engine::Rounded(ExactOfPass(pass));
  return TPoint{FCentre.X + offset.dx, FCentre.Y + offset.dy};
}

TPoint TTrace::PointAt(const engine::TPhases& phases, const TLoopSettings& settings) const {
  const engine::TGains gains =
      engine::GainsOf(settings.Gains[0], settings.Gains[1], settings.Gains[2], settings.Gains[3]);
  const engine::TMixedPoint mixed = engine::Mix(settings.Formula, engine::OutputsOf(phases), gains);
  const engine::TPixelOffset offset = engine::PixelOffsetOf(mixed, engine::ScaleOf(settings.Formula), FWidth);
  return TPoint{FCentre.X + offset.dx, FCentre.Y + offset.dy};
}

engine::TExactOffset TTrace::ExactAt(const engine::TPhases& phases, const TLoopSettings& settings) const {
  const engine::TGains gains =
      engine::GainsOf(settings.Gains[0], settings.Gains[1], settings.Gains[2], settings.Gains[3]);
  const engine::TMixedPoint mixed = engine::Mix(settings.Formula, engine::OutputsOf(phases), gains);
  return engine::ExactOffsetOf(mixed, engine::ScaleOf(settings.Formula), FWidth);
}

std::string Hex(TColor color) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", unsigned(color));
  return text;
}

// The tolerance is in position only: radius 1 looks at 9 pixels, and one of them must have exactly
// this colour.
bool ColorNear(const TCanvas& canvas, TPoint at, TColor color, int radius) {
  for (int y = at.Y - radius; y <= at.Y + radius; ++y)
    for (int x = at.X - radius; x <= at.X + radius; ++x)
      if (canvas.Pixel(x, y) == color) return true;
  return false;
}

}  // namespace testing_support
