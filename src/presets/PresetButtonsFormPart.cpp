// The preset buttons: the "Bank" toggle, the grid of presets 1..20 and
// preset 21 in the header row, all served by Btn1Click.

#include <string>

#include "app/MainForm.h"
#include "app/StoredControls.h"
#include "presets/PresetBanks.h"

namespace {

const TFont kGridFont = MakeFont("Times New Roman", -11, fsBold);
const TFont kHeaderLabelFont = MakeFont("Times New Roman", -19, fsBold | fsItalic);

TSpeedButton* NewPresetButton(TComponent* owner, TControl* parent, int number, int left, int top, int width,
                              int height) {
  auto* button = new TSpeedButton(owner, parent);
  button->SetBounds(left, top, width, height);
  button->SetCaption(std::to_string(number));
  button->SetTag(number);
  button->SetAccessibleName("Preset " + std::to_string(number));
  return button;
}

TLabel* NewHeaderLabel(TComponent* owner, TControl* parent, int left, const char* caption, bool autoSize) {
  TLabel* label = NewHintedLabel(owner, parent, left, 148, caption, kHeaderLabelFont);
  if (!autoSize) {
    label->SetAutoSize(false);
    label->SetBounds(left, 148, 50, 22);
  }
  return label;
}

}  // namespace

void TMainForm::CreatePresetControls() {
  bnk = new TSpeedButton(this, pnLeft);
  bnk->SetBounds(91, 150, 28, 14);
  bnk->SetCaption("Bank");
  bnk->SetFont(MakeFont("Arial", -11, fsBold));
  bnk->SetFlat(true);
  bnk->SetGroupIndex(1);
  bnk->SetAllowAllUp(true);

  Label4 = NewHeaderLabel(this, pnLeft, 126, "Preset", false);
  Lbl = NewHeaderLabel(this, pnLeft, 177, "21", true);

  SpeedButton24 = NewPresetButton(this, pnLeft, 21, 205, 150, 24, 14);
  SpeedButton24->SetFlat(true);
  SpeedButton24->SetFont(MakeFont("Arial", -11, fsBold | fsItalic));
  SpeedButton24->OnClick = Bind(&TMainForm::Btn1Click);

  // Two columns of touching buttons: odd numbers at Left 99, even at Left 165.
  for (int number = 1; number <= 20; ++number) {
    const int row = (number - 1) / 2;
    const int left = number % 2 == 1 ? 99 : 165;
    TSpeedButton* button = NewPresetButton(this, pnLeft, number, left, 170 + 17 * row, 65, 17);
    button->SetFont(kGridFont);
    button->OnClick = Bind(&TMainForm::Btn1Click);
    PresetButtons[std::size_t(number - 1)] = button;
  }
}

void TMainForm::Btn1Click(TObject* Sender) {
  auto* button = dynamic_cast<TSpeedButton*>(Sender);
  if (!button) throw EInvalidCast();
  // 1., 2. The number shows first, for every number.
  const int number = button->Tag();
  Lbl->SetCaption(std::to_string(number));
  // 3., 4. The bank is read now: up is bank A, down bank B.
  if (const presets::TPreset* preset = presets::FindPreset(bnk->Down(), number)) {
    // 5.
    if (preset->HasPhases) FPhase = preset->Phases;
    // 6. Each slider's readout changes only if its value does.
    S1->SetValue(preset->S1);
    S2->SetValue(preset->S2);
    s3->SetValue(preset->s3);
    S4->SetValue(preset->S4);
    // 7.
    TRadioButton* formulas[] = {r1, r2, r3, r4, r5};
    formulas[preset->Formula - 1]->SetChecked(true);
  }
  // 8.
  playClick(nullptr);
}
