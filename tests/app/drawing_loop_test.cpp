// What a run of the drawing loop draws, on the smallest drawing area.
//
// Each test plays a figure with the play button and follows the run from a
// watch in every one of the run's pumps (TScriptedRun in ScriptedRun.h): it
// counts the passes, performs the test's input when its pass has come, and
// stops the run. Hooks on the controls note at which pass every setting
// changed.
//
// Each test first checks the marks a person would look for, worked out by
// hand from the figure: the lime stroke, the black stretch of points 101 to
// 299, the yellow markers, the new buffer shown 17 pixels in, the blue of
// direct mode. These share nothing with the loop's own reading but the
// engine's arithmetic for where a point lies. Then the run's two targets, the
// drawing area and the buffer, are compared pixel for pixel with a replay of
// the loop on copies of them: the pass, the frame refresh every 20,000
// points, the two modes and the markers.

#include <gtest/gtest.h>

#include <QTimer>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RowNames.h"
#include "ScriptedRun.h"
#include "driver/Events.h"

using namespace platform;
using namespace testing_support;

namespace {

using testing_support::PrintTo;

int CountColor(const TCanvas& canvas, TColor color) {
  int count = 0;
  for (int y = 0; y < canvas.Surface().Height(); ++y)
    for (int x = 0; x < canvas.Surface().Width(); ++x) count += canvas.Pixel(x, y) == color;
  return count;
}

// Every pixel of `color` lies within `radius` of one of `points`.
bool AllColorNear(const TCanvas& canvas, TColor color, const std::vector<TPoint>& points, int radius) {
  for (int y = 0; y < canvas.Surface().Height(); ++y)
    for (int x = 0; x < canvas.Surface().Width(); ++x) {
      if (canvas.Pixel(x, y) != color) continue;
      bool near = false;
      for (const TPoint& point : points) near = near || (std::abs(point.X - x) <= radius && std::abs(point.Y - y) <= radius);
      if (!near) return false;
    }
  return true;
}

// The points numbered 0, n, 2n, ... of the first frame (pass = number + 1).
std::vector<TPoint> MarkedPoints(const TTrace& trace, int spacing, int passes) {
  std::vector<TPoint> points;
  for (int number = 0; number < passes; number += spacing) points.push_back(trace.PointOfPass(number + 1));
  return points;
}

TPoint Midpoint(TPoint a, TPoint b) { return TPoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

// ---------------------------------------------------------------------------
// The marks of a first buffered frame, worked out by hand from the figure:
// the lime stroke, the stretch of points 101..299 drawn in black, the markers.

struct TFirstFrameCase {
  const char* Name;
  TLoopSettings Settings;
  engine::TPhases Phases;
  int Passes;
  void (*Check)(const TMainForm& form, const TTrace& trace, int passes);
};

void StrokeRetracedInBlack(const TMainForm& form, const TTrace& trace, int passes) {
  // Points 1..100 run out to x = sin(1.00) * 43 = 36 in lime; 101..249 go on
  // to 43 and back to sin(2.49) * 43 = 26, in black over the lime.
  ASSERT_GE(passes, 250);
  ASSERT_LT(passes, 300);
  const TCanvas& buffer = *form.Buffer()->Canvas();
  const TPoint centre = trace.Centre();
  EXPECT_EQ(Hex(buffer.Pixel(centre.X + 10, centre.Y)), Hex(clLime));
  EXPECT_EQ(Hex(buffer.Pixel(centre.X + 33, centre.Y)), Hex(clBlack));
  EXPECT_EQ(Hex(buffer.Pixel(centre.X + 40, centre.Y)), Hex(clBlack));
  EXPECT_EQ(Hex(buffer.Pixel(centre.X + 10, centre.Y - 1)), Hex(clBlack));
  EXPECT_FALSE(ColorNear(buffer, trace.PointOfPass(170), clLime, 2));
  EXPECT_EQ(Hex(buffer.Pen.Color), Hex(clBlack)) << "the last line was one of the hidden stretch";
}

void LimeAgainAfterTheHiddenStretch(const TMainForm& form, const TTrace& trace, int) {
  const TCanvas& buffer = *form.Buffer()->Canvas();
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(51), clLime, 1));
  EXPECT_FALSE(ColorNear(buffer, trace.PointOfPass(201), clLime, 2)) << "point 200 is in the hidden stretch";
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(351), clLime, 1));
  EXPECT_EQ(CountColor(buffer, clYellow), 0);
  EXPECT_EQ(Hex(buffer.Pen.Color), Hex(clLime));
}

