// The preset buttons: which bank a click applies, what it sets and what it
// leaves, that it always shows its number and starts drawing, nesting inside
// a running figure, the Bank and Flicker toggles, and refused senders.

#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "driver/FallbackStop.h"
#include "driver/MainWindow.h"
#include "driver/PumpWatch.h"
#include "driver/RunStopper.h"
#include "platform/HandlerCall.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Exercises the main window's preset and toggle handlers on live forms, each test creating its
// own. A click's handler does not return until its figure is stopped, so the helpers arm a stopper
// before the click and do their looking from inside the run's pumps. ClickPreset serves the checks
// of what remains after a run: captions, sliders, formula. RunAndWatch serves the checks of what a
// run starts with, and records a FirstPass in the first pump because the phases move on with the
// drawing.
constexpr const char* kMarker = "(not rewritten)";
// Written out in digits because the phases are compared exactly: M_PI / 3 worked out in double
// gives 1.0471975511965976, one step lower, and would not compare equal.
constexpr double kPi3 = 1.0471975511965979;

// Puts the toggle into `down` with the mouse.
void SetToggle(TSpeedButton* toggle, bool down) {
  // A click flips the toggle, so one sent when it is already in the wanted state would put it into
  // the opposite one.
  if (toggle->Down() == down) return;
  driver::PostClick(toggle);
  // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
  ASSERT_TRUE(driver::PumpUntil([&] { return toggle->Down() == down; }));
}

// Clicks a preset button with the mouse and pumps until its figure has been
// drawn for a moment and stopped again.
void ClickPreset(TMainForm* form, TSpeedButton* button) {
  // Emptied first, so that a number left by an earlier click on the same preset cannot end the
  // wait below before this click has arrived.
  form->Lbl->SetCaption("");
  // Must exist before the click is handled: the figure runs inside the handler, and the pumping
  // below gets control back only once something has stopped it.
  driver::RunStopper stopper(form);
  driver::PostClick(button);
  // The depth alone would not do, since it is 0 before the click arrives as well; the caption
  // shows that the handler has run, the depth that its figure has ended.
  ASSERT_TRUE(driver::PumpUntil(
      [&] { return form->Lbl->Caption() == std::to_string(button->Tag()) && form->RunDepth() == 0; }));
}

// The state the drawing loop finds at its first pump, before the first point.
struct FirstPass {
  // The defaults are values the tests do not expect, such as a stop request still set and sliders
  // at -1, so a run that was never seen cannot pass for a good one.
  bool Seen = false;
  int RunDepth = 0;
  bool StopRequested = true;
  engine::TPhases Phase{};
  int S1 = -1, S2 = -1, s3 = -1, S4 = -1;
  int Formula = 0;
};

// Looks at the first pass of the run that `start` begins, from a watch in
// every pump that waits until a run is active. With `stopAtOnce` the run
// ends after that pass; otherwise a stop arrives every `stopAfter`.
FirstPass RunAndWatch(TMainForm* form, const std::function<void()>& start, bool stopAtOnce = true,
                      std::chrono::milliseconds stopAfter = 20ms) {
  // The depth to return to: 0 from a test's own body, 1 when called inside the pump of a running
  // figure, where the watched run is then the one at depth 2.
  const int outer = form->RunDepth();
  FirstPass first;
  driver::TPumpWatch watch([&] {
    // Pumps before the new run begins, and those after its first one, leave the record alone.
    if (first.Seen || form->RunDepth() <= outer) return;
    first.Seen = true;
    first.RunDepth = form->RunDepth();
    first.StopRequested = form->StopRequested();
    first.Phase = form->Phase();
    first.S1 = form->S1->Value();
    first.S2 = form->S2->Value();
    first.s3 = form->s3->Value();
    first.S4 = form->S4->Value();
    first.Formula = form->SelectedFormula();
    // Comes after the readings, because this click requests the stop and StopRequested would no
    // longer show how the run began.
    if (stopAtOnce) form->SpeedButton50Click(nullptr);
  });
  // The watch and the stopper are both active before start(), which may draw the whole figure
  // before it returns.
  watch.Start();
  driver::RunStopper stopper(form, stopAfter);
  start();
  // If start() only posted a click, the run takes place in here. EXPECT is used because ASSERT
  // cannot be used in a function that returns a value.
  EXPECT_TRUE(driver::PumpUntil([&] { return first.Seen && form->RunDepth() == outer; }));
  return first;
}

