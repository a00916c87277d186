// The oscillator bank on the window: the step and gain sliders with their
// readouts, the formula buttons with their captions, and the keyboard order.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "driver/Events.h"

using namespace platform;
using namespace testing_support;

namespace {

// A caption the form itself is not expected to write. A readout that still shows it after an
// action was left alone, while a rewrite is visible even when it would produce the text that stood
// there before.
constexpr const char* kMarker = "(not rewritten)";

// The pointers belong to the form and are usable only while it lives. The order follows the
// sliders: S1 writes lbA, S2 lbB, s3 lbC and S4 lbD.
std::vector<TLabel*> Readouts(TMainForm* form) { return {form->lbA, form->lbB, form->lbC, form->lbD}; }

// Call this after any preparing SetValue and right before the action under test, since the
// preparation can write a readout too and would wipe out its marker.
void MarkReadouts(TMainForm* form) {
  for (TLabel* readout : Readouts(form)) readout->SetCaption(kMarker);
}

// Gives the slider the keyboard focus and presses `key` on it.
void PressOn(TMainForm* form, TRxSlider* slider, int key) {
  slider->Widget()->setFocus(Qt::OtherFocusReason);
  // The key below is posted to the form's widget, so the focus decides which slider reacts, and
  // the wait has to come first. A failed wait leaves only this helper, without pressing; the
  // calling test goes on to its own checks.
  ASSERT_TRUE(driver::PumpUntil([&] { return QApplication::focusWidget() == slider->Widget(); }));
  driver::PostKey(form->Widget(), key);
  driver::Pump(3);
}

// ---------------------------------------------------------------- sliders

// The oscillator and gain sliders, and the marker spacing slider sFP.
TEST(StoredSliders, RangesValuesAtStartOrientationAndHint) {
  struct Row {
    const char* Name;
    TRxSlider* Slider;
    TSliderOrientation Orientation;
    int Left, Top, Width, Height;
    int MinValue, MaxValue;
    // The value before any settings are loaded. S1 holds 408 here, but 320 after a plain
    // CreateMainForm(), as the arrow key test checks.
    int ValueAtStart;
  };
  using enum TSliderOrientation;
  // Before the demonstration loads its settings.
  auto form = CreateMainForm(false);
  // The rows hold pointers into this very form, so the table can only be built once the form
  // exists. Tables that hold pointers to members instead can stand before it.
  const Row rows[] = {
      {"S1", form->S1, soHorizontal, 4, 34, 146, 15, 0, 10000, 408},
      {"S2", form->S2, soHorizontal, 3, 63, 146, 15, 0, 1000, 768},
      {"s3", form->s3, soHorizontal, 4, 93, 146, 15, 0, 1000, 0},
      {"S4", form->S4, soHorizontal, 4, 124, 146, 15, 0, 10000, 1},
      {"sG1", form->sG1, soVertical, 154, 27, 25, 113, 0, 100, 100},
      {"sG2", form->sG2, soVertical, 174, 27, 20, 113, 0, 100, 100},
      {"sG3", form->sG3, soVertical, 195, 27, 19, 113, 0, 100, 100},
      {"sG4", form->sG4, soVertical, 215, 27, 19, 113, 0, 100, 100},
      {"sFP", form->sFP, soHorizontal, 3, 410, 230, 15, 1, 100, 50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const TRxSlider* slider = row.Slider;
    EXPECT_EQ(slider->Parent(), form->pnLeft);
    EXPECT_EQ(slider->Orientation(), row.Orientation);
    EXPECT_EQ(slider->Left(), row.Left);
    EXPECT_EQ(slider->Top(), row.Top);
    EXPECT_EQ(slider->Width(), row.Width);
    EXPECT_EQ(slider->Height(), row.Height);
    EXPECT_EQ(slider->MinValue(), row.MinValue);
    EXPECT_EQ(slider->MaxValue(), row.MaxValue);
    EXPECT_EQ(slider->Value(), row.ValueAtStart);
    EXPECT_EQ(slider->Increment(), 1);
    EXPECT_EQ(slider->Hint(), "File duration slider follows Fx Duration");
  }
}

// The stored captions do not follow the sliders: lbA reads "Osc Z1 1000" although S1 starts at 408
// in the same state. The number becomes true only once a handler writes the readout.
TEST(OscillatorReadouts, StoredTextsFontsAndHints) {
  struct Row {
    const char* Name;
    TLabel* Label;
    const char* Text;
    int Left, Top;
    // Kept positive in the table and negated for MakeFont, so 11 is compared as a font of height
    // -11.
    int FontPixels;
  };
  auto form = CreateMainForm(false);
  const Row rows[] = {
      {"lbA", form->lbA, "Osc Z1 1000", 48, 23, 11}, {"lbB", form->lbB, "Osc Z2 1000", 48, 51, 11},
      {"lbC", form->lbC, "Osc Z3 1000", 48, 82, 11}, {"lbD", form->lbD, "Osc Z4 1000", 48, 111, 11},
      {"Label5", form->Label5, "G1", 160, 14, 13},   {"Label6", form->Label6, "G2", 179, 14, 13},
      {"Label7", form->Label7, "G3", 200, 14, 13},   {"Label8", form->Label8, "G4", 220, 14, 13},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Label->Parent(), form->pnLeft);
    EXPECT_EQ(row.Label->Caption(), row.Text);
    EXPECT_EQ(row.Label->Left(), row.Left);
    EXPECT_EQ(row.Label->Top(), row.Top);
    EXPECT_EQ(row.Label->Font(), MakeFont("Times New Roman", -row.FontPixels, fsBold));
    EXPECT_TRUE(row.Label->AutoSize());
    EXPECT_EQ(row.Label->Hint(), "Pts per beam");
  }
}

TEST(OscillatorReadouts, EachStepSliderWritesItsReadoutAsABareNumber) {
  struct Row {
    const char* Name;
    // Pointers to members name a slider and a readout without a form; `form.get()->*` resolves
    // them once the form has been created.
    TRxSlider* TMainForm::*Slider;
    TLabel* TMainForm::*Readout;
    int Before;  // set first, so that the value below is a change
    int Value;
    const char* Text;
  };
  const Row rows[] = {
      {"S1 at its maximum", &TMainForm::S1, &TMainForm::lbA, 5, 10000, "Osc Z1 10000"},
      {"S2 at its maximum", &TMainForm::S2, &TMainForm::lbB, 5, 1000, "Osc Z2 1000"},
      {"s3 at 0", &TMainForm::s3, &TMainForm::lbC, 7, 0, "Osc Z3 0"},
      {"S4 at 0", &TMainForm::S4, &TMainForm::lbD, 7, 0, "Osc Z4 0"},
      {"S4 in the middle", &TMainForm::S4, &TMainForm::lbD, 7, 4092, "Osc Z4 4092"},
      {"S1 above its range is clamped", &TMainForm::S1, &TMainForm::lbA, 5, 12345, "Osc Z1 10000"},
      {"S2 below its range is clamped", &TMainForm::S2, &TMainForm::lbB, 5, -3, "Osc Z2 0"},
  };
  auto form = CreateMainForm();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TRxSlider* slider = form.get()->*row.Slider;
    TLabel* readout = form.get()->*row.Readout;
    // The order matters. Writing Before fires the handler as well, so the markers go on after it,
    // and the second SetValue is then the only one that can replace them. For the clamped S1 row
    // the slider goes to 5, the markers are set, 12345 is cut to 10000, and lbA must read "Osc Z1
    // 10000".
    slider->SetValue(row.Before);
    MarkReadouts(form.get());
    slider->SetValue(row.Value);
    EXPECT_EQ(readout->Caption(), row.Text);
    // A step slider may touch its own readout only, so the other three must still carry the
    // marker.
    for (TLabel* other : Readouts(form.get())) {
      if (other == readout) continue;
      EXPECT_EQ(other->Caption(), kMarker);
    }
  }
}