void MarkersEvery51(const TMainForm& form, const TTrace& trace, int passes) {
  const TCanvas& buffer = *form.Buffer()->Canvas();
  const std::vector<TPoint> marked = MarkedPoints(trace, 51, passes);
  ASSERT_GE(marked.size(), 7u);
  for (const TPoint& point : marked) EXPECT_TRUE(ColorNear(buffer, point, clYellow, 1));
  EXPECT_TRUE(AllColorNear(buffer, clYellow, marked, 2)) << "a marker away from the points 0, 51, 102, ...";
  EXPECT_FALSE(ColorNear(buffer, trace.PointOfPass(26), clYellow, 3));
  EXPECT_EQ(Hex(buffer.Pen.Color), Hex(clYellow)) << "the marker pen stays until the next pass";
}

void MarkerOnEveryPoint(const TMainForm& form, const TTrace& trace, int passes) {
  const TCanvas& buffer = *form.Buffer()->Canvas();
  for (int pass = 1; pass <= passes; pass += 7) EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(pass), clYellow, 1));
  EXPECT_EQ(Hex(buffer.Pen.Color), Hex(clYellow));
}

void MarkersEvery100(const TMainForm& form, const TTrace& trace, int passes) {
  const TCanvas& buffer = *form.Buffer()->Canvas();
  const std::vector<TPoint> marked = MarkedPoints(trace, 100, passes);
  ASSERT_EQ(marked.size(), 4u);
  for (const TPoint& point : marked) EXPECT_TRUE(ColorNear(buffer, point, clYellow, 1));
  EXPECT_TRUE(AllColorNear(buffer, clYellow, marked, 2));
}

void AnyFigure(const TMainForm& form, const TTrace&, int) {
  EXPECT_GT(CountColor(*form.Buffer()->Canvas(), clLime), 20);
}

// The point opposite the middle of the arc that the circle's second frame
// draws, for checking that nothing of the first frame is left.
TPoint OppositeOfSecondFrame(const TTrace& trace, const TLoopSettings& settings, int passes) {
  engine::TPhases phases{};
  phases[0] = (kFramePoints + (passes - kFramePoints) / 2) * 0.01 + 3.14159;
  return trace.PointAt(phases, settings);
}

// ---------------------------------------------------------------------------
// The replay: the loop as the program describes it, pass for pass, on copies
// of the two targets taken before the run.

void CopyTarget(const TCanvas& source, TBitmap& copy) {
  const TSurface& from = source.Surface();
  copy.SetWidth(from.Width());
  copy.SetHeight(from.Height());
  std::copy(from.Pixels(), from.Pixels() + std::size_t(from.Width()) * std::size_t(from.Height()),
            copy.Surface().Pixels());
  TCanvas* canvas = copy.Canvas();
  canvas->Pen = source.Pen;
  canvas->Brush = source.Brush;
  canvas->MoveTo(source.PenPos().X, source.PenPos().Y);
}

// A run counts from 19,999, so its first pass refreshes.
class TReferenceLoop {
 public:
  explicit TReferenceLoop(TMainForm& form) : FWidth(form.pb->Width()), FHeight(form.pb->Height()) {
    CopyTarget(*form.pb->Canvas(), Area);
    CopyTarget(*form.Buffer()->Canvas(), Buffer);
  }

