// Pixel check of the drawing loop: the real loop in the real main window (a
// client of 1600 x 1000), run for an exact number of passes in every formula,
// in buffered and in direct mode, with markers off and on, once with every
// pump a full pass of the platform's dispatcher (the plain pump) and once with
// the fast path. Near its end each run meets a script of changes made from
// inside its pumps, as the user makes them (gains, steps, phases, the
// formula). Each run starts from the same pictures, pens and phases; after it
// the hashes of the drawing area's surface and of the buffer, the pens and the
// phases (bit for bit) are compared between the two pumps and with a model of
// the pass that uses the plain arithmetic: the sines and cosines worked out
// for every point (by the program's one function for them), every step, gain
// and width / 6 divided afresh for every point, rounding by std::nearbyint.
// Any difference is printed and makes the exit status 1.
//
//   pixel_check [passes per run (150000)] [formula (all)]
//
// With a formula, only that formula's four cases run, the first from the
// settled window's pictures and the starting phases, the third moved on by
// the half a case moves it for each formula before; CTest runs the formulas
// side by side.
// Runs on the display named by DISPLAY, else on Qt's offscreen platform.

#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/ProgramStartup.h"
#include "engine/SinesCosines.h"
#include "platform/EventDispatcher.h"

using namespace platform;

namespace {

constexpr int kSkipped = 77;  // the test's SKIP_RETURN_CODE
constexpr int kClientWidth = 1600;
constexpr int kClientHeight = 1000;
constexpr int kFrameInset = 17;
constexpr int kHiddenStretchFirst = 101;
constexpr int kHiddenStretchLast = 299;
// Passes before the end of a run from which a watch looks in every pump: the
// coarse watch before must not let a run pass its end, even on a loaded machine.
constexpr long kCloseWatch = 25000;

std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

std::uint64_t HashOf(const TSurface& surface) {
  std::uint64_t hash = 14695981039346656037ull;
  const int size[2] = {surface.Width(), surface.Height()};
  hash = Fnv(hash, size, sizeof size);
  return Fnv(hash, surface.Pixels(), std::size_t(surface.Width()) * std::size_t(surface.Height()) * sizeof(TPixel));
}

// A canvas's state besides its pixels.
struct TPens {
  TPoint Position;
  TColor Pen = clBlack;
  TColor Brush = clBlack;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

TPens PensOf(const TCanvas& canvas) {
  return TPens{canvas.PenPos(), canvas.Pen.Color, canvas.Brush.Color, canvas.Brush.Style};
}

void SetPens(TCanvas& canvas, const TPens& pens) {
  canvas.MoveTo(pens.Position.X, pens.Position.Y);
  canvas.Pen.Color = pens.Pen;
  canvas.Brush.Color = pens.Brush;
  canvas.Brush.Style = pens.Style;
}

// One picture: its pixels and its canvas's state.
struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TPixel> Pixels;
  TPens Pens;
};

TPicture Take(TCanvas& canvas) {
  const TSurface& surface = canvas.Surface();
  const TPixel* pixels = surface.Pixels();
  return TPicture{surface.Width(), surface.Height(),
                  std::vector<TPixel>(pixels, pixels + std::size_t(surface.Width()) * std::size_t(surface.Height())),
                  PensOf(canvas)};
}

void Put(TCanvas& canvas, const TPicture& picture) {
  TSurface& surface = canvas.Surface();
  bench::Require(surface.Width() == picture.Width && surface.Height() == picture.Height, "picture of the same size");
  std::memcpy(surface.Pixels(), picture.Pixels.data(), picture.Pixels.size() * sizeof(TPixel));
  surface.InvalidateAll();
  SetPens(canvas, picture.Pens);
}

// What a run leaves, compared between the pumps and with the model.
struct TOutcome {
  long Passes = 0;
  long FullPumps = 0;  // pumps that made a full pass of the platform's dispatcher (not compared)
  std::uint64_t DrawingArea = 0;
  std::uint64_t Buffer = 0;
  engine::TPhases Phases{};
  TPens AreaPens;
  TPens BufferPens;
};

bool SamePens(const TPens& a, const TPens& b) {
  return a.Position.X == b.Position.X && a.Position.Y == b.Position.Y && a.Pen == b.Pen && a.Brush == b.Brush &&
         a.Style == b.Style;
}

bool Same(const TOutcome& a, const TOutcome& b) {
  return a.Passes == b.Passes && a.DrawingArea == b.DrawingArea && a.Buffer == b.Buffer &&
         std::memcmp(a.Phases.data(), b.Phases.data(), sizeof a.Phases) == 0 && SamePens(a.AreaPens, b.AreaPens) &&
         SamePens(a.BufferPens, b.BufferPens);
}

std::string Describe(const TOutcome& outcome) {
  char text[256];
  std::snprintf(text, sizeof text, "%ld passes, area %016llx, buffer %016llx, phases %.17g %.17g %.17g %.17g",
                outcome.Passes, static_cast<unsigned long long>(outcome.DrawingArea),
                static_cast<unsigned long long>(outcome.Buffer), outcome.Phases[0], outcome.Phases[1],
                outcome.Phases[2], outcome.Phases[3]);
  return text;
}

// The settings a pass reads.
struct TSettings {
  int Formula = 3;
  int S[4] = {320, 768, 0, 1};
  int G[4] = {80, 60, 40, 20};
  bool Direct = false;
  bool Markers = false;
  int MarkerSpacing = 41;
};

// A change made inside the pumps once the run has made `AfterPass` passes:
// it applies from the next pass on.
struct TChange {
  long BeforeEnd;  // AfterPass = passes - BeforeEnd
  const char* What;
  std::function<void(TSettings&, engine::TPhases&)> Apply;
};

std::vector<TChange> Script(int formula) {
  const int other = formula % engine::kFormulaCount + 1;
  return {
      {2000, "G2 to 37", [](TSettings& s, engine::TPhases&) { s.G[1] = 37; }},
      {1500, "Z3's step to 7", [](TSettings& s, engine::TPhases&) { s.S[2] = 7; }},
      {1000, "Z3's step to 0", [](TSettings& s, engine::TPhases&) { s.S[2] = 0; }},
      // Phases set as a preset sets them: -0 and +0 have different sines.
      {800, "Z3's phase to -0, Z4's to +0", [](TSettings&, engine::TPhases& p) { p[2] = -0.0, p[3] = 0.0; }},
      {600, "Z3's phase to +0", [](TSettings&, engine::TPhases& p) { p[2] = 0.0; }},
      {400, "another formula", [other](TSettings& s, engine::TPhases&) { s.Formula = other; }},
      {300, "the formula back", [formula](TSettings& s, engine::TPhases&) { s.Formula = formula; }},
      {100, "Z2's step to 200, G1 to 0", [](TSettings& s, engine::TPhases&) { s.S[1] = 200, s.G[0] = 0; }},
  };
}

void ApplyToForm(TMainForm* form, const TSettings& settings) {
  form->FormulaButtons[std::size_t(settings.Formula - 1)]->SetChecked(true);
  TRxSlider* steps[4] = {form->S1, form->S2, form->s3, form->S4};
  TRxSlider* gains[4] = {form->sG1, form->sG2, form->sG3, form->sG4};
  for (int k = 0; k < 4; ++k) {
    steps[k]->SetValue(settings.S[k]);
    gains[k]->SetValue(settings.G[k]);
  }
  form->ff->SetDown(settings.Direct);
  form->sbPts->SetDown(settings.Markers);
  // The spacing is 101 minus the slider's value.
  form->sFP->SetValue(101 - settings.MarkerSpacing);
  bench::Require(form->MarkerSpacing() == settings.MarkerSpacing, "the marker spacing set");
}

// The pass with the plain arithmetic, on copies of the two pictures.
class TModel {
 public:
  TModel(const TPicture& area, const TPicture& buffer, TColor background, TColor penColor)
      : FBackground(background), FPenColor(penColor) {
    Load(FArea, area);
    Load(FBuffer, buffer);
  }

