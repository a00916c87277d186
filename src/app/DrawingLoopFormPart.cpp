// The drawing loop and its run control. A run lives inside the handler that
// started it and keeps the window alive by pumping twice per point; every
// other handler, a further run included, runs inside those pumps. Each pass
// reads every setting, the buffer and the drawing area's size afresh.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>

#include "app/MainForm.h"
#include "app/NestingLevel.h"
#include "app/StoredControls.h"

using namespace platform;

namespace {

constexpr TColor kGlyphBackground = clOlive;  // the bottom-left pixel: transparent
using engine::kHiddenStretchFirst;  // FrameRules.h
using engine::kHiddenStretchLast;

// The smallest rectangle holding both; an empty one adds nothing.
TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}

// The destination pixels of a copy from `source` onto `dest` whose samples
// may fall inside `box` (in the source's coordinates), with a pixel to spare
// on every side: destination x samples source x' = source.Left +
// floor((x - dest.Left) * source width / dest width).
TRect MappedOnto(const TRect& box, const TRect& dest, const TRect& source) {
  if (box.IsEmpty()) return TRect{};
  const auto onto = [](int at, int destStart, int destSide, int sourceStart, int sourceSide) {
    return int(destStart + (std::int64_t(at) - sourceStart) * destSide / sourceSide);
  };
  return Rect(onto(box.Left, dest.Left, dest.Width(), source.Left, source.Width()) - 1,
              onto(box.Top, dest.Top, dest.Height(), source.Top, source.Height()) - 1,
              onto(box.Right, dest.Left, dest.Width(), source.Left, source.Width()) + 2,
              onto(box.Bottom, dest.Top, dest.Height(), source.Top, source.Height()) + 2);
}

// sFP's range; the marker spacing is kMarkerSpacingBase - sFP.
constexpr int kMarkerSliderMin = 1;
constexpr int kMarkerSliderMax = 100;
constexpr int kMarkerSpacingBase = kMarkerSliderMax + 1;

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
  // The inner edge runs one pixel inside the outline all the way to the tip.
  canvas->Pen.Color = clBlack;
  canvas->MoveTo(5, 3);
  canvas->LineTo(5, 13);
  canvas->MoveTo(5, 3);
  canvas->LineTo(11, 8);
  canvas->MoveTo(5, 12);
  canvas->LineTo(11, 7);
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
  toggle->SetFont(fonts::kTimesBoldItalic13);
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

  sFP = NewSlider(this, pnLeft,
                  TSliderRow{TSliderOrientation::soHorizontal, 3, 410, 230, 15, kMarkerSliderMin, kMarkerSliderMax, 50});
  sFP->SetAccessibleName("Marker spacing");
  sFP->OnChange = Bind(&TMainForm::sFPChange);

  lFP = NewHintedLabel(this, pnLeft, 67, 398, "", fonts::kTimesBold11);
  // The true spacing from the start, not a stale form text.
  sFPChange(nullptr);
}

void TMainForm::playClick(TObject*) {
  if (Application->Terminated()) return;
  const TNestingLevel level(FRunDepth, kMaxNestedRuns);
  if (!level.Entered()) return;

  FStopRequested = false;
  // What the figure's recipe holds from now on; a start also answers a
  // start due after a rebuild.
  FRunStartPhases = FPhase;
  FResumeAfterRebuild = false;
  FFrameTime = std::time(nullptr);
  TRun run = NewRun();
  do {
    Pass(run);
  } while (!FStopRequested);
}

void TMainForm::Pass(TRun& run) {
  // 1. Let every other handler run; any of them may change what follows.
  Application->ProcessMessages();
  // 2. to 7.
  DrawPoint(run);
  // 8. Pump again; a stop requested in here ends the run after this pass.
  // Under a pace the wait for the next pass is spent in here too.
  Application->ProcessMessages();
  KeepPace(run);
}

// Steps 2 to 7 of the pass. Every setting is read afresh where it is used;
// FArithmetic works out again what depends on a setting that has changed.
void TMainForm::DrawPoint(TRun& run) {
  // 2. The buffer's pen, in both modes.
  FBuffer->Canvas()->Pen.Color = FPenColor;
  // 3. The mixed point of this moment's phases, gains and formula.
  const int formula = SelectedFormula();
  const engine::TOutputs& outputs = FArithmetic.Outputs(FPhase);
  const engine::TMixedPoint point = engine::Mix(formula, outputs, FArithmetic.Gains(ReadGains()));
  // 4. Count the point into its frame; the 20,000th refreshes the picture.
  if (++run.Counter >= kFramePoints) {
    NoteFrameRate(run);
    RefreshFrame();
    Application->LongStepDone();
    run.Counter = 0;
  }
  // 5. Scale to pixels. The formula is read again on purpose, as the loop
  // reads every setting afresh at each use. Nothing pumps since step 3, so
  // both reads agree; should a pump ever come between them, the scale must
  // still follow the formula of this moment. Keep both reads.
  FScale = engine::ScaleOf(SelectedFormula());
  const engine::TExactOffset exact = engine::ExactOffsetOf(point, FScale, FArithmetic.PerUnit(pb->PixelWidth()));
  const engine::TPixelOffset offset = engine::Rounded(exact);
  const int px = run.cx + offset.dx;
  const int py = run.cy + offset.dy;
  // 6. Draw, on the target "Flicker" chooses now.
  if (ff->Down())
    DrawDirect(run, px, py, exact);
  else
    DrawBuffered(run, px, py, exact);
  // 7. Advance the phases by this moment's steps.
  engine::AdvancePhases(FPhase, FArithmetic.Steps(ReadSteps()));
}