  TBitmap Area;
  TBitmap Buffer;

  // One pass drawing `point` with the pass's settings.
  void Pass(const TLoopSettings& settings, TPoint point) {
    Buffer.Canvas()->Pen.Color = clLime;
    if (++FCounter >= kFramePoints) {
      Refresh(settings.Direct);
      FCounter = 0;
    }
    TCanvas* target = settings.Direct ? Area.Canvas() : Buffer.Canvas();
    if (FCounter == 0) target->MoveTo(point.X, point.Y);
    if (settings.Direct)
      target->Pen.Color = clBlue;
    else if (FCounter > 100 && FCounter < 300)
      target->Pen.Color = clBlack;
    target->LineTo(point.X, point.Y);
    if (settings.Points) {
      target->Pen.Color = clYellow;
      if (FCounter % (101 - settings.MarkerSlider) == 0)
        target->Ellipse(point.X - 1, point.Y - 1, point.X + 1, point.Y + 1);
    }
  }

 private:
  void Refresh(bool direct) {
    if (direct) {
      Area.Surface().Fill(clBlack);  // the colour of pnMain beneath the drawing area
      return;
    }
    Area.Canvas()->CopyRect(Rect(17, 17, FWidth, FHeight), *Buffer.Canvas(), Rect(0, 0, FWidth, FHeight));
    Buffer.Canvas()->Brush.Color = clBlack;
    Buffer.Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
  }

  int FWidth;
  int FHeight;
  int FCounter = kFramePoints - 1;
};

void ExpectSameTarget(const TCanvas& actual, const TCanvas& expected, const char* what) {
  const TSurface& a = actual.Surface();
  const TSurface& e = expected.Surface();
  ASSERT_EQ(a.Width(), e.Width()) << what;
  ASSERT_EQ(a.Height(), e.Height()) << what;
  int differing = 0;
  std::string first;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelColor(x, y) != e.PixelColor(x, y) && differing++ == 0)
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(a.PixelColor(x, y)) +
                " instead of " + Hex(e.PixelColor(x, y));
  EXPECT_EQ(differing, 0) << what << ": " << first;
  EXPECT_EQ(actual.PenPos(), expected.PenPos()) << what << ": pen position";
  EXPECT_EQ(Hex(actual.Pen.Color), Hex(expected.Pen.Color)) << what << ": pen colour";
}

// Both targets of the run against the reference, replayed pass for pass with
// the settings and the point of each.
void ExpectDrawnAsDescribed(TMainForm& form, const TScriptedRun& run, const TTrace& trace,
                            TReferenceLoop& reference) {
  for (int pass = 1; pass <= run.PassesDone(); ++pass)
    reference.Pass(run.SettingsOfPass(pass), trace.PointOfPass(pass));
  EXPECT_EQ(trace.Phases(), form.Phase()) << "the trace did not advance the phases as the run did";
  ExpectSameTarget(*form.pb->Canvas(), *reference.Area.Canvas(), "drawing area");
  ExpectSameTarget(*form.Buffer()->Canvas(), *reference.Buffer.Canvas(), "buffer");
}

// ---------------------------------------------------------------------------
// Buffered mode, first frame. Every test checks the hand-worked marks first,
// then the replay.

class BufferedFirstFrame : public ::testing::TestWithParam<TFirstFrameCase> {};

