// The oscillator, gain and formula controls, their readouts and captions, and
// how the drawing loop reads them: afresh at every use, nothing cached.

#include <string>

#include "app/MainForm.h"
#include "app/StoredControls.h"

using namespace platform;

namespace {

// The caption is a bare digit, so the accessible name puts the word before it: "Formula 3".
TRadioButton* NewFormulaButton(TComponent* owner, TControl* parent, int top, const char* caption) {
  auto* radio = new TRadioButton(owner, parent);
  radio->SetBounds(18, top, 42, 17);
  radio->SetFont(fonts::kTimesBold11);
  radio->SetCaption(caption);
  radio->SetAccessibleName(std::string("Formula ") + caption);
  return radio;
}

}  // namespace

// The order matters: sliders get their starting values first, then their handlers, then the labels
// those handlers write to. Nothing may change a slider between the binding and the creation of its
// label, or the handler would use a label that is not there yet.
void TMainForm::CreateOscillatorControls() {
  using enum TSliderOrientation;
  //                                        orientation   left top  w    h   min  max    value
  S1 = NewSlider(this, pnLeft, TSliderRow{soHorizontal,   4,  34, 146,  15,  0, 10000,  408});
  // S2 and s3 end at 1000, S1 and S4 at 10000, over the same 146 pixels: about 7 units a pixel
  // here against about 68 there.
  S2 = NewSlider(this, pnLeft, TSliderRow{soHorizontal,   3,  63, 146,  15,  0,  1000,  768});
  s3 = NewSlider(this, pnLeft, TSliderRow{soHorizontal,   4,  93, 146,  15,  0,  1000,    0});
  S4 = NewSlider(this, pnLeft, TSliderRow{soHorizontal,   4, 124, 146,  15,  0, 10000,    1});
  sG1 = NewSlider(this, pnLeft, TSliderRow{soVertical,  154,  27,  25, 113,  0,   100,  100});
  sG2 = NewSlider(this, pnLeft, TSliderRow{soVertical,  174,  27,  20, 113,  0,   100,  100});
  sG3 = NewSlider(this, pnLeft, TSliderRow{soVertical,  195,  27,  19, 113,  0,   100,  100});
  sG4 = NewSlider(this, pnLeft, TSliderRow{soVertical,  215,  27,  19, 113,  0,   100,  100});
  S1->OnChange = Bind(&TMainForm::S1Change);
  S2->OnChange = Bind(&TMainForm::S2Change);
  s3->OnChange = Bind(&TMainForm::s3Change);
  S4->OnChange = Bind(&TMainForm::S4Change);
  // The gains have no readout of their own. They share S1's handler, which ignores its sender, so
  // moving a gain just writes S1's current value to lbA again.
  for (TRxSlider* gain : {sG1, sG2, sG3, sG4}) gain->OnChange = Bind(&TMainForm::S1Change);
  S1->SetAccessibleName("Oscillator Z1 step");
  S2->SetAccessibleName("Oscillator Z2 step");
  s3->SetAccessibleName("Oscillator Z3 step");
  S4->SetAccessibleName("Oscillator Z4 step");
  sG1->SetAccessibleName("Gain G1");
  sG2->SetAccessibleName("Gain G2");
  sG3->SetAccessibleName("Gain G3");
  sG4->SetAccessibleName("Gain G4");

  // Starting text only: S1 begins at 408, and lbA shows that number once S1Change has run.
  lbA = NewHintedLabel(this, pnLeft, 48, 23, "Osc Z1 1000", fonts::kTimesBold11);
  lbB = NewHintedLabel(this, pnLeft, 48, 51, "Osc Z2 1000", fonts::kTimesBold11);
  lbC = NewHintedLabel(this, pnLeft, 48, 82, "Osc Z3 1000", fonts::kTimesBold11);
  lbD = NewHintedLabel(this, pnLeft, 48, 111, "Osc Z4 1000", fonts::kTimesBold11);
  Label5 = NewHintedLabel(this, pnLeft, 160, 14, "G1", fonts::kTimesBold13);
  Label6 = NewHintedLabel(this, pnLeft, 179, 14, "G2", fonts::kTimesBold13);
  Label7 = NewHintedLabel(this, pnLeft, 200, 14, "G3", fonts::kTimesBold13);
  Label8 = NewHintedLabel(this, pnLeft, 220, 14, "G4", fonts::kTimesBold13);

  r1 = NewFormulaButton(this, pnLeft, 176, "1");
  r2 = NewFormulaButton(this, pnLeft, 198, "2");
  r3 = NewFormulaButton(this, pnLeft, 221, "3");
  r4 = NewFormulaButton(this, pnLeft, 243, "4");
  r5 = NewFormulaButton(this, pnLeft, 265, "5");
  // Indexed by formula number minus one, so formula 3 is entry 2, r3. SetFigure and Btn1Click pick
  // the button this way, so the order here must stay that of the numbers.
  FormulaButtons = {r1, r2, r3, r4, r5};
  r3->SetChecked(true);  // stored selection: no click event is bound yet
  r1->OnClick = Bind(&TMainForm::r1Click);
  r2->OnClick = Bind(&TMainForm::r2Click);
  r3->OnClick = Bind(&TMainForm::r3Click);
  r4->OnClick = Bind(&TMainForm::r4Click);
  r5->OnClick = Bind(&TMainForm::r5Click);
}

// Takes the value from the slider at the moment of the call: S1 at 408 gives "Osc Z1 408".
void TMainForm::ShowOscillator(TLabel* readout, int oscillator, const TRxSlider* slider) {
  readout->SetCaption("Osc Z" + std::to_string(oscillator) + " " + std::to_string(slider->Value()));
}

// These also run when code changes a value through SetValue, which is how the readouts follow a
// preset or an opened figure.
void TMainForm::S1Change(TObject*) { ShowOscillator(lbA, 1, S1); }
void TMainForm::S2Change(TObject*) { ShowOscillator(lbB, 2, S2); }
void TMainForm::s3Change(TObject*) { ShowOscillator(lbC, 3, s3); }
void TMainForm::S4Change(TObject*) { ShowOscillator(lbD, 4, S4); }

// Takes the formula number counted from 1, as the buttons show it, and changes the two captions
// only: no run is started and no phase is touched.
void TMainForm::ShowFormula(int formula) {
  Xl->SetCaption(engine::FormulaOf(formula).XCaption);
  Yl->SetCaption(engine::FormulaOf(formula).YCaption);
}

// Each handler's number must match its button's place in FormulaButtons, or the captions would
// describe another formula than the one selected.
void TMainForm::r1Click(TObject*) { ShowFormula(1); }
void TMainForm::r2Click(TObject*) { ShowFormula(2); }
void TMainForm::r3Click(TObject*) { ShowFormula(3); }
void TMainForm::r4Click(TObject*) { ShowFormula(4); }
void TMainForm::r5Click(TObject*) { ShowFormula(5); }
// SelectedFormula is defined beside the drawing loop, its main reader.
