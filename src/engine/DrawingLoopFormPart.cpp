// The drawing loop and its run control. A run lives inside the handler that
// started it and keeps the window alive by pumping twice per point; every
// other handler, a further run included, runs inside those pumps. Each pass
// reads every setting, the buffer and the drawing area's size afresh.

#include <string>

#include "app/MainForm.h"
#include "app/StoredControls.h"

namespace {

const TFont kToggleFont = MakeFont("Times New Roman", -13, fsBold | fsItalic);
constexpr TColor kGlyphBackground = clOlive;  // the bottom-left pixel: transparent

// A blank 16 x 16 button picture.
TCanvas* BlankGlyph(TBitmap& glyph) {
  glyph.SetWidth(16);
  glyph.SetHeight(16);
  TCanvas* canvas = glyph.Canvas();
  canvas->Brush.Color = kGlyphBackground;
  canvas->FillRect(Rect(0, 0, 16, 16));
  return canvas;
}

// A triangle pointing right, outlined in red with a black inner edge.
void DrawPlayGlyph(TBitmap& glyph) {
  TCanvas* canvas = BlankGlyph(glyph);
  canvas->Pen.Color = clRed;
  canvas->MoveTo(4, 1);
  canvas->LineTo(4, 15);
  canvas->MoveTo(4, 1);
  canvas->LineTo(12, 8);
  canvas->MoveTo(4, 14);
  canvas->LineTo(12, 7);
  canvas->Pen.Color = clBlack;
  canvas->MoveTo(5, 3);
  canvas->LineTo(5, 13);
  canvas->MoveTo(5, 3);
  canvas->LineTo(10, 8);
  canvas->MoveTo(5, 12);
  canvas->LineTo(10, 7);
}

// Two red bars, one pixel wide and 14 high, each with a black column to its right.
void DrawStopGlyph(TBitmap& glyph) {
  TCanvas* canvas = BlankGlyph(glyph);
  for (int bar : {5, 9}) {
    canvas->Pen.Color = clRed;
    canvas->MoveTo(bar, 1);
    canvas->LineTo(bar, 15);
    canvas->Pen.Color = clBlack;
    canvas->MoveTo(bar + 1, 1);
    canvas->LineTo(bar + 1, 15);
  }
}

TSpeedButton* NewPictureButton(TComponent* owner, TControl* parent, int left, const char* hint,
                               void (*draw)(TBitmap&)) {
  auto* button = new TSpeedButton(owner, parent);
  button->SetBounds(left, 8, 31, 20);
  button->SetFlat(true);
  button->SetHint(hint);
  TBitmap glyph;
  draw(glyph);
  button->SetGlyph(glyph);
  return button;
}

TSpeedButton* NewToggle(TComponent* owner, TControl* parent, int top, int height, const char* caption,
                        int groupIndex) {
  auto* toggle = new TSpeedButton(owner, parent);
  toggle->SetBounds(16, top, 56, height);
  toggle->SetCaption(caption);
  toggle->SetFont(kToggleFont);
  toggle->SetFlat(true);
  toggle->SetGroupIndex(groupIndex);
  toggle->SetAllowAllUp(true);
  return toggle;
}

}  // namespace

void TMainForm::CreateRunControls() {
  play = NewPictureButton(this, pnMidBottom, 82, "Play Beams", DrawPlayGlyph);
  SpeedButton50 = NewPictureButton(this, pnMidBottom, 50, "Stop Playing", DrawStopGlyph);
  play->OnClick = Bind(&TMainForm::playClick);
  SpeedButton50->OnClick = Bind(&TMainForm::SpeedButton50Click);

  ff = NewToggle(this, pnLeft, 316, 19, "Flicker", 1);
  sbPts = NewToggle(this, pnLeft, 292, 17, "Points", 2);

  sFP = new TRxSlider(this, pnLeft, TSliderOrientation::soHorizontal);
  sFP->SetBounds(3, 410, 230, 15);
  sFP->SetRange(1, 100);
  sFP->SetValue(50);
  sFP->SetIncrement(1);
  sFP->SetOptions(soShowPoints | soSmooth);
  sFP->SetHint("File duration slider follows Fx Duration");
  sFP->SetAccessibleName("Marker spacing");
  sFP->OnChange = Bind(&TMainForm::sFPChange);

  lFP = NewHintedLabel(this, pnLeft, 67, 398, "", MakeFont("Times New Roman", -11, fsBold));
  // The true spacing from the start, not a stale form text.
  sFPChange(nullptr);
}