TEST_P(BufferedFirstFrame, DrawsIntoTheBufferAndShowsTheNewBufferInset) {
  const TFirstFrameCase& row = GetParam();
  auto form = SettledSmallForm();
  ApplySettings(*form, row.Settings);
  form->SetPhase(row.Phases);
  TTrace trace(*form);
  TReferenceLoop reference(*form);
  TScriptedRun run(*form);
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(row.Passes));
  ASSERT_TRUE(run.Changes.empty());
  trace.Follow(run);

  // The run opened with a refresh: the new, white buffer shown 17 pixels in,
  // the border outside it untouched, then the buffer wiped black.
  const TCanvas& area = *form->pb->Canvas();
  EXPECT_EQ(Hex(area.Pixel(0, 0)), Hex(RGB(80, 0, 0)));
  EXPECT_EQ(Hex(area.Pixel(14, 30)), Hex(RGB(192, 0, 0)));
  EXPECT_EQ(Hex(area.Pixel(16, 16)), Hex(clBlack));
  EXPECT_EQ(Hex(area.Pixel(17, 17)), Hex(clWhite));
  EXPECT_EQ(Hex(area.Pixel(kAreaWidth / 2, kAreaHeight / 2)), Hex(clWhite));
  EXPECT_EQ(Hex(area.Pixel(kAreaWidth - 1, kAreaHeight - 1)), Hex(clBlack)) << "beyond the buffer's own size";
  EXPECT_EQ(CountColor(*form->Buffer()->Canvas(), clWhite), 0);
  row.Check(*form, trace, run.PassesDone());
  ExpectDrawnAsDescribed(*form, run, trace, reference);
}

const TFirstFrameCase kFirstFrameCases[] = {
    {"StrokeRetracedInBlack", Stroke(), {0, 0, 0, 0}, 250, StrokeRetracedInBlack},
    {"LimeAgainAfterTheHiddenStretch", Circle(), {0, 0, 0, 0}, 400, LimeAgainAfterTheHiddenStretch},
    {"MarkersEvery51", WithMarkers(Circle(), 50), {0.5, 0, 0, 0}, 400, MarkersEvery51},
    {"MarkerOnEveryPoint", WithMarkers(Circle(), 100), {0, 0, 0, 0}, 300, MarkerOnEveryPoint},
    {"MarkersEvery100", WithMarkers(Stroke(), 1), {0, 0, 0, 0}, 350, MarkersEvery100},
    {"Formula5", TLoopSettings{5, {100, 100, 100, 100}, {4000, 300, 500, kCounterStep}, false, false, 50},
     {0.3, 1.1, 0.7, 2.0}, 600, AnyFigure},
    {"Formula1", TLoopSettings{1, {80, 60, 100, 100}, {2500, 900, 40, kCounterStep}, false, false, 50},
     {1.3, 0.2, 0.9, 0.4}, 600, AnyFigure},
};

INSTANTIATE_TEST_SUITE_P(Figures, BufferedFirstFrame, ::testing::ValuesIn(kFirstFrameCases),
                         testing_support::RowName());

// ---------------------------------------------------------------------------
// The second frame.

TEST(BufferedSecondFrame, ShowsTheFirstFrameInsetAndStartsAgainOnBlack) {
  auto form = SettledSmallForm();
  const TLoopSettings settings = WithMarkers(Circle(), 50);
  ApplySettings(*form, settings);
  form->SetPhase({0, 0, 0, 0});
  TTrace trace(*form);
  TReferenceLoop reference(*form);
  TScriptedRun run(*form);
  const int passes = kFramePoints + 150;
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(passes));
  trace.Follow(run);

  // The second refresh replaced the white of the first with the first frame.
  const TCanvas& area = *form->pb->Canvas();
  EXPECT_EQ(CountColor(area, clWhite), 0);
  EXPECT_GT(CountColor(area, clLime), 100);
  EXPECT_EQ(Hex(area.Pixel(0, 0)), Hex(RGB(80, 0, 0)));
  EXPECT_EQ(Hex(area.Pixel(14, 14)), Hex(RGB(192, 0, 0)));
  // The first frame's circle, 43 pixels round the centre, appears shrunk by
  // 17 / 184 in width and 17 / 424 in height and moved by 17 pixels.
  const TPoint centre = trace.Centre();
  const int left = 17 + (centre.X - 43) * (kAreaWidth - 17) / kAreaWidth;
  EXPECT_TRUE(ColorNear(area, TPoint{left, 17 + centre.Y * (kAreaHeight - 17) / kAreaHeight}, clLime, 2));
  EXPECT_FALSE(ColorNear(area, TPoint{centre.X - 43, centre.Y}, clLime, 1)) << "not at its place on the buffer";

  // The buffer holds the second frame's first points only.
  const TCanvas& buffer = *form->Buffer()->Canvas();
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(kFramePoints + 51), clLime, 1));
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(kFramePoints + 1), clYellow, 1)) << "a frame opens with a marker";
  EXPECT_FALSE(ColorNear(buffer, OppositeOfSecondFrame(trace, settings, run.PassesDone()), clLime, 3));
  ExpectDrawnAsDescribed(*form, run, trace, reference);
}

