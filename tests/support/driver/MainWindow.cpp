#include "driver/MainWindow.h"

#include "app/MainForm.h"
#include "driver/Events.h"
#include "driver/RunStopper.h"
#include "presets/PresetBanks.h"

namespace driver {

using namespace std::chrono_literals;

bool SettleAfterStartUp(TMainForm* form, std::chrono::milliseconds timeout) {
  RunStopper stopper(form);
  // The demonstration turns the settle timer off before it plays; a layout
  // that comes later (the window system answering the maximised window late,
  // on a loaded machine) turns it on again, and a run started then would end
  // at its next tick. Idle means: launched, no run, and no settle period.
  return PumpUntil([&] { return form->AutoStarted() && form->RunDepth() == 0 && !form->tmr->Enabled(); }, timeout);
}

bool Settled(const TMainForm* form) {
  return form->TickCount() == 0 && !form->tmr->Enabled() && form->RunDepth() == 0;
}

void ResizeClient(TMainForm* form, int width, int height) {
  form->Widget()->showNormal();
  form->Widget()->resize(width, height);
}

bool SettleAtClientSize(TMainForm* form, int width, int height, std::chrono::milliseconds timeout) {
  // A maximised window keeps the size the window system gives it; the
  // answer to leaving that state comes as events.
  form->Widget()->showNormal();
  PumpFor(50ms);
  form->SetClientSize(width, height);
  return PumpUntil([&] { return Settled(form) && form->ClientWidth() == width && form->ClientHeight() == height; },
                   timeout);
}

platform::TSpeedButton* PresetButton(const TMainForm* form, int number) {
  if (!presets::FindPreset(false, number)) return nullptr;
  const int inArray = int(form->PresetButtons.size());
  return number <= inArray ? form->PresetButtons[std::size_t(number - 1)] : form->SpeedButton24;
}

}  // namespace driver