TEST(OscillatorReadouts, ArrowKeysMoveAStepSliderByOne) {
  auto form = CreateMainForm();
  ASSERT_EQ(form->S1->Value(), 320);
  PressOn(form.get(), form->S1, Qt::Key_Right);
  EXPECT_EQ(form->S1->Value(), 321);
  EXPECT_EQ(form->lbA->Caption(), "Osc Z1 321");
  // One step down ends on the minimum of S4, and the readout shows a plain 0 there.
  PressOn(form.get(), form->S4, Qt::Key_Left);
  EXPECT_EQ(form->S4->Value(), 0);
  EXPECT_EQ(form->lbD->Caption(), "Osc Z4 0");
}

TEST(OscillatorReadouts, GainSlidersRewriteOnlyTheZ1Readout) {
  struct Row {
    const char* Name;
    TRxSlider* TMainForm::*Gain;
  };
  const Row rows[] = {
      {"sG1", &TMainForm::sG1}, {"sG2", &TMainForm::sG2}, {"sG3", &TMainForm::sG3}, {"sG4", &TMainForm::sG4}};
  auto form = CreateMainForm();
  // A value different from the 320 at start, so the text expected below proves that the current S1
  // setting is read when a gain moves.
  form->S1->SetValue(4370);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TRxSlider* gain = form.get()->*row.Gain;
    // Renewed for each row, because the gain moved in the row before has already replaced the
    // marker on lbA.
    MarkReadouts(form.get());
    // The minimum is at the bottom: the down key lowers the gain.
    const int before = gain->Value();
    // The check for `before - 1` needs a gain above its minimum of 0; at 0 the key would have
    // nowhere to go.
    PressOn(form.get(), gain, Qt::Key_Down);
    EXPECT_EQ(gain->Value(), before - 1);
    EXPECT_EQ(form->lbA->Caption(), "Osc Z1 4370");  // the unchanged Z1 setting, written again
    EXPECT_EQ(form->lbB->Caption(), kMarker);
    EXPECT_EQ(form->lbC->Caption(), kMarker);
    EXPECT_EQ(form->lbD->Caption(), kMarker);
  }
}

