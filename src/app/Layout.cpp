// The window's panels and drawing area: their creation, the layout that runs
// on every size change, the rebuild of the drawing area, its border and the
// panel colour schemes.

#include <algorithm>

#include "app/HelpText.h"
#include "app/MainForm.h"
#include "app/NestingLevel.h"
#include "app/StoredControls.h"

using namespace platform;

namespace {

// The window's outer size, frame included, never goes below this either way.
constexpr int kMinimumSide = 500;
// Margins of the buffer against the drawing area, in pixels. They belong to
// two different buffers: the layout's only serves the handlers that run
// inside the rebuild's pump, and the rebuild then makes the one that lasts, a
// pixel larger each way. A handler inside the pump sees the difference, so the
// two are kept apart rather than made one.
constexpr int kLayoutBufferMargin = 20;
constexpr int kRebuildBufferMargin = 19;
// The two formula caption panels: their width, and the offset of their left
// edge from the middle of the drawing area (half the width, rounded up).
constexpr int kCaptionWidth = 185;
constexpr int kCaptionOffset = (kCaptionWidth + 1) / 2;
// After every layout the settle timer ticks at this rhythm (SettleTimer.cpp).
constexpr int kSettleIntervalMs = 50;
// The frame border: eight outlines, two pixels apart, red 80 + 16 i.
constexpr int kBorderOutlines = 8;

// One row per colour-scheme button, in the order of the buttons "1", "2", "3".
struct TColorScheme {
  TSpeedButton* TMainForm::*Button;
  void (TMainForm::*Click)(TObject*);
  const char* Caption;
  const char* AccessibleName;
  int Left;
  int Width;
  TColor PanelColor;
};

constexpr TColorScheme kColorSchemes[] = {
    {&TMainForm::cg, &TMainForm::cgClick, "1", "Colour scheme 1", 16, 12, clBtnFace},
    {&TMainForm::cn, &TMainForm::cnClick, "2", "Colour scheme 2", 29, 14, clSilver},
    {&TMainForm::cb, &TMainForm::cbClick, "3", "Colour scheme 3", 44, 14, 0xFFC000},
};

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

TSpeedButton* NewSchemeButton(TComponent* owner, TControl* parent, const TColorScheme& scheme) {
  auto* button = new TSpeedButton(owner, parent);
  button->SetBounds(scheme.Left, 10, scheme.Width, 14);
  button->SetCaption(scheme.Caption);
  button->SetFont(fonts::kTimesBold11);
  button->SetFlat(true);
  button->SetGroupIndex(1);
  button->SetAccessibleName(scheme.AccessibleName);
  return button;
}

TPanel* NewFormulaCaption(TComponent* owner, TControl* parent, int top, const char* caption) {
  auto* panel = new TPanel(owner, parent);
  panel->SetBounds(0, top, kCaptionWidth, 14);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetFont(fonts::kTimesBold13);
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
  pb->SetAccessibleDescription("The moving figure. Keys and mouse:\n" + help::KeysAndMouseLines("  "));

  for (const TColorScheme& scheme : kColorSchemes) {
    TSpeedButton* button = NewSchemeButton(this, PnTop, scheme);
    button->OnClick = Bind(scheme.Click);
    this->*scheme.Button = button;
  }
  cb->SetDown(true);
  Xl = NewFormulaCaption(this, PnTop, 2, engine::FormulaOf(3).XCaption);
  Yl = NewFormulaCaption(this, PnTop, 17, engine::FormulaOf(3).YCaption);

  // The bevels come first, so the controls they frame lie above them.
  Bevel4 = NewBevel(this, pnLeft, 3, 3, 148, 139);
  Bevel1 = NewBevel(this, pnLeft, 153, 3, 85, 139);
  Bevel3 = NewBevel(this, pnLeft, 3, 145, 83, 200);
  Bevel2 = NewBevel(this, pnLeft, 88, 144, 150, 201);
  Label3 = NewHintedLabel(this, pnLeft, 4, 4, "Digital Abstract Oscillators", fonts::kTimesBold12);
  Label1 = NewHintedLabel(this, pnLeft, 180, 2, "Gains", fonts::kTimesBold13);
  Label2 = NewHintedLabel(this, pnLeft, 9, 151, "Formula", fonts::kTimesBoldItalic19);

  pnMidBottom = new TPanel(this, pnLeft);
  pnMidBottom->SetBounds(39, 352, 163, 37);
  pnMidBottom->SetBevelOuter(TBevelCut::bvLowered);

  SpeedButton1 = new TSpeedButton(this, pnLeft);
  SpeedButton1->SetBounds(160, 432, 65, 19);
  SpeedButton1->SetCaption("Close");
  SpeedButton1->SetFont(fonts::kTimesBold13);
  SpeedButton1->SetFlat(true);
  SpeedButton1->OnClick = Bind(&TMainForm::SpeedButton1Click);

  // Enabled at 1000 ms from here on; creation and activation set its interval.
  tmr = new TTimer(this);
}

// The layout, on every size change, at creation and from the scheme buttons.
void TMainForm::FormResize(TObject*) {
  FStopRequested = true;
  const TNestingLevel level(FLayoutDepth, kMaxNestedLayouts);
  if (!level.Entered()) {
    FLayoutDue = true;
    return;
  }
  FDeepestLayout = std::max(FDeepestLayout, FLayoutDepth);
  do {
    FLayoutDue = false;
    LayOut();
  } while (FLayoutDue);
}

void TMainForm::LayOut() {
  // 1. Stop: a figure being drawn ends at the end of its pass.
  FStopRequested = true;
  // 2., 3. Minimum size, the width corrected first; each correction lays the
  // window out again, nested, before this goes on.
  if (Width() < kMinimumSide) SetWidth(kMinimumSide);
  if (Height() < kMinimumSide) SetHeight(kMinimumSide);
  // 4., 5. Docking, inside pnMain's bevel: pb is (CW - 316) x (CH - 76) at (242, 33).
  pnMain->SetAlign(TAlign::alClient);
  pnMain->SetColor(clBlack);
  PnTop->SetAlign(TAlign::alTop);
  pnLeft->SetAlign(TAlign::alLeft);
  pnRight->SetAlign(TAlign::alRight);
  pnBottom->SetAlign(TAlign::alBottom);
  pb->SetAlign(TAlign::alClient);
  // 6. The centre column of the docked drawing area, in layout units: the
  // captions stand over it. What is drawn works in the area's own pixels.
  FCenterX = pb->Width() / 2;
  // 7. The window itself is black.
  SetColor(clBlack);
  // 8. A buffer exists before the rebuild pumps, for whatever runs inside the pump.
  if (!FBuffer) FBuffer = std::make_unique<TBitmap>();
  FBuffer->SetWidth(pb->PixelWidth() - kLayoutBufferMargin);
  FBuffer->SetHeight(pb->PixelHeight() - kLayoutBufferMargin);
  // 9. Clear the drawing area to pnMain's black.
  pb->Repaint();
  FFigure.DrawingAreaWiped();
  // 10. The panels take the scheme's colour.
  for (TPanel* panel : {pnMidBottom, pnBottom, pnRight, pnLeft, PnTop}) panel->SetColor(FPanelColor);
  // 11. The caption panels stand centred over the drawing area: PnTop starts
  // where pnLeft does, so its middle is pnLeft's width + FCenterX.
  Xl->SetLeft(pnLeft->Width() + FCenterX - kCaptionOffset);
  Yl->SetLeft(Xl->Left());
  // 12. So do the caption panels.
  Xl->SetColor(FPanelColor);
  Yl->SetColor(FPanelColor);
  // 13., 14. Rebuild the drawing area, then draw its border once more.
  ResetDrawingArea();
  DrawFrameBorder();
  // 15. Arm the settle timer; one already running at this interval keeps its rhythm.
  tmr->SetInterval(kSettleIntervalMs);
  tmr->SetEnabled(true);
}

// The rebuild looks at the drawing area and the buffer only after its pump, so
// both follow whatever ran inside it; it releases whichever buffer is current.
// The new buffer is made whole before the current one goes: where its pixels
// cannot be made, the window keeps the buffer it had, with its picture.
// Where the window was closed inside the pump the program is ending, and a
// window that is gone gets no new drawing area (on a large screen its
// pictures take longer to make than the rest of the program takes to end).
void TMainForm::ResetDrawingArea() {
  pb->SetAlign(TAlign::alNone);
  FStopRequested = true;
  SettleMessages();
  if (Application->Terminated()) return;
  pb->SetAlign(TAlign::alClient);
  auto buffer = std::make_unique<TBitmap>();
  buffer->SetWidth(pb->PixelWidth() - kRebuildBufferMargin);
  buffer->SetHeight(pb->PixelHeight() - kRebuildBufferMargin);
  FBuffer = std::move(buffer);
  FFigure.BufferReplaced();
  FCenterX = pb->Width() / 2;
  DrawFrameBorder();
}

// Eight outlines straight on the drawing area, red 80 + 16 i, one pixel apart.
// The canvas keeps the clear brush and the last red pen afterwards.
void TMainForm::DrawFrameBorder() {
  pnMain->SetColor(clBlack);
  TCanvas* canvas = pb->Canvas();
  canvas->Brush.Style = TBrushStyle::bsClear;
  const int width = pb->PixelWidth();
  const int height = pb->PixelHeight();
  for (int i = 0; i < kBorderOutlines; ++i) {
    canvas->Pen.Color = RGB(80 + 16 * i, 0, 0);
    canvas->Rectangle(2 * i, 2 * i, width - 2 * i, height - 2 * i);
  }
}

// The three scheme buttons share one rule: store the row's colour, lay out.
void TMainForm::ApplyColorScheme(int scheme) {
  FPanelColor = kColorSchemes[scheme].PanelColor;
  FormResize(nullptr);
}

void TMainForm::cgClick(TObject*) { ApplyColorScheme(0); }
void TMainForm::cnClick(TObject*) { ApplyColorScheme(1); }
void TMainForm::cbClick(TObject*) { ApplyColorScheme(2); }

void TMainForm::SpeedButton1Click(TObject*) { Close(); }