// The initialisers in the tables follow this order: the four sliders, then the formula's number.
// The comparison covers all five.
struct Settings {
  int S1, S2, s3, S4, formula;
  friend bool operator==(const Settings&, const Settings&) = default;
};

Settings SettingsOf(TMainForm* form) {
  return {form->S1->Value(), form->S2->Value(), form->s3->Value(), form->S4->Value(), form->SelectedFormula()};
}

// Takes 1 to 5; the number indexes the array without a check.
void Select(TMainForm* form, int formula) {
  TRadioButton* buttons[] = {form->r1, form->r2, form->r3, form->r4, form->r5};
  buttons[formula - 1]->SetChecked(true);
}

// Settings that no preset has, so that every preset value is a change.
void LoadUnusedSettings(TMainForm* form) {
  // The formula is left as it stands; tests that depend on a known one call Select as well.
  form->S1->SetValue(1);
  form->S2->SetValue(2);
  form->s3->SetValue(3);
  form->S4->SetValue(4);
}

// ---------------------------------------------------------------- banks

TEST(PresetClick, TheBankToggleChoosesTheEntry) {
  struct Row {
    const char* Name;
    bool BankDown;
    int Preset;
    Settings Expected;
    const char* readouts[4];
  };
  // Some rows differ by little on purpose of the comparison: preset 18 gives Z1 4251 in bank A and
  // 4250 in bank B with all else equal, so only Z1 tells the banks apart.
  const Row rows[] = {
      {"bank A, preset 1", false, 1, {4370, 619, 655, 0, 3},
       {"Osc Z1 4370", "Osc Z2 619", "Osc Z3 655", "Osc Z4 0"}},
      {"bank B, preset 1", true, 1, {325, 618, 0, 324, 3}, {"Osc Z1 325", "Osc Z2 618", "Osc Z3 0", "Osc Z4 324"}},
      {"bank A, preset 18", false, 18, {4251, 425, 850, 4092, 4},
       {"Osc Z1 4251", "Osc Z2 425", "Osc Z3 850", "Osc Z4 4092"}},
      {"bank B, preset 18", true, 18, {4250, 425, 850, 4092, 4},
       {"Osc Z1 4250", "Osc Z2 425", "Osc Z3 850", "Osc Z4 4092"}},
      {"bank A, preset 17: Z2 at its maximum", false, 17, {0, 1000, 695, 9999, 1},
       {"Osc Z1 0", "Osc Z2 1000", "Osc Z3 695", "Osc Z4 9999"}},
      {"bank B, preset 9: Z3 at its maximum", true, 9, {5300, 470, 1000, 1, 5},
       {"Osc Z1 5300", "Osc Z2 470", "Osc Z3 1000", "Osc Z4 1"}},
  };
  auto form = CreateMainForm();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Done for each row, so that no slider already holds the expected value from the row before
    // and its readout has to be written anew.
    LoadUnusedSettings(form.get());
    SetToggle(form->bnk, row.BankDown);
    ClickPreset(form.get(), driver::PresetButton(form.get(), row.Preset));
    EXPECT_EQ(form->Lbl->Caption(), std::to_string(row.Preset));
    EXPECT_EQ(SettingsOf(form.get()), row.Expected);
    EXPECT_EQ(form->lbA->Caption(), row.readouts[0]);
    EXPECT_EQ(form->lbB->Caption(), row.readouts[1]);
    EXPECT_EQ(form->lbC->Caption(), row.readouts[2]);
    EXPECT_EQ(form->lbD->Caption(), row.readouts[3]);
    EXPECT_EQ(form->bnk->Down(), row.BankDown);  // only read by the click
  }
}