// The new value is compared with the held one after clamping, not before. With S1 at 10000, a
// request for 10001 is cut to 10000, equals what the slider holds, and so no readout is written.
TEST(OscillatorReadouts, SettingTheValueASliderHoldsFiresNothing) {
  struct Row {
    const char* Name;
    TRxSlider* TMainForm::*Slider;
    int Value;  // set first; then set again, or clamped onto it
    int Again;
  };
  const Row rows[] = {
      {"S1 same value", &TMainForm::S1, 4370, 4370},
      {"S2 same value", &TMainForm::S2, 619, 619},
      {"s3 same value", &TMainForm::s3, 0, 0},
      {"S4 same value", &TMainForm::S4, 1, 1},
      {"sG1 same value", &TMainForm::sG1, 100, 100},
      {"sG2 same value", &TMainForm::sG2, 37, 37},
      {"sG3 same value", &TMainForm::sG3, 0, 0},
      {"sG4 same value", &TMainForm::sG4, 50, 50},
      {"S1 clamped onto its maximum", &TMainForm::S1, 10000, 10001},
      {"s3 clamped onto its minimum", &TMainForm::s3, 0, -1},
      {"sG1 clamped onto its maximum", &TMainForm::sG1, 100, 250},
  };
  auto form = CreateMainForm();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TRxSlider* slider = form.get()->*row.Slider;
    // This first write may or may not be a change, depending on the value at start. Either way the
    // markers are set afterwards, so only the second write is judged.
    slider->SetValue(row.Value);
    MarkReadouts(form.get());
    slider->SetValue(row.Again);
    EXPECT_EQ(slider->Value(), row.Value);
    for (TLabel* readout : Readouts(form.get())) EXPECT_EQ(readout->Caption(), kMarker);
  }
}

// ---------------------------------------------------------------- formulas

TEST(FormulaButtons, EachButtonShowsItsFormula) {
  struct Row {
    const char* Name;
    TRadioButton* TMainForm::*Button;
    int Formula;
    const char* X;
    const char* Y;
  };
  const Row rows[] = {
      {"r1", &TMainForm::r1, 1, "X=X1*X2*X3*X4*G1", "Y=Y1*Y2*Y3*Y4*G2"},
      {"r2", &TMainForm::r2, 2, "X=X1*X2*G1+X3*X4*G2", "Y=Y1*Y2*G1+Y3*Y4*G2"},
      {"r3", &TMainForm::r3, 3, "X=X1*G1+X2*X3*X4*G2", "Y=Y1*G3+Y2*Y3*Y4*G4"},
      {"r4", &TMainForm::r4, 4, "X=X1*X2+X3+X4", "Y=Y1*Y2+Y3+Y4"},
      {"r5", &TMainForm::r5, 5, "X=sin(X1*X2-X3*X4)", "Y=cos(Y1*Y2-Y3*Y4)"},
  };
  auto form = CreateMainForm();
  ASSERT_TRUE(form->r3->Checked());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    if (row.Formula == 3) form->r1->SetChecked(true);  // so that r3 is a change
    TRadioButton* button = form.get()->*row.Button;
    EXPECT_EQ(button->Caption(), std::to_string(row.Formula));
    driver::PostClick(button);
    // The click is queued, so the button changes only while events are pumped. The captions are
    // read right after the wait and must be written by then.
    ASSERT_TRUE(driver::PumpUntil([&] { return button->Checked(); }));
    EXPECT_EQ(form->Xl->Caption(), row.X);
    EXPECT_EQ(form->Yl->Caption(), row.Y);
    EXPECT_EQ(form->SelectedFormula(), row.Formula);
    // Each checked button adds 1, so a sum of 1 means that the click also released the button
    // selected before.
    int checked = 0;
    for (TRadioButton* radio : {form->r1, form->r2, form->r3, form->r4, form->r5}) checked += radio->Checked();
    EXPECT_EQ(checked, 1);
  }
}