// The loop is their one user; defined here, they compile into its pass.
engine::TGainPositions TMainForm::ReadGains() const {
  return engine::TGainPositions{sG1->Value(), sG2->Value(), sG3->Value(), sG4->Value()};
}

engine::TOscillatorSteps TMainForm::ReadSteps() const {
  return engine::TOscillatorSteps{S1->Value(), S2->Value(), s3->Value(), S4->Value()};
}

// The checked formula button's formula; read twice in every pass.
int TMainForm::SelectedFormula() const {
  for (int formula = 1; formula <= engine::kFormulaCount; ++formula)
    if (FormulaButtons[std::size_t(formula - 1)]->Checked()) return formula;
  return 3;  // unreachable: one button of the group is always checked
}

// Counting from 19,999 makes every run open with a frame refresh and a fresh frame.
TMainForm::TRun TMainForm::NewRun() const {
  return TRun{pb->PixelWidth() / 2, pb->PixelHeight() / 2, kFramePoints - 1};
}

void TMainForm::DrawPointsWithoutPumps(long count) {
  TRun run = NewRun();
  for (long point = 0; point < count; ++point) DrawPoint(run);
}

// Under a pace each pass is due one interval after the one before; the time
// until then is spent waiting in the pump, where input is handled at once.
// A wait shorter than kShortestWait is left to the following passes, which
// then wait longer, so the points per second come out as the pace says. The
// pace is read afresh while waiting, so a change applies at once.
//
// Every wait costs the processor something of its own, whatever it waits
// for: on a virtual machine a sleep of the thread alone costs 40-70 us of
// its processor time. So a fast pace is kept in steps of kShortestWait, a
// display frame: the passes of that long are drawn together, then the loop
// waits; the screen, presented at most every 16 ms, shows each step once,
// and a pace of 1/8 of the full rate wakes the thread about 62 times a
// second rather than up to 1,000.
//
// The clock moves only on, so a pass due less than the shortest wait after
// the clock's last reading is due sooner than that now too: the clock is read
// again only once the passes have gone that far, and not for every pass.
void TMainForm::KeepPace(TRun& run) {
  if (FPace == 0) return;
  constexpr auto kShortestWait = std::chrono::milliseconds(16);
  // A run that fell far behind (a nested run, a long handler, a slow machine)
  // starts afresh instead of hurrying to catch up.
  constexpr auto kMostBehind = std::chrono::milliseconds(100);
  while (FPace != 0 && !FStopRequested && !Application->Terminated()) {
    const auto interval = std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(1.0 / FPace));
    auto next = run.Due + interval;
    if (next - run.LastRead < kShortestWait) {
      run.Due = next;
      return;
    }
    run.LastRead = TClock::now();
    if (next + kMostBehind < run.LastRead) {
      run.Due = run.LastRead;
      next = run.Due + interval;
    }
    if (next - run.LastRead < kShortestWait) {
      run.Due = next;
      return;
    }
    Application->WaitMessages(next);
  }
}

// The rate of the frame just drawn, which the first halving of the pace halves.
void TMainForm::NoteFrameRate(TRun& run) {
  const TClock::time_point now = TClock::now();
  if (run.FrameBegan != TClock::time_point{})
    FMeasuredPointsPerSecond = kFramePoints / std::chrono::duration<double>(now - run.FrameBegan).count();
  run.FrameBegan = now;
}