void TMainForm::playClick(TObject*) {
  if (FRunDepth >= kMaxNestedRuns || Application->Terminated()) return;
  ++FRunDepth;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{FRunDepth};

  FStopRequested = false;
  // Counting from 19,999 makes every run open with a frame refresh and a fresh frame.
  TRun run{pb->Width() / 2, pb->Height() / 2, kFramePoints - 1};
  do {
    Pass(run);
  } while (!FStopRequested);
}

void TMainForm::Pass(TRun& run) {
  // 1.
  Application->ProcessMessages();
  // 2.
  FBuffer->Canvas()->Pen.Color = FPenColor;
  // 3.
  const int formula = SelectedFormula();
  const engine::TMixedPoint point = engine::Mix(formula, engine::OutputsOf(FPhase), ReadGains());
  // 4.
  if (++run.Counter >= kFramePoints) {
    RefreshFrame();
    run.Counter = 0;
  }
  // 5.
  FScale = engine::ScaleOf(SelectedFormula());
  const engine::TPixelOffset offset = engine::PixelOffsetOf(point, FScale, pb->Width());
  const int px = run.cx + offset.dx;
  const int py = run.cy + offset.dy;
  // 6.
  if (ff->Down())
    DrawDirect(run, px, py);
  else
    DrawBuffered(run, px, py);
  // 7.
  engine::AdvancePhases(FPhase, ReadSteps());
  // 8.
  Application->ProcessMessages();
}

// Direct mode wipes the drawing area, border and all; buffered mode shows the
// buffer inset 17 pixels, then wipes the buffer.
void TMainForm::RefreshFrame() {
  if (ff->Down()) {
    pb->Repaint();
    return;
  }
  const int width = pb->Width();
  const int height = pb->Height();
  TCanvas* buffer = FBuffer->Canvas();
  pb->Canvas()->CopyRect(Rect(17, 17, width, height), *buffer, Rect(0, 0, width, height));
  buffer->Brush.Color = clBlack;
  buffer->FillRect(Rect(0, 0, width, height));
}

void TMainForm::DrawDirect(const TRun& run, int px, int py) {
  TCanvas* canvas = pb->Canvas();
  if (run.Counter == 0) canvas->MoveTo(px, py);
  canvas->Pen.Color = clBlue;
  canvas->LineTo(px, py);
  DrawMarker(canvas, run, px, py);
}

// The lines to the points 101..299 of every frame are black: the hidden stretch.
void TMainForm::DrawBuffered(const TRun& run, int px, int py) {
  TCanvas* canvas = FBuffer->Canvas();
  if (run.Counter == 0) canvas->MoveTo(px, py);
  if (run.Counter > 100 && run.Counter < 300) canvas->Pen.Color = clBlack;
  canvas->LineTo(px, py);
  DrawMarker(canvas, run, px, py);
}

// With "Points" down the pen turns yellow, and every n-th point of a frame gets
// a 2 x 2 ellipse, n = 101 - sFP; the pen stays yellow until the next pass.
void TMainForm::DrawMarker(TCanvas* canvas, const TRun& run, int px, int py) {
  if (!sbPts->Down()) return;
  canvas->Pen.Color = clYellow;
  if (run.Counter % (101 - sFP->Value()) == 0) canvas->Ellipse(px - 1, py - 1, px + 1, py + 1);
}

void TMainForm::SpeedButton50Click(TObject*) { FStopRequested = true; }

// Esc stops, whatever modifiers are held; the key still reaches the focused control.
void TMainForm::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState) {
  if (Key == VK_ESCAPE) FStopRequested = true;
}

void TMainForm::pbMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int) {
  if (Shift == ssRight) FStopRequested = true;
  if (Shift == ssLeft) playClick(nullptr);
}

// The window closes and the program ends once the runs have returned.
void TMainForm::FormClose(TObject*, TCloseAction&) { FStopRequested = true; }

void TMainForm::sFPChange(TObject*) { lFP->SetCaption("Frame Points = " + std::to_string(101 - sFP->Value())); }
