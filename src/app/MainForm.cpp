#include "app/MainForm.h"

#include "app/ProgramIdentity.h"
#include "app/StoredControls.h"

using namespace platform;

TMainForm* MainForm = nullptr;

namespace {

TMainForm::TStart gStart;

// Activation settles the queue with the settle timer at the first interval,
// then leaves it at the second until the next layout arms it again.
constexpr int kActivationSettleIntervalMs = 200;
constexpr int kActivationIntervalMs = 500;
// Stored by activation, shown from the next layout on.
constexpr TColor kActivationPanelColor = RGB(64, 221, 255);
// The pumps of one settling: a fixed count, not a duration.
constexpr int kSettlingPumps = 10000;

}  // namespace

// Builds the window from its stored description: settings, controls and event
// bindings, then creation (FormCreate) and showing, as the framework does.
TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  MainForm = this;
  SetCaption(identity::kTitle);
  SetBounds(22, 113, 730, 612);
  SetWindowState(TWindowState::wsMaximized);
  SetColor(clBtnFace);
  SetFont(fonts::kDefault11);
  KeyPreview = true;

  CreateWindowControls();
  CreateOscillatorControls();
  CreateRunControls();
  CreatePresetControls();
  ApplyTabOrder();

  OnCreate = Bind(&TMainForm::FormCreate);
  OnActivate = Bind(&TMainForm::FormActivate);
  OnResize = Bind(&TMainForm::FormResize);
  OnKeyDown = Bind(&TMainForm::FormKeyDown);
  OnClose = Bind(&TMainForm::FormClose);
  tmr->OnTimer = Bind(&TMainForm::tmrTimer);
  OnDropFiles = Bind(&TMainForm::FormDropFiles);

  ApplyStart();
  Loaded();
}

void TMainForm::SetStart(TStart start) { gStart = std::move(start); }

// What the command line asked for that shapes the window before its creation
// and showing: presentation opens it full screen without its panels, laid out
// at that size from the first layout on. The first figure waits for the
// settle timer's first tick, as the demonstration does.
void TMainForm::ApplyStart() {
  FStart = gStart;
  if (FStart.Present) {
    FPresenting = true;
    ShowFramePanels(false);
    SetPointerHidesAtRest(true);
    SetFullScreen(true);
  }
  if (FStart.CycleSeconds > 0) StartCycle(FStart.CycleSeconds, FStart.CycleThroughBank);
}

TMainForm::~TMainForm() {
  DestroyComponents();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::ApplyTabOrder() {
  SetTabOrder({S2, S1, r1, r2, sFP, s3, S4, r3, r4, r5, sG1, sG2, sG3, sG4});
}

void TMainForm::FormCreate(TObject*) {
  FPenColor = clLime;
  for (TPanel* panel : {PnTop, pnLeft, pnRight, pnBottom}) panel->SetBevelOuter(TBevelCut::bvNone);
  // FPanelColor is still black here, and so the panels come out of this layout.
  FormResize(nullptr);
}

void TMainForm::FormActivate(TObject*) {
  tmr->SetInterval(kActivationSettleIntervalMs);
  SettleMessages();
  DrawFrameBorder();
  tmr->SetInterval(kActivationIntervalMs);
  // Shown from the next layout on; activation itself does not lay out.
  FPanelColor = kActivationPanelColor;
}

// Every event pending meanwhile, timer ticks included, is handled inside it.
void TMainForm::SettleMessages() {
  for (int pass = 0; pass < kSettlingPumps; ++pass) Application->ProcessMessages();
}