  TOutcome Run(TSettings settings, engine::TPhases phases, long passes, const std::vector<TChange>& script) {
    const int width = FArea.Width();
    const int height = FArea.Height();
    const int cx = width / 2;
    const int cy = height / 2;
    int counter = TMainForm::kFramePoints - 1;
    for (long pass = 0; pass < passes; ++pass) {
      for (const TChange& change : script)
        if (pass == passes - change.BeforeEnd) change.Apply(settings, phases);
      TCanvas* buffer = FBuffer.Canvas();
      buffer->Pen.Color = FPenColor;
      engine::TOutputs outputs;
      engine::SinesAndCosines(phases, outputs.X, outputs.Y);
      const engine::TGains gains{settings.G[0] / 100.0, settings.G[1] / 100.0, settings.G[2] / 100.0,
                                 settings.G[3] / 100.0};
      const engine::TMixedPoint point = engine::Mix(settings.Formula, outputs, gains);
      if (++counter >= TMainForm::kFramePoints) {
        Refresh(settings.Direct, width, height);
        counter = 0;
      }
      const double scale = engine::ScaleOf(settings.Formula);
      const double exactX = (point.X * scale) * (width / 6.0);
      const double exactY = (point.Y * scale) * (width / 6.0);
      const int px = cx + int(std::nearbyint(exactX));
      const int py = cy + int(std::nearbyint(exactY));
      TCanvas* canvas = settings.Direct ? FArea.Canvas() : buffer;
      if (counter == 0) canvas->MoveTo(px, py);
      if (settings.Direct)
        canvas->Pen.Color = clBlue;
      else if (counter >= kHiddenStretchFirst && counter <= kHiddenStretchLast)
        canvas->Pen.Color = clBlack;
      canvas->LineTo(px, py);
      if (settings.Markers) {
        canvas->Pen.Color = clYellow;
        if (counter % settings.MarkerSpacing == 0) canvas->Ellipse(px - 1, py - 1, px + 1, py + 1);
      }
      phases[0] = phases[0] + settings.S[0] / 1000000.0;
      phases[1] = phases[1] + settings.S[1] / 100000.0;
      phases[2] = phases[2] + settings.S[2] / 100000.0;
      phases[3] = phases[3] + settings.S[3] / 1000000.0;
    }
    return TOutcome{passes, 0, HashOf(FArea.Surface()), HashOf(FBuffer.Surface()), phases, PensOf(*FArea.Canvas()),
                    PensOf(*FBuffer.Canvas())};
  }