TEST(FormulaButtons, ReselectingTheSelectedFormulaRewritesNothing) {
  auto form = CreateMainForm();
  // After start-up the X caption shows the settle timer's count instead of the formula.
  ASSERT_EQ(form->Xl->Caption(), "1");
  // Yl needs a marker because a rewrite with the text of the same formula could go unnoticed. Xl
  // needs none: its "1" already differs from the formula text that a rewrite would put there.
  form->Yl->SetCaption(kMarker);
  ASSERT_TRUE(form->r3->Checked());

  driver::PostClick(form->r3);
  // There is no change to wait for, so a fixed number of pumps gives the click time to arrive. The
  // SetChecked after it tries the same reselection from code.
  driver::Pump(5);
  form->r3->SetChecked(true);

  EXPECT_TRUE(form->r3->Checked());
  EXPECT_EQ(form->Xl->Caption(), "1");
  EXPECT_EQ(form->Yl->Caption(), kMarker);
}

// ---------------------------------------------------------------- keyboard order

TEST(KeyboardOrder, TabWalksTheSlidersAndTheSelectedFormulaButton) {
  struct Row {
    const char* Name;
    TRadioButton* TMainForm::*Selected;
    std::vector<std::string> Order;  // the stops after S2, one per Tab
  };
  // The common tail of every walk. It ends on S2, where the walk began, so each row covers a full
  // round of ten stops.
  const std::vector<std::string> gains{"sG1", "sG2", "sG3", "sG4", "S2"};
  // Takes the head by value, so appending the tail changes a copy and `gains` can serve every row.
  auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), gains.begin(), gains.end());
    return head;
  };
  // Only the selected formula button is a stop, and its place depends on which one it is: r1 and
  // r2 come between S1 and sFP, r3 to r5 after S4. With r1 selected, the walk from S2 is S1, r1,
  // sFP, s3, S4, the four gains, then S2 again.
  const Row rows[] = {
      {"r1 selected", &TMainForm::r1, with({"S1", "r1", "sFP", "s3", "S4"})},
      {"r2 selected", &TMainForm::r2, with({"S1", "r2", "sFP", "s3", "S4"})},
      {"r3 selected", &TMainForm::r3, with({"S1", "sFP", "s3", "S4", "r3"})},
      {"r4 selected", &TMainForm::r4, with({"S1", "sFP", "s3", "S4", "r4"})},
      {"r5 selected", &TMainForm::r5, with({"S1", "sFP", "s3", "S4", "r5"})},
  };
  auto form = CreateMainForm();
  const std::map<QWidget*, std::string> names{
      {form->S1->Widget(), "S1"},   {form->S2->Widget(), "S2"},   {form->s3->Widget(), "s3"},
      {form->S4->Widget(), "S4"},   {form->sG1->Widget(), "sG1"}, {form->sG2->Widget(), "sG2"},
      {form->sG3->Widget(), "sG3"}, {form->sG4->Widget(), "sG4"}, {form->sFP->Widget(), "sFP"},
      {form->r1->Widget(), "r1"},   {form->r2->Widget(), "r2"},   {form->r3->Widget(), "r3"},
      {form->r4->Widget(), "r4"},   {form->r5->Widget(), "r5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    (form.get()->*row.Selected)->SetChecked(true);
    // Each row starts from S2 explicitly, so a walk that went astray in one row cannot shift the
    // stops of the next.
    form->S2->Widget()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(driver::PumpUntil([&] { return QApplication::focusWidget() == form->S2->Widget(); }));
    std::vector<std::string> stops;
    for (std::size_t press = 0; press < row.Order.size(); ++press) {
      driver::PostKey(form->Widget(), Qt::Key_Tab);
      driver::Pump(3);
      // A widget outside the table, or no focus at all, is recorded as a stop of its own. The walk
      // goes on, and the comparison at the end shows the whole route rather than just its first
      // wrong step.
      const auto found = names.find(QApplication::focusWidget());
      stops.push_back(found == names.end() ? "(another widget)" : found->second);
    }
    EXPECT_EQ(stops, row.Order);
  }
}

}  // namespace
