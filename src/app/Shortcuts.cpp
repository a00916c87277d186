// The keys that stand for the window's buttons and for its additions. A key
// does what a click on its button does, through the button itself, so groups,
// the bank of the moment and the click handlers all apply as for the mouse.
// Every button has one, since buttons never take the focus; none is a key
// that a focused slider or formula button uses (arrows, Page Up/Down,
// Home/End, Space, Tab). A person reads them in help::KeysAndMouse()
// (HelpText.cpp): a key added here is added there too.

#include <cstdint>

#include "app/MainForm.h"

using namespace platform;

namespace {

struct TShortcut {
  std::uint16_t Key;
  TShiftState Modifiers;
  void (*Perform)(TMainForm& form);
};

constexpr TShortcut kShortcuts[] = {
    {VK_F5,        0,                [](TMainForm& form) { form.play->Click(); }},
    {'B',          0,                [](TMainForm& form) { form.bnk->Click(); }},
    {'F',          0,                [](TMainForm& form) { form.ff->Click(); }},
    {'P',          0,                [](TMainForm& form) { form.sbPts->Click(); }},
    {'1',          ssCtrl,           [](TMainForm& form) { form.cg->Click(); }},
    {'2',          ssCtrl,           [](TMainForm& form) { form.cn->Click(); }},
    {'3',          ssCtrl,           [](TMainForm& form) { form.cb->Click(); }},
    {'Q',          ssCtrl,           [](TMainForm& form) { form.SpeedButton1->Click(); }},
    {'S',          ssCtrl,           [](TMainForm& form) { form.SavePicture(); }},
    {'C',          ssCtrl,           [](TMainForm& form) { form.CopyPicture(); }},
    {'S',          ssCtrl | ssShift, [](TMainForm& form) { form.ExportVectors(); }},
    {VK_F11,       0,                [](TMainForm& form) { form.Presenting() ? form.LeavePresentation()
                                                                           : form.ToggleFullScreen(); }},
    {VK_F11,       ssShift,          [](TMainForm& form) { form.TogglePresentation(); }},
    {'O',          ssCtrl,           [](TMainForm& form) { form.OpenFigure(); }},
    {'V',          ssCtrl,           [](TMainForm& form) { form.PasteFigure(); }},
    {'C',          ssCtrl | ssShift, [](TMainForm& form) { form.CopyRecipe(); }},
    {'R',          0,                [](TMainForm& form) { form.RandomFigure(); }},
    // The pace. Plus with or without Shift: "=" on most keyboards, "+" above it.
    {VK_OEM_MINUS, ssCtrl,           [](TMainForm& form) { form.HalvePace(); }},
    {VK_OEM_PLUS,  ssCtrl,           [](TMainForm& form) { form.DoublePace(); }},
    {VK_OEM_PLUS,  ssCtrl | ssShift, [](TMainForm& form) { form.DoublePace(); }},
    {'0',          ssCtrl,           [](TMainForm& form) { form.RemovePace(); }},
};

// Digits 1..9, 0 give presets 1..10, with Alt 11..20; D gives 21. None: 0.
int PresetOfKey(std::uint16_t key, TShiftState modifiers) {
  if (key == 'D' && modifiers == 0) return 21;
  if (key < '0' || key > '9' || (modifiers != 0 && modifiers != ssAlt)) return 0;
  const int digit = key == '0' ? 10 : key - '0';
  return modifiers == ssAlt ? 10 + digit : digit;
}

}  // namespace

void TMainForm::ShortcutKey(std::uint16_t& Key, TShiftState Shift) {
  const TShiftState modifiers = Shift & (ssShift | ssAlt | ssCtrl);
  if (const int preset = PresetOfKey(Key, modifiers)) {
    Key = 0;
    (preset == 21 ? SpeedButton24 : PresetButtons[std::size_t(preset - 1)])->Click();
    return;
  }
  for (const TShortcut& shortcut : kShortcuts) {
    if (shortcut.Key != Key || shortcut.Modifiers != modifiers) continue;
    // Cleared first: an action that fails is reported, and the key still goes no further.
    Key = 0;
    shortcut.Perform(*this);
    return;
  }
}