TEST(PresetClick, PhasesAreSetOrLeftBeforeTheFirstPoint) {
  struct Row {
    const char* Name;
    bool BankDown;
    int Preset;
    engine::TPhases Phase;  // at the first point
  };
  // Four different values, none of them zero, so that phases left alone cannot be mistaken for
  // phases set to 0 or for each other.
  const engine::TPhases before{0.5, 0.25, 0.125, 2.0};
  const Row rows[] = {
      {"bank A, preset 13 leaves them", false, 13, before},
      {"bank B, preset 13 sets 0, 0, pi/2, 0", true, 13, {0, 0, M_PI / 2, 0}},
      {"bank A, preset 20 sets pi/3 on Z1", false, 20, {kPi3, 0, 0, 0}},
      {"bank B, preset 20 sets pi/3 on Z1", true, 20, {kPi3, 0, 0, 0}},
      {"bank A, preset 7 sets pi/4 on Z3", false, 7, {0, 0, M_PI / 4, 0}},
      {"bank B, preset 2 sets pi/4 on Z1", true, 2, {M_PI / 4, 0, 0, 0}},
      {"bank A, preset 1 leaves them", false, 1, before},
  };
  auto form = CreateMainForm();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    SetToggle(form->bnk, row.BankDown);
    // Repeated for each row, because the run of the row before has moved the phases on.
    form->SetPhase(before);
    TSpeedButton* button = driver::PresetButton(form.get(), row.Preset);
    // Click() calls the handler directly, so the figure has been drawn and stopped by the time it
    // returns.
    const FirstPass first = RunAndWatch(form.get(), [&] { button->Click(); });
    ASSERT_TRUE(first.Seen);
    EXPECT_EQ(first.RunDepth, 1);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(first.Phase[k], row.Phase[k]) << "Z" << k + 1;  // exactly
  }
}

TEST(PresetClick, APresetEqualToTheSettingsRewritesOnlyItsNumberAndPlays) {
  auto form = CreateMainForm();
  // Start-up left the settings of preset 21; its formula is selected.
  ASSERT_EQ(SettingsOf(form.get()), (Settings{320, 768, 0, 1, 3}));
  // Both banks hold the same values for this preset, so neither round gives a slider or the
  // formula anything to change.
  for (bool bankDown : {false, true}) {
    SCOPED_TRACE(bankDown ? "bank B" : "bank A");
    SetToggle(form->bnk, bankDown);
    // A caption still holding the marker afterwards proves that nothing wrote to it, which the
    // usual text could not show, as a rewrite would look the same.
    for (TLabel* label : {form->lbA, form->lbB, form->lbC, form->lbD, form->Lbl}) label->SetCaption(kMarker);
    form->Xl->SetCaption(kMarker);
    form->Yl->SetCaption(kMarker);

    const FirstPass first = RunAndWatch(form.get(), [&] { form->SpeedButton24->Click(); });

    EXPECT_EQ(form->Lbl->Caption(), "21");
    for (TLabel* label : {form->lbA, form->lbB, form->lbC, form->lbD}) EXPECT_EQ(label->Caption(), kMarker);
    EXPECT_EQ(form->Xl->Caption(), kMarker);
    EXPECT_EQ(form->Yl->Caption(), kMarker);
    // It played: a run had begun, with the stop request cleared.
    ASSERT_TRUE(first.Seen);
    EXPECT_EQ(first.RunDepth, 1);
    EXPECT_FALSE(first.StopRequested);
    // In the second round the first run has already moved the phases, so this also shows that the
    // preset sets them again although its sliders and formula are unchanged.
    EXPECT_EQ(first.Phase, (engine::TPhases{0, 0, M_PI / 4, 0}));
  }
}