// A frame shows the whole buffer, also over what something else drew on the
// drawing area since the frame before, where neither frame's figure lies.
TEST(BufferedThirdFrame, CoversWhatWasDrawnOnTheAreaSinceTheFrameBefore) {
  auto form = SettledSmallForm();
  ApplySettings(*form, Circle());
  form->SetPhase({0, 0, 0, 0});
  TScriptedRun run(*form);
  // Frames are shown at passes 1, 20,001 and 40,001; the corner is far from
  // the circle in the buffer, and it is painted between the last two.
  const TRect corner = Rect(20, 20, 23, 23);
  bool painted = false;
  run.At(kFramePoints + kFramePoints / 2, [&] {
    TCanvas& area = *form->pb->Canvas();
    const auto brush = area.Brush;
    area.Brush.Color = clWhite;
    area.Brush.Style = TBrushStyle::bsSolid;
    area.FillRect(corner);
    painted = area.Pixel(corner.Left, corner.Top) == clWhite;
    area.Brush = brush;
  });
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(2 * kFramePoints + 50));
  ASSERT_TRUE(painted);
  const TCanvas& area = *form->pb->Canvas();
  for (int y = corner.Top; y < corner.Bottom; ++y)
    for (int x = corner.Left; x < corner.Right; ++x) EXPECT_EQ(Hex(area.Pixel(x, y)), Hex(clBlack)) << x << "," << y;
  EXPECT_GT(CountColor(area, clLime), 100) << "the circle of the second frame is shown";
}

// ---------------------------------------------------------------------------
// Direct mode.

struct TDirectCase {
  const char* Name;
  TLoopSettings Settings;
  int Passes;
};

class DirectMode : public ::testing::TestWithParam<TDirectCase> {};

TEST_P(DirectMode, DrawsBlueOnTheAreaWipedAtEveryFrame) {
  const TDirectCase& row = GetParam();
  auto form = SettledSmallForm();
  ApplySettings(*form, row.Settings);
  form->SetPhase({0, 0, 0, 0});
  const TBitmap* buffer = form->Buffer();
  TTrace trace(*form);
  TReferenceLoop reference(*form);
  TScriptedRun run(*form);
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(row.Passes));
  const int passes = run.PassesDone();
  trace.Follow(run);

  const TCanvas& area = *form->pb->Canvas();
  EXPECT_EQ(Hex(area.Pixel(0, 0)), Hex(clBlack)) << "the refresh wipes the border too";
  EXPECT_EQ(Hex(area.Pixel(14, 30)), Hex(clBlack));
  EXPECT_EQ(CountColor(area, clWhite), 0);
  EXPECT_EQ(CountColor(area, clLime), 0);
  EXPECT_TRUE(ColorNear(area, trace.PointOfPass(passes - 40), clBlue, 1));
  EXPECT_EQ(Hex(area.Pen.Color), Hex(row.Settings.Points ? clYellow : clBlue));
  if (passes > kFramePoints) {
    EXPECT_FALSE(ColorNear(area, OppositeOfSecondFrame(trace, row.Settings, passes), clBlue, 3))
        << "the first frame was wiped";
  }
  // The buffer is neither drawn into nor shown: still the new, white one.
  EXPECT_EQ(form->Buffer(), buffer);
  EXPECT_EQ(CountColor(*form->Buffer()->Canvas(), clWhite), buffer->Width() * buffer->Height());
  ExpectDrawnAsDescribed(*form, run, trace, reference);
}