 private:
  static void Load(TBitmap& bitmap, const TPicture& picture) {
    bitmap.SetWidth(picture.Width);
    bitmap.SetHeight(picture.Height);
    Put(*bitmap.Canvas(), picture);
  }

  void Refresh(bool direct, int width, int height) {
    if (direct) {
      FArea.Surface().Fill(FBackground);
      return;
    }
    TCanvas* buffer = FBuffer.Canvas();
    FArea.Canvas()->CopyRect(Rect(kFrameInset, kFrameInset, width, height), *buffer, Rect(0, 0, width, height));
    buffer->Brush.Color = clBlack;
    buffer->FillRect(Rect(0, 0, width, height));
  }

  TBitmap FArea;
  TBitmap FBuffer;
  TColor FBackground;
  TColor FPenColor;
};

// Makes the run of the main window stop after exactly `passes` passes, and
// makes the script's changes after theirs, from inside its pumps. Passes are
// counted by Z1's phase, which the script leaves alone. Until close to the
// end the watch looks once a millisecond, so that most pumps have nothing to
// do, as in a real run; from then on it looks in every pump, and so sees each
// count first in the pump that follows that pass's drawing.
class TExactRun {
 public:
  TExactRun(TMainForm* form, TSettings settings, long passes, const std::vector<TChange>& script)
      : FForm(form), FSettings(settings), FPasses(passes), FScript(script),
        FStart(form->Phase()[0]), FStep(settings.S[0] / 1000000.0) {
    FWatch.setTimerType(Qt::PreciseTimer);
    FWatch.setInterval(1);
    QObject::connect(&FWatch, &QTimer::timeout, [this] { Look(); });
  }

  // The passes the run made.
  long Run() {
    FWatch.start();
    FForm->playClick(nullptr);
    FWatch.stop();
    return Done();
  }

 private:
  long Done() const { return std::lround((FForm->Phase()[0] - FStart) / FStep); }

  void Look() {
    const long done = Done();
    if (FPasses - done <= kCloseWatch && FWatch.interval() != 0) FWatch.setInterval(0);
    for (std::size_t i = FApplied; i < FScript.size(); ++i) {
      if (done < FPasses - FScript[i].BeforeEnd) break;
      engine::TPhases phases = FForm->Phase();
      FScript[i].Apply(FSettings, phases);
      FForm->SetPhase(phases);
      ApplyToForm(FForm, FSettings);
      FApplied = i + 1;
    }
    if (done >= FPasses) FForm->SpeedButton50Click(nullptr);
  }