TEST(PresetClick, WithoutPhasesTheSecondRunStartsWhereTheFirstEnded) {
  auto form = CreateMainForm();
  const engine::TPhases start{0.5, 0.25, 0.125, 2.0};
  form->SetPhase(start);
  TSpeedButton* button = driver::PresetButton(form.get(), 1);  // bank A preset 1 has no phases

  // With false the run goes on until the stopper's 20 ms, so that the phases move over many passes
  // and not just one.
  const FirstPass first = RunAndWatch(form.get(), [&] { button->Click(); }, false);
  const engine::TPhases accumulated = form->Phase();
  const FirstPass second = RunAndWatch(form.get(), [&] { button->Click(); }, false);

  ASSERT_TRUE(first.Seen && second.Seen);
  EXPECT_EQ(first.Phase, start);
  EXPECT_NE(accumulated, start);
  // Z1 is the one checked for growth because this preset gives it a step of 4370, while Z4 has
  // step 0 and stays at 2.0.
  EXPECT_GT(accumulated[0], start[0]);
  EXPECT_EQ(second.Phase, accumulated);
}

TEST(PresetClick, WithPhasesEveryRunStartsFromThem) {
  auto form = CreateMainForm();
  TSpeedButton* button = driver::PresetButton(form.get(), 2);  // bank A preset 2: pi/4, 0, 0, 0

  const FirstPass first = RunAndWatch(form.get(), [&] { button->Click(); }, false);
  const engine::TPhases accumulated = form->Phase();
  const FirstPass second = RunAndWatch(form.get(), [&] { button->Click(); }, false);

  const engine::TPhases preset{M_PI / 4, 0, 0, 0};
  EXPECT_EQ(first.Phase, preset);
  EXPECT_NE(accumulated, preset);
  EXPECT_EQ(second.Phase, preset);
}

TEST(PresetClick, DuringARunStartsANestedRunThatUsesThePresetAtOnce) {
  auto form = CreateMainForm();
  LoadUnusedSettings(form.get());
  Select(form.get(), 1);
  form->SetPhase({1, 2, 3, 4});

  FirstPass nested;
  // Ends the runs after 5 s if the expected stop does not, so that a failure shows in Fired() and
  // not as a test that hangs.
  driver::FallbackStop fallback(form.get(), 5s);
  // Inside the first pump of the running figure, preset 7 of bank A is clicked.
  driver::Queue([&] { nested = RunAndWatch(form.get(), [&] { driver::PresetButton(form.get(), 7)->Click(); }); });
  // Blocks until both figures have ended, so the nested click has to be queued beforehand, and
  // `nested` is filled in when this returns.
  form->playClick(nullptr);

  EXPECT_FALSE(fallback.Fired());
  ASSERT_TRUE(nested.Seen);
  EXPECT_EQ(nested.RunDepth, 2);
  EXPECT_FALSE(nested.StopRequested);
  EXPECT_EQ(nested.Phase, (engine::TPhases{0, 0, M_PI / 4, 0}));
  // These were read in the nested run's first pump: the sliders had already gone from 1, 2, 3, 4
  // and the formula from 1 to the preset's values.
  EXPECT_EQ((Settings{nested.S1, nested.S2, nested.s3, nested.S4, nested.Formula}), (Settings{4080, 768, 0, 1, 3}));
  // The stop ended the nested run and, in turn, the one it interrupted.
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_EQ(form->Lbl->Caption(), "7");
}

// ---------------------------------------------------------------- toggles

TEST(BankToggle, ExclusiveWithFlicker) {
  // The click is held as a pointer to a member so that the table can be written before the form
  // exists.
  struct Step {
    const char* Name;
    TSpeedButton* TMainForm::*Click;
    bool BankDown;
    bool FlickerDown;
  };
  // The order matters: each step starts from the state the one before left. The fourth clicks
  // Flicker while it is down, which shows that the pair may have both buttons up.
  const Step steps[] = {
      {"Flicker down", &TMainForm::ff, false, true},
      {"Bank down releases Flicker", &TMainForm::bnk, true, false},
      {"Flicker down releases Bank", &TMainForm::ff, false, true},
      {"Flicker up again: both up", &TMainForm::ff, false, false},
      {"Bank down", &TMainForm::bnk, true, false},
      {"Bank up again: both up", &TMainForm::bnk, false, false},
  };
  auto form = CreateMainForm();
  ASSERT_FALSE(form->bnk->Down());
  ASSERT_FALSE(form->ff->Down());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    TSpeedButton* toggle = form.get()->*step.Click;
    const bool wasDown = toggle->Down();
    driver::PostClick(toggle);
    // Waits for the clicked toggle only; the state of its partner is checked afterwards.
    ASSERT_TRUE(driver::PumpUntil([&] { return toggle->Down() != wasDown; }));
    EXPECT_EQ(form->bnk->Down(), step.BankDown);
    EXPECT_EQ(form->ff->Down(), step.FlickerDown);
    EXPECT_EQ(form->Lbl->Caption(), "21");  // the toggles change no preset
  }
}