// Direct mode wipes the drawing area, border and all; buffered mode shows the
// buffer inset by kFrameInset, then wipes the buffer.
void TMainForm::RefreshFrame() {
  FFrameTime = std::time(nullptr);
  if (ff->Down()) {
    pb->Repaint();
    FFigure.DrawingAreaWiped();
    return;
  }
  const int width = pb->PixelWidth();
  const int height = pb->PixelHeight();
  TCanvas* buffer = FBuffer->Canvas();
  // The wipe blacks only the buffer's dirty rectangle: every change since the
  // last wipe lies inside it (a new buffer is dirty all over), and the wipe
  // takes it, so outside it the buffer is black already. Each row is wiped
  // as soon as the copy has read it.
  TSurface& pixels = FBuffer->Surface();
  const TRect drawn = pixels.Dirty();
  const TRect dest = Rect(engine::kFrameInset, engine::kFrameInset, width, height);
  const TRect source = Rect(0, 0, width, height);
  // Where nothing has drawn on the area since the last frame was shown, at
  // the same sizes, the area still shows that frame: outside its box and this
  // one's both frames are black there, so only what the two boxes map to is
  // copied. Finer, only the tiles either frame drew in are copied and wiped;
  // where memory for the tiles' copies is short, the boxes do.
  TSurface& area = pb->Surface();
  const bool same = FShown.AreaChanges == area.Changes() && FShown.Width == width && FShown.Height == height &&
                    FShown.BufferWidth == FBuffer->Width() && FShown.BufferHeight == FBuffer->Height();
  const bool drawnKept = FDrawnTiles.TryCopy(pixels.Tiles());
  const bool tiled = same && drawnKept && FShown.Tiles.SameShape(FDrawnTiles) && FCopyTiles.TryCopy(FDrawnTiles);
  if (tiled) FCopyTiles.AddMarks(FShown.Tiles);
  const TRect within = same ? MappedOnto(Union(FShown.Box, drawn), dest, source) : TCanvas::kEverywhere;
  buffer->Brush.Color = clBlack;
  pb->Canvas()->CopyRectThenWipe(dest, *buffer, source, drawn, within, tiled ? &FCopyTiles : nullptr);
  pixels.TakeDirty();
  FShown.Box = drawn;
  std::swap(FShown.Tiles, FDrawnTiles);
  FShown.Width = width;
  FShown.Height = height;
  FShown.BufferWidth = FBuffer->Width();
  FShown.BufferHeight = FBuffer->Height();
  FShown.AreaChanges = area.Changes();
  FFigure.BufferShown(width, height, FBuffer->Width(), FBuffer->Height());
}

void TMainForm::DrawDirect(const TRun& run, int px, int py, const engine::TExactOffset& exact) {
  TCanvas* canvas = pb->Canvas();
  if (run.Counter == 0) canvas->MoveTo(px, py);
  canvas->Pen.Color = clBlue;
  FFigure.Line(engine::TFigureTarget::DrawingArea, clBlue, run.cx, run.cy, run.Counter == 0, canvas->PenPos(), exact);
  canvas->LineTo(px, py);
  DrawMarker(canvas, run, px, py);
}

// The lines of the hidden stretch are black.
void TMainForm::DrawBuffered(const TRun& run, int px, int py, const engine::TExactOffset& exact) {
  TCanvas* canvas = FBuffer->Canvas();
  if (run.Counter == 0) canvas->MoveTo(px, py);
  if (run.Counter >= kHiddenStretchFirst && run.Counter <= kHiddenStretchLast) canvas->Pen.Color = clBlack;
  FFigure.Line(engine::TFigureTarget::Buffer, canvas->Pen.Color, run.cx, run.cy, run.Counter == 0, canvas->PenPos(),
               exact);
  canvas->LineTo(px, py);
  DrawMarker(canvas, run, px, py);
}

// With "Points" down the pen turns yellow, and every n-th point of a frame gets
// a 2 x 2 ellipse, n the marker spacing; the pen stays yellow until the next pass.
void TMainForm::DrawMarker(TCanvas* canvas, const TRun& run, int px, int py) {
  if (!sbPts->Down()) return;
  canvas->Pen.Color = clYellow;
  if (run.Counter % MarkerSpacing() == 0) {
    canvas->Ellipse(px - 1, py - 1, px + 1, py + 1);
    FFigure.Marker();
  }
}

int TMainForm::MarkerSpacing() const { return kMarkerSpacingBase - sFP->Value(); }

void TMainForm::SpeedButton50Click(TObject*) { FStopRequested = true; }

// Esc stops, whatever modifiers are held; the key still reaches the focused control.
void TMainForm::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    FStopRequested = true;
    // Presentation ends with Esc too, the figure going on after the rebuild;
    // outside it, a stop cancels such a start.
    if (FPresenting)
      LeavePresentation();
    else
      FResumeAfterRebuild = false;
  } else {
    ShortcutKey(Key, Shift);
  }
}

// The first halving starts from the rate of the last frame drawn (before any,
// from a million points a second); a doubling beyond the highest cap keeps it.
void TMainForm::HalvePace() {
  constexpr double kRateBeforeAnyFrame = 1'000'000;
  const double rate = FPace != 0                        ? FPace
                      : FMeasuredPointsPerSecond > 0.0 ? FMeasuredPointsPerSecond
                                                       : kRateBeforeAnyFrame;
  FPace = std::clamp(int(rate / 2), 1, kMostPace);
}

void TMainForm::DoublePace() {
  if (FPace != 0) FPace = std::min(FPace, kMostPace / 2) * 2;
}

void TMainForm::RemovePace() { FPace = 0; }

void TMainForm::pbMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int) {
  if (Shift == ssRight) FStopRequested = true;
  if (Shift == ssLeft) playClick(nullptr);
}

// The window closes and the program ends once the runs have returned.
void TMainForm::FormClose(TObject*, TCloseAction&) { FStopRequested = true; }

void TMainForm::sFPChange(TObject*) { lFP->SetCaption("Frame Points = " + std::to_string(MarkerSpacing())); }