  TMainForm* FForm;
  TSettings FSettings;
  long FPasses;
  const std::vector<TChange>& FScript;
  double FStart;
  double FStep;
  std::size_t FApplied = 0;
  QTimer FWatch;
};

// The start of every run of a case: pictures, pens, phases and settings.
struct TStart {
  TPicture Area;
  TPicture Buffer;
  engine::TPhases Phases;
};

TOutcome RunForm(TMainForm* form, const TStart& start, const TSettings& settings, long passes,
                 const std::vector<TChange>& script, bool fastPath, int& retries) {
  TEventDispatcher* dispatcher = TEventDispatcher::Instance();
  for (int attempt = 0;; ++attempt) {
    Put(*form->pb->Canvas(), start.Area);
    Put(*form->Buffer()->Canvas(), start.Buffer);
    form->SetPhase(start.Phases);
    ApplyToForm(form, settings);
    dispatcher->SetFastPath(fastPath);
    TExactRun run(form, settings, passes, script);
    const long fullBefore = dispatcher->FullPasses();
    const long done = run.Run();
    const long fullPumps = dispatcher->FullPasses() - fullBefore;
    dispatcher->SetFastPath(true);
    if (done == passes) {
      return TOutcome{done,
                      fullPumps,
                      HashOf(form->pb->Surface()),
                      HashOf(form->Buffer()->Surface()),
                      form->Phase(),
                      PensOf(*form->pb->Canvas()),
                      PensOf(*form->Buffer()->Canvas())};
    }
    // The coarse watch came too late (a loaded machine): the run went past
    // its end before the watch looked in every pump.
    ++retries;
    bench::Require(attempt < 5, "a run that stops at its pass");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long passes = argc > 1 ? std::max(3000L, std::atol(argv[1])) : 150000;
  const int only = argc > 2 ? std::atoi(argv[2]) : 0;
  if (argc > 2 && (only < 1 || only > engine::kFormulaCount)) {
    std::printf("pixel check: no formula %s (1 to %d)\n", argv[2], engine::kFormulaCount);
    return 2;
  }
  bench::ChooseOffscreenWithoutDisplay();
  TuneMemoryForPictures();
  TApplication application(argc, argv, ProgramDescription());
  TEventDispatcher* dispatcher = TEventDispatcher::Instance();
  // Without the fast path there is nothing to compare the plain pump with.
  if (!dispatcher || !dispatcher->FastPath()) {
    std::printf("pixel check: skipped: the pumps' fast path is off (AG_PLAIN_PUMP=1, or Qt is not the one built against)\n");
    return kSkipped;
  }

  TMainForm* form = bench::CreateSettledMainForm(kClientWidth, kClientHeight);
  const TBitmap* buffer = form->Buffer();
  // The drawing area's background, as its repaint fills it.
  form->pb->Repaint();
  const TColor background = form->pb->Canvas()->Pixel(0, 0);
  std::printf("platform %s; drawing area %d x %d (%d x %d screen pixels), buffer %d x %d; %ld passes per run\n",
              bench::PlatformName().c_str(), form->pb->Width(), form->pb->Height(), form->pb->PixelWidth(),
              form->pb->PixelHeight(), buffer->Width(), buffer->Height(), passes);

  int failures = 0;
  int retries = 0;
  engine::TPhases phases{0.25, 1.0, std::acos(-1.0) / 4, 0.0};
  if (only != 0) phases[2] += 0.5 * 4 * (only - 1);
  int cases = 0;
  for (int formula = 1; formula <= engine::kFormulaCount; ++formula)
    for (bool direct : {false, true})
      for (bool markers : {false, true}) {
        if (only != 0 && formula != only) continue;
        ++cases;
        TSettings settings;
        settings.Formula = formula;
        settings.Direct = direct;
        settings.Markers = markers;
        const std::vector<TChange> script = Script(formula);
        // Each case starts from the pictures the case before left.
        const TStart start{Take(*form->pb->Canvas()), Take(*form->Buffer()->Canvas()), phases};
        TModel model(start.Area, start.Buffer, background, form->PenColor());
        const TOutcome expected = model.Run(settings, start.Phases, passes, script);
        const TOutcome plain = RunForm(form, start, settings, passes, script, false, retries);
        const TOutcome fast = RunForm(form, start, settings, passes, script, true, retries);
        bench::Require(form->Buffer() == buffer, "the same buffer all along");
        const bool same = Same(plain, expected) && Same(fast, expected);
        if (!same) ++failures;
        std::printf("formula %d %-8s markers %-3s: %s; %s; full pumps: plain %ld, fast %ld of %ld\n", formula,
                    direct ? "direct" : "buffered", markers ? "on" : "off", same ? "identical" : "DIFFERENT",
                    Describe(fast).c_str(), plain.FullPumps, fast.FullPumps, 2 * passes);
        if (!same) {
          std::printf("  model      %s\n  plain pump %s\n  fast pump  %s\n", Describe(expected).c_str(),
                      Describe(plain).c_str(), Describe(fast).c_str());
        }
        phases = fast.Phases;
        phases[2] = phases[2] + 0.5;  // the next case starts elsewhere
      }
  std::printf("pixel check: %s (%d of %d cases differ; %d runs repeated for a late watch)\n",
              failures == 0 ? "identical" : "DIFFERENT", failures, cases, retries);
  std::printf("sines and cosines: SLEEF, %s\n", engine::SinesAndCosinesKind());
  return failures == 0 ? 0 : 1;
}