TEST(BankToggle, FlickerReleasingBankMakesTheNextPresetComeFromBankA) {
  auto form = CreateMainForm();
  SetToggle(form->bnk, true);
  SetToggle(form->ff, true);
  ASSERT_FALSE(form->bnk->Down());
  ClickPreset(form.get(), driver::PresetButton(form.get(), 1));
  // Had Bank still counted as down, Z1 would be 325 here, as in bank B's preset 1.
  EXPECT_EQ(SettingsOf(form.get()), (Settings{4370, 619, 655, 0, 3}));
}

// ---------------------------------------------------------------- refused and unknown

TEST(PresetClick, ASenderThatIsNotASpeedButtonIsRefusedBeforeAnythingChanges) {
  auto form = CreateMainForm();
  struct Row {
    const char* Name;
    TObject* Sender;
  };
  const Row rows[] = {
      {"a radio button", form->r1},
      {"a slider", form->S1},
      {"a panel", form->pnLeft},
      {"a label", form->Lbl},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    form->Lbl->SetCaption(kMarker);
    const Settings settings = SettingsOf(form.get());
    const engine::TPhases phase = form->Phase();
    // New for each row, so the check below demands exactly one message from this call.
    driver::ErrorReports reports;
    // As a click from Qt reaches it: through the one entry, which reports.
    detail::CallFromQt([&] { form->Btn1Click(row.Sender); });
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid class typecast"});
    EXPECT_EQ(form->Lbl->Caption(), kMarker);
    EXPECT_EQ(SettingsOf(form.get()), settings);
    EXPECT_EQ(form->Phase(), phase);
    // No figure was started either: the refusal comes before the playing as well as before the
    // settings.
    EXPECT_EQ(form->RunDepth(), 0);
  }
}

TEST(PresetClick, ANumberOutsideOneToTwentyOneShowsOnlyTheNumberAndStillPlays) {
  struct Row {
    const char* Name;
    int Tag;
  };
  // 0 and 22 are the nearest numbers on either side of the valid range.
  const Row rows[] = {{"tag 0", 0}, {"tag 22", 22}, {"a negative tag", -5}};
  auto form = CreateMainForm();
  TMainForm* f = form.get();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // A speed button of the control column bound to the preset handler.
    auto* button = new TSpeedButton(f, f->pnLeft);
    button->SetBounds(4, 460, 30, 14);
    button->SetTag(row.Tag);
    button->OnClick = [f](TObject* sender) { f->Btn1Click(sender); };

    LoadUnusedSettings(f);
    Select(f, 2);
    const Settings settings = SettingsOf(f);
    const engine::TPhases phase{0.5, 0.25, 0.125, 2.0};
    f->SetPhase(phase);
    // Set after the sliders, whose changes can rewrite these readouts.
    for (TLabel* label : {f->lbA, f->lbB, f->lbC, f->lbD}) label->SetCaption(kMarker);

    // The click is only posted here, so the run begins while RunAndWatch pumps, unlike the tests
    // that call Click().
    const FirstPass first = RunAndWatch(f, [&] { driver::PostClick(button); });

    EXPECT_EQ(f->Lbl->Caption(), std::to_string(row.Tag));
    EXPECT_EQ(SettingsOf(f), settings);
    for (TLabel* label : {f->lbA, f->lbB, f->lbC, f->lbD}) EXPECT_EQ(label->Caption(), kMarker);
    ASSERT_TRUE(first.Seen);
    EXPECT_EQ(first.RunDepth, 1);
    EXPECT_FALSE(first.StopRequested);
    EXPECT_EQ(first.Phase, phase);
    EXPECT_EQ(f->RunDepth(), 0);
  }
}

}  // namespace