const TDirectCase kDirectCases[] = {
    {"FirstFrameWithMarkers", Direct(WithMarkers(Circle(), 75)), 400},
    {"SecondFrame", Direct(Circle()), kFramePoints + 150},
};

INSTANTIATE_TEST_SUITE_P(Frames, DirectMode, ::testing::ValuesIn(kDirectCases), testing_support::RowName());

// ---------------------------------------------------------------------------
// Changes during a run.

TEST(FlickerSwitch, KeepsTheCounterAndEachTargetsPen) {
  auto form = SettledSmallForm();
  ApplySettings(*form, Direct(Circle()));
  form->SetPhase({0, 0, 0, 0});
  const TPoint bufferPen = form->Buffer()->Canvas()->PenPos();
  TTrace trace(*form);
  TReferenceLoop reference(*form);
  TScriptedRun run(*form);
  run.At(60, [&] { driver::PostClick(form->ff); });
  run.At(200, [&] { driver::PostClick(form->ff); });
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(260));
  ASSERT_EQ(run.Changes.size(), 2u);
  ASSERT_FALSE(run.Changes[0].second.Direct);
  ASSERT_TRUE(run.Changes[1].second.Direct);
  const int toBuffer = run.Changes[0].first;  // passes drawn directly before the switch
  const int toArea = run.Changes[1].first;
  trace.Follow(run);

  const TCanvas& area = *form->pb->Canvas();
  const TCanvas& buffer = *form->Buffer()->Canvas();
  // No new frame at either switch: the first direct stretch is still on the
  // area, and the buffer, never refreshed, is still white round the figure.
  EXPECT_TRUE(ColorNear(area, trace.PointOfPass(toBuffer / 2), clBlue, 1));
  EXPECT_GT(CountColor(buffer, clWhite), buffer.Surface().Width() * buffer.Surface().Height() * 9 / 10);
  // The buffer's first line starts where its pen stood before the run.
  EXPECT_EQ(Hex(buffer.Pixel(bufferPen.X, bufferPen.Y)), Hex(clLime));
  EXPECT_TRUE(ColorNear(buffer, Midpoint(bufferPen, trace.PointOfPass(toBuffer + 1)), clLime, 1));
  // The counter ran on: points 61..100 of the frame are lime, 101 on black.
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(91), clLime, 1));
  EXPECT_FALSE(ColorNear(buffer, trace.PointOfPass(161), clLime, 2));
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(161), clBlack, 0));
  // Back on the area, the first line starts at the last point drawn there.
  const TPoint chordMiddle = Midpoint(trace.PointOfPass(toBuffer), trace.PointOfPass(toArea + 1));
  EXPECT_TRUE(ColorNear(area, chordMiddle, clBlue, 1));
  EXPECT_FALSE(ColorNear(area, trace.PointOfPass((toBuffer + toArea) / 2), clBlue, 2));
  ExpectDrawnAsDescribed(*form, run, trace, reference);
}

struct TChangeCase {
  const char* Name;
  std::function<void(TMainForm&)> Change;  // input posted or queued from the run's pump
  bool Jumps;                              // whether the figure jumps at once
};

