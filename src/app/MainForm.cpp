#include "app/MainForm.h"

#include "app/ProgramIdentity.h"

TMainForm* MainForm = nullptr;

// Builds the window from its stored description: settings, controls and event
// bindings, then creation (FormCreate) and showing, as the framework does.
TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  MainForm = this;
  SetCaption(identity::kTitle);
  SetBounds(22, 113, 730, 612);
  SetWindowState(TWindowState::wsMaximized);
  SetColor(clBtnFace);
  SetFont(MakeFont("Default", -11, 0));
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

  Loaded();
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
  tmr->SetInterval(200);
  SettleMessages();
  DrawFrameBorder();
  tmr->SetInterval(500);
  // Shown from the next layout on; activation itself does not lay out.
  FPanelColor = RGB(64, 221, 255);
}

// A fixed count of pumps, not a duration: every event pending meanwhile,
// timer ticks included, is handled inside it.
void TMainForm::SettleMessages() {
  for (int pass = 0; pass < 10000; ++pass) Application->ProcessMessages();
}
