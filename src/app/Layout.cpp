// The window's panels and drawing area: their creation, the layout that runs
// on every size change, the rebuild of the drawing area, its border and the
// panel colour schemes.

#include <algorithm>

#include "app/MainForm.h"
#include "app/StoredControls.h"

namespace {

const TFont kSchemeFont = MakeFont("Times New Roman", -11, fsBold);
const TFont kCaptionFont = MakeFont("Times New Roman", -13, fsBold);

TPanel* NewPanel(TComponent* owner, TControl* parent, TAlign align, int width, int height, TBevelCut bevel) {
  auto* panel = new TPanel(owner, parent);
  panel->SetBounds(0, 0, width, height);
  panel->SetBevelOuter(bevel);
  panel->SetAlign(align);
  return panel;
}

TBevel* NewBevel(TComponent* owner, TControl* parent, int left, int top, int width, int height) {
  auto* bevel = new TBevel(owner, parent);
  bevel->SetBounds(left, top, width, height);
  return bevel;
}

TSpeedButton* NewSchemeButton(TComponent* owner, TControl* parent, int left, int width, const char* caption) {
  auto* button = new TSpeedButton(owner, parent);
  button->SetBounds(left, 10, width, 14);
  button->SetCaption(caption);
  button->SetFont(kSchemeFont);
  button->SetFlat(true);
  button->SetGroupIndex(1);
  return button;
}

TPanel* NewFormulaCaption(TComponent* owner, TControl* parent, int top, const char* caption) {
  auto* panel = new TPanel(owner, parent);
  panel->SetBounds(0, top, 185, 14);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetFont(kCaptionFont);
  panel->SetCaption(caption);
  return panel;
}

}  // namespace

void TMainForm::CreateWindowControls() {
  pnMain = NewPanel(this, this, TAlign::alClient, 730, 612, TBevelCut::bvLowered);
  pnMain->SetColor(clBlack);
  // Stored with a lowered bevel; FormCreate removes it.
  PnTop = NewPanel(this, pnMain, TAlign::alTop, 730, 32, TBevelCut::bvLowered);
  pnLeft = NewPanel(this, pnMain, TAlign::alLeft, 241, 500, TBevelCut::bvLowered);
  pnRight = NewPanel(this, pnMain, TAlign::alRight, 73, 500, TBevelCut::bvLowered);
  pnBottom = NewPanel(this, pnMain, TAlign::alBottom, 730, 42, TBevelCut::bvLowered);
  pb = new TPaintBox(this, pnMain);
  pb->SetAlign(TAlign::alClient);
  pb->OnMouseDown = Bind(&TMainForm::pbMouseDown);
  pb->SetAccessibleName("Drawing area");

  cg = NewSchemeButton(this, PnTop, 16, 12, "1");
  cn = NewSchemeButton(this, PnTop, 29, 14, "2");
  cb = NewSchemeButton(this, PnTop, 44, 14, "3");
  cb->SetDown(true);
  cg->OnClick = Bind(&TMainForm::cgClick);
  cn->OnClick = Bind(&TMainForm::cnClick);
  cb->OnClick = Bind(&TMainForm::cbClick);
  cg->SetAccessibleName("Colour scheme 1");
  cn->SetAccessibleName("Colour scheme 2");
  cb->SetAccessibleName("Colour scheme 3");
  Xl = NewFormulaCaption(this, PnTop, 2, engine::FormulaOf(3).XCaption);
  Yl = NewFormulaCaption(this, PnTop, 17, engine::FormulaOf(3).YCaption);

  // The bevels come first, so the controls they frame lie above them.
  Bevel4 = NewBevel(this, pnLeft, 3, 3, 148, 139);
  Bevel1 = NewBevel(this, pnLeft, 153, 3, 85, 139);
  Bevel3 = NewBevel(this, pnLeft, 3, 145, 83, 200);
  Bevel2 = NewBevel(this, pnLeft, 88, 144, 150, 201);
  Label3 = NewHintedLabel(this, pnLeft, 4, 4, "Digital Abstract Oscillators", MakeFont("Times New Roman", -12, fsBold));
  Label1 = NewHintedLabel(this, pnLeft, 180, 2, "Gains", MakeFont("Times New Roman", -13, fsBold));
  Label2 = NewHintedLabel(this, pnLeft, 9, 151, "Formula", MakeFont("Times New Roman", -19, fsBold | fsItalic));

  pnMidBottom = new TPanel(this, pnLeft);
  pnMidBottom->SetBounds(39, 352, 163, 37);
  pnMidBottom->SetBevelOuter(TBevelCut::bvLowered);

  SpeedButton1 = new TSpeedButton(this, pnLeft);
  SpeedButton1->SetBounds(160, 432, 65, 19);
  SpeedButton1->SetCaption("Close");
  SpeedButton1->SetFont(kCaptionFont);
  SpeedButton1->SetFlat(true);
  SpeedButton1->OnClick = Bind(&TMainForm::SpeedButton1Click);

  // Enabled at 1000 ms from here on; creation and activation set its interval.
  tmr = new TTimer(this);
}