class ChangeDuringRun : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(ChangeDuringRun, ShowsFromTheNextPointInTheSameFrame) {
  const TChangeCase& row = GetParam();
  auto form = SettledSmallForm();
  ApplySettings(*form, Circle());
  form->SetPhase({0, 0, 0, 0});
  TTrace trace(*form);
  TReferenceLoop reference(*form);
  TScriptedRun run(*form);
  run.At(320, [&] { row.Change(*form); });
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(420));
  ASSERT_EQ(run.Changes.size(), 1u);
  const int before = run.Changes[0].first;
  trace.Follow(run);

  // The old figure and the new one in the same frame, joined by a line.
  const TCanvas& buffer = *form->Buffer()->Canvas();
  const TPoint last = trace.PointOfPass(before);
  const TPoint next = trace.PointOfPass(before + 1);
  EXPECT_EQ(Hex(buffer.Pixel(next.X, next.Y)), Hex(clLime));
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(before - 10), clLime, 1));
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(before + 50), clLime, 1));
  if (row.Jumps) {
    EXPECT_GT(std::abs(next.X - last.X) + std::abs(next.Y - last.Y), 6);
    EXPECT_TRUE(ColorNear(buffer, Midpoint(last, next), clLime, 1));
  }
  ExpectDrawnAsDescribed(*form, run, trace, reference);
}

const TChangeCase kChangeCases[] = {
    {"Formula", [](TMainForm& form) { driver::PostClick(form.r4, Qt::LeftButton, Qt::NoModifier, 6, 8); }, true},
    {"Gain", [](TMainForm& form) { driver::Queue([&form] { form.sG3->SetValue(30); }); }, true},
    {"Step", [](TMainForm& form) { driver::Queue([&form] { form.S1->SetValue(2000); }); }, false},
};

INSTANTIATE_TEST_SUITE_P(Settings, ChangeDuringRun, ::testing::ValuesIn(kChangeCases), testing_support::RowName());

TEST(BankToggle, ReleasesFlickerAndGoesOnBufferedWithoutANewFrame) {
  auto form = SettledSmallForm();
  ApplySettings(*form, Direct(Circle()));
  form->SetPhase({0, 0, 0, 0});
  TTrace trace(*form);
  TReferenceLoop reference(*form);
  TScriptedRun run(*form);
  run.At(320, [&] { driver::PostClick(form->bnk); });
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(420));
  EXPECT_TRUE(form->bnk->Down());
  EXPECT_FALSE(form->ff->Down());
  ASSERT_EQ(run.Changes.size(), 1u);
  ASSERT_FALSE(run.Changes[0].second.Direct);
  const int before = run.Changes[0].first;
  trace.Follow(run);

  // The direct trace stays; no refresh showed the (white) buffer on the area.
  const TCanvas& area = *form->pb->Canvas();
  EXPECT_TRUE(ColorNear(area, trace.PointOfPass(before / 2), clBlue, 1));
  EXPECT_EQ(CountColor(area, clWhite), 0);
  EXPECT_FALSE(ColorNear(area, trace.PointOfPass(before + 50), clBlue, 2));
  // The rest of the figure went into the buffer, in the frame's colours.
  const TCanvas& buffer = *form->Buffer()->Canvas();
  EXPECT_TRUE(ColorNear(buffer, trace.PointOfPass(before + 50), clLime, 1));
  EXPECT_FALSE(ColorNear(buffer, trace.PointOfPass(before / 2), clLime, 2));
  ExpectDrawnAsDescribed(*form, run, trace, reference);
}

// ---------------------------------------------------------------------------
// The marker spacing readout.

TEST(FramePointsReadout, ShowsTheSpacingFromTheStartAndFollowsTheSlider) {
  auto form = CreateMainForm(false);
  EXPECT_EQ(form->lFP->Caption(), "Frame Points = 51") << "not the stale form text";
  struct TRow {
    const char* Name;
    int Slider;
    const char* Caption;
  };
  const TRow rows[] = {
      {"every point", 100, "Frame Points = 1"},
      {"every hundredth", 1, "Frame Points = 100"},
      {"start value again", 50, "Frame Points = 51"},
      {"below the range", -5, "Frame Points = 100"},
  };
  for (const TRow& row : rows) {
    form->sFP->SetValue(row.Slider);
    EXPECT_EQ(form->lFP->Caption(), row.Caption) << row.Name;
  }
}

}  // namespace
