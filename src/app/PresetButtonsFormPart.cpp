// The preset buttons: the "Bank" toggle, the grid of presets 1..20 and
// preset 21 in the header row, all served by Btn1Click.

#include <string>

#include "app/MainForm.h"
#include "app/StoredControls.h"
#include "presets/PresetBanks.h"

using namespace platform;

namespace {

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
  TLabel* label = NewHintedLabel(owner, parent, left, 148, caption, fonts::kTimesBoldItalic19);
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
  bnk->SetFont(fonts::kArialBold11);
  bnk->SetFlat(true);
  bnk->SetGroupIndex(1);
  bnk->SetAllowAllUp(true);

  Label4 = NewHeaderLabel(this, pnLeft, 126, "Preset", false);
  Lbl = NewHeaderLabel(this, pnLeft, 177, "21", true);

  SpeedButton24 = NewPresetButton(this, pnLeft, 21, 205, 150, 24, 14);
  SpeedButton24->SetFlat(true);
  SpeedButton24->SetFont(fonts::kArialBoldItalic11);
  SpeedButton24->OnClick = Bind(&TMainForm::Btn1Click);

  // Two columns of touching buttons: odd numbers at Left 99, even at Left 165.
  for (int number = 1; number <= 20; ++number) {
    const int row = (number - 1) / 2;
    const int left = number % 2 == 1 ? 99 : 165;
    TSpeedButton* button = NewPresetButton(this, pnLeft, number, left, 170 + 17 * row, 65, 17);
    button->SetFont(fonts::kTimesBold11);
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
    // 5. Starting phases, for the presets that have them; the others go on
    // from wherever the phases stand.
    if (preset->HasPhases) FPhase = preset->Phases;
    // 6. The oscillator steps. Each slider's readout changes only if its value does.
    S1->SetValue(preset->S1);
    S2->SetValue(preset->S2);
    s3->SetValue(preset->s3);
    S4->SetValue(preset->S4);
    // 7. The formula, whose button rewrites the two captions if it changes.
    FormulaButtons[std::size_t(preset->Formula - 1)]->SetChecked(true);
  }
  // 8. Start a run, nested in the running one if there is one.
  playClick(nullptr);
}