// The layout, on every size change, at creation and from the scheme buttons.
void TMainForm::FormResize(TObject*) {
  FStopRequested = true;
  if (FLayoutDepth >= kMaxNestedLayouts) {
    FLayoutDue = true;
    return;
  }
  ++FLayoutDepth;
  FDeepestLayout = std::max(FDeepestLayout, FLayoutDepth);
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{FLayoutDepth};
  do {
    FLayoutDue = false;
    LayOut();
  } while (FLayoutDue);
}

void TMainForm::LayOut() {
  // 1. A figure being drawn ends at the end of its pass.
  FStopRequested = true;
  // 2., 3. The outer size stays at least 500 x 500, the width corrected first;
  // each correction lays the window out again, nested, before this goes on.
  if (Width() < 500) SetWidth(500);
  if (Height() < 500) SetHeight(500);
  // 4., 5. Docking, inside pnMain's bevel: pb is (CW - 316) x (CH - 76) at (242, 33).
  pnMain->SetAlign(TAlign::alClient);
  pnMain->SetColor(clBlack);
  PnTop->SetAlign(TAlign::alTop);
  pnLeft->SetAlign(TAlign::alLeft);
  pnRight->SetAlign(TAlign::alRight);
  pnBottom->SetAlign(TAlign::alBottom);
  pb->SetAlign(TAlign::alClient);
  // 6.
  FCenterX = pb->Width() / 2;
  // 7.
  SetColor(clBlack);
  // 8. A buffer exists before the rebuild pumps, for whatever runs inside the pump.
  if (!FBuffer) FBuffer = std::make_unique<TBitmap>();
  FBuffer->SetWidth(pb->Width() - 20);
  FBuffer->SetHeight(pb->Height() - 20);
  // 9.
  pb->Repaint();
  // 10.
  for (TPanel* panel : {pnMidBottom, pnBottom, pnRight, pnLeft, PnTop}) panel->SetColor(FPanelColor);
  // 11. The caption panels stand centred over the drawing area.
  Xl->SetLeft(pnLeft->Width() + FCenterX - 93);
  Yl->SetLeft(Xl->Left());
  // 12.
  Xl->SetColor(FPanelColor);
  Yl->SetColor(FPanelColor);
  // 13., 14.
  ResetDrawingArea();
  DrawFrameBorder();
  // 15. A timer already running at 50 ms keeps its rhythm.
  tmr->SetInterval(50);
  tmr->SetEnabled(true);
}

// The rebuild looks at the drawing area and the buffer only after its pump, so
// both follow whatever ran inside it; it releases whichever buffer is current.
void TMainForm::ResetDrawingArea() {
  pb->SetAlign(TAlign::alNone);
  FStopRequested = true;
  SettleMessages();
  pb->SetAlign(TAlign::alClient);
  FBuffer = std::make_unique<TBitmap>();
  FBuffer->SetWidth(pb->Width() - 19);
  FBuffer->SetHeight(pb->Height() - 19);
  FCenterX = pb->Width() / 2;
  DrawFrameBorder();
}

// Eight outlines straight on the drawing area, red 80 + 16 i, one pixel apart.
// The canvas keeps the clear brush and the last red pen afterwards.
void TMainForm::DrawFrameBorder() {
  pnMain->SetColor(clBlack);
  TCanvas* canvas = pb->Canvas();
  canvas->Brush.Style = TBrushStyle::bsClear;
  const int width = pb->Width();
  const int height = pb->Height();
  for (int i = 0; i <= 7; ++i) {
    canvas->Pen.Color = RGB(80 + 16 * i, 0, 0);
    canvas->Rectangle(2 * i, 2 * i, width - 2 * i, height - 2 * i);
  }
}

void TMainForm::cgClick(TObject*) {
  FPanelColor = clBtnFace;
  FormResize(nullptr);
}

void TMainForm::cnClick(TObject*) {
  FPanelColor = clSilver;
  FormResize(nullptr);
}

void TMainForm::cbClick(TObject*) {
  FPanelColor = 0xFFC000;
  FormResize(nullptr);
}

void TMainForm::SpeedButton1Click(TObject*) { Close(); }
