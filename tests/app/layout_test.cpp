// The main window's layout: the docked panels and the drawing area at
// several sizes, the minimum size, the panel colours and their schemes, the
// frame border, the controls' stored settings (texts, fonts, hints, places,
// groups, tags, the picture buttons' pictures), and layouts nested under many
// resizes.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "driver/Events.h"
#include "driver/FallbackStop.h"
#include "driver/HandlerHook.h"
#include "driver/MainWindow.h"
#include "driver/RunStopper.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

constexpr TColor kStartUpColor = 0xFFDD40;  // red 64, green 221, blue 255

std::vector<std::pair<const char*, TControl*>> ColouredPanels(TMainForm* form) {
  return {{"pnMidBottom", form->pnMidBottom}, {"pnBottom", form->pnBottom}, {"pnRight", form->pnRight},
          {"pnLeft", form->pnLeft},           {"PnTop", form->PnTop},       {"Xl", form->Xl},
          {"Yl", form->Yl}};
}

void ExpectPanelColour(TMainForm* form, TColor colour) {
  for (const auto& [name, panel] : ColouredPanels(form)) EXPECT_EQ(panel->Color(), colour) << name;
  EXPECT_EQ(form->pnMain->Color(), clBlack);
  EXPECT_EQ(form->Color(), clBlack);
}

void ExpectBounds(const TControl* control, int left, int top, int width, int height, const char* name) {
  EXPECT_EQ(control->Left(), left) << name;
  EXPECT_EQ(control->Top(), top) << name;
  EXPECT_EQ(control->Width(), width) << name;
  EXPECT_EQ(control->Height(), height) << name;
}

// Records every resize the window delivers, as it arrives and before its
// layout runs: the outer size, how deeply it is nested in other layouts, and
// the buffer that the handlers running at that moment find.
class ResizeRecorder {
 public:
  struct Entry {
    int Width;
    int Height;
    int LayoutDepth;
    int BufferWidth;
    int BufferHeight;
  };

  explicit ResizeRecorder(TMainForm* form) : FForm(form), FBound(form->OnResize) {
    form->OnResize = [this](TObject* sender) {
      const TBitmap* buffer = FForm->Buffer();
      FEntries.push_back({FForm->Width(), FForm->Height(), FForm->LayoutDepth(), buffer ? buffer->Width() : 0,
                          buffer ? buffer->Height() : 0});
      FBound(sender);
    };
  }
  ~ResizeRecorder() { FForm->OnResize = FBound; }

  const std::vector<Entry>& Entries() const { return FEntries; }
  // Outer width, outer height and nesting of each resize.
  std::vector<std::array<int, 3>> Sizes() const {
    std::vector<std::array<int, 3>> sizes;
    for (const Entry& entry : FEntries) sizes.push_back({entry.Width, entry.Height, entry.LayoutDepth});
    return sizes;
  }

 private:
  TMainForm* FForm;
  TNotifyEvent FBound;
  std::vector<Entry> FEntries;
};

// ---------------------------------------------------------------- geometry

struct GeometryRow {
  const char* Name;
  int ClientWidth, ClientHeight;
  int PbWidth, PbHeight;
  int CenterX;
  int CaptionLeft;
  int BufferWidth, BufferHeight;
};

const GeometryRow kGeometry[] = {
    // name                       client       drawing area  centre  Xl/Yl  buffer
    {"drawing area 700 x 500",    1016, 576,    700, 500,     350,   498,   681, 481},
    {"one pixel wider",           1017, 576,    701, 500,     350,   498,   682, 481},
    {"the minimum size",           500, 500,    184, 424,      92,   240,   165, 405},
    {"wide and short",            1600, 520,   1284, 444,     642,   790,  1265, 425},
    {"narrow and tall",            640, 1000,   324, 924,     162,   310,   305, 905},
};

void ExpectGeometry(TMainForm* form, const GeometryRow& row) {
  const int cw = row.ClientWidth;
  const int ch = row.ClientHeight;
  EXPECT_EQ(form->ClientWidth(), cw);
  EXPECT_EQ(form->ClientHeight(), ch);
  ExpectBounds(form->pnMain, 0, 0, cw, ch, "pnMain");
  // Inside pnMain's one-pixel bevel: top and bottom span the width, left and
  // right lie between them, the drawing area takes the rest.
  ExpectBounds(form->PnTop, 1, 1, cw - 2, 32, "PnTop");
  ExpectBounds(form->pnBottom, 1, ch - 43, cw - 2, 42, "pnBottom");
  ExpectBounds(form->pnLeft, 1, 33, 241, ch - 76, "pnLeft");
  ExpectBounds(form->pnRight, cw - 74, 33, 73, ch - 76, "pnRight");
  ExpectBounds(form->pb, 242, 33, row.PbWidth, row.PbHeight, "pb");
  EXPECT_EQ(form->CenterX(), row.CenterX);
  ExpectBounds(form->Xl, row.CaptionLeft, 2, 185, 14, "Xl");
  ExpectBounds(form->Yl, row.CaptionLeft, 17, 185, 14, "Yl");
  ASSERT_NE(form->Buffer(), nullptr);
  EXPECT_EQ(form->Buffer()->Width(), row.BufferWidth);
  EXPECT_EQ(form->Buffer()->Height(), row.BufferHeight);
}

TEST(Layout, DockedGeometryAtEachClientSize) {
  auto form = CreateMainForm();
  for (const GeometryRow& row : kGeometry) {
    SCOPED_TRACE(row.Name);
    form->SetClientSize(row.ClientWidth, row.ClientHeight);  // lays out before it returns
    ExpectGeometry(form.get(), row);
  }
}

TEST(Layout, ResizesFromTheWindowSystemLayOutTheSame) {
  auto form = CreateMainForm();
  for (const GeometryRow& row : kGeometry) {
    SCOPED_TRACE(row.Name);
    driver::ResizeClient(form.get(), row.ClientWidth, row.ClientHeight);
    ASSERT_TRUE(driver::PumpUntil([&] {
      return form->ClientWidth() == row.ClientWidth && form->ClientHeight() == row.ClientHeight &&
             form->LayoutDepth() == 0;
    }));
    ExpectGeometry(form.get(), row);
  }
}

TEST(Layout, WindowIsKeptAtLeast500By500WidthFirst) {
  struct Case {
    const char* Name;
    void (*Resize)(TMainForm*);
    // Outer sizes (frame included) and nesting of the resizes, in order.
    std::vector<std::array<int, 3>> Resizes;
    int Width, Height;
  };
  const Case cases[] = {
      {"300 x 700", [](TMainForm* f) { f->SetWidth(300); }, {{300, 700, 0}, {500, 700, 1}}, 500, 700},
      {"800 x 300", [](TMainForm* f) { f->SetHeight(300); }, {{800, 300, 0}, {800, 500, 1}}, 800, 500},
      {"300 x 300", [](TMainForm* f) { f->SetBounds(f->Left(), f->Top(), 300, 300); },
       {{300, 300, 0}, {500, 300, 1}, {500, 500, 2}}, 500, 500},
      {"the smallest client area", [](TMainForm* f) { f->SetClientSize(1, 1); },
       {{-1, -1, 0}, {500, -1, 1}, {500, 500, 2}}, 500, 500},
  };
  auto form = CreateMainForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    form->SetBounds(form->Left(), form->Top(), 800, 700);
    ASSERT_EQ(form->Width(), 800);
    ASSERT_EQ(form->Height(), 700);
    // The limit is on the outer size; the window system reports the frame.
    const int frameWidth = form->Width() - form->ClientWidth();
    const int frameHeight = form->Height() - form->ClientHeight();
    std::vector<std::array<int, 3>> seen;
    {
      ResizeRecorder recorder(form.get());
      c.Resize(form.get());
      seen = recorder.Sizes();
    }
    // Each correction is a resize of its own, laid out nested in the one
    // that found the window too small. (-1: the one-pixel client area.)
    std::vector<std::array<int, 3>> expected = c.Resizes;
    for (auto& entry : expected) {
      if (entry[0] < 0) entry[0] = 1 + frameWidth;
      if (entry[1] < 0) entry[1] = 1 + frameHeight;
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(form->Width(), c.Width);
    EXPECT_EQ(form->Height(), c.Height);
    const int clientWidth = c.Width - frameWidth;
    const int clientHeight = c.Height - frameHeight;
    EXPECT_EQ(form->ClientWidth(), clientWidth);
    EXPECT_EQ(form->ClientHeight(), clientHeight);
    EXPECT_EQ(form->pb->Width(), clientWidth - 316);
    EXPECT_EQ(form->pb->Height(), clientHeight - 76);
    EXPECT_EQ(form->Buffer()->Width(), clientWidth - 316 - 19);
    EXPECT_EQ(form->Buffer()->Height(), clientHeight - 76 - 19);
  }
}

// At the minimum size the control column is 424 pixels tall, so the "Close"
// button at top 432 lies outside what it shows.
TEST(Layout, CloseButtonLiesBelowTheShortestControlColumn) {
  auto form = CreateMainForm();
  form->SetClientSize(500, 500);
  EXPECT_EQ(form->pnLeft->Height(), 424);
  EXPECT_GE(form->SpeedButton1->Top(), form->pnLeft->Height());
}

// ---------------------------------------------------------------- colours

TEST(PanelColours, BlackUntilTheFirstLayoutAfterActivation) {
  auto form = CreateMainForm(false);
  // FormCreate has run inside the construction; nothing has been pumped yet.
  EXPECT_EQ(form->PanelColor(), clBlack);
  ExpectPanelColour(form.get(), clBlack);
  EXPECT_EQ(form->PenColor(), clLime);
  for (TPanel* panel : {form->PnTop, form->pnLeft, form->pnRight, form->pnBottom})
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvNone);

  // Activation stores the start-up colour but does not lay out ...
  bool activated = false;
  TColor storedAtActivation = 0;
  std::vector<TColor> shownAtActivation;
  int layoutsAfterActivation = 0;
  const TNotifyEvent bound = form->OnActivate;
  form->OnActivate = [&](TObject* sender) {
    bound(sender);
    activated = true;
    storedAtActivation = form->PanelColor();
    for (const auto& [name, panel] : ColouredPanels(form.get())) shownAtActivation.push_back(panel->Color());
  };
  driver::THook<TNotifyEvent> layouts(form->OnResize, nullptr, [&] { layoutsAfterActivation += activated ? 1 : 0; });
  driver::RunStopper stopper(form.get());
  ASSERT_TRUE(driver::PumpUntil([&] { return form->AutoStarted() && form->RunDepth() == 0; }, 10s));
  form->OnActivate = bound;
  ASSERT_TRUE(activated);
  EXPECT_EQ(storedAtActivation, kStartUpColor);
  EXPECT_EQ(shownAtActivation, std::vector<TColor>(7, clBlack));
  EXPECT_EQ(form->PanelColor(), kStartUpColor);
  // ... the first layout after it applies it. The window system decides
  // whether the shown size is laid out inside the activation's settling pump
  // (the panels stay black) or after it; here a resize makes such a layout.
  if (layoutsAfterActivation == 0) {
    ExpectPanelColour(form.get(), clBlack);
    form->SetClientSize(form->ClientWidth() - 10, form->ClientHeight() - 10);
    ASSERT_EQ(layoutsAfterActivation, 1);
  }
  ExpectPanelColour(form.get(), kStartUpColor);
}

TEST(PanelColours, SchemeButtonsColourTheSevenPanels) {
  struct Step {
    const char* Name;
    TSpeedButton* TMainForm::*Button;
    TColor Colour;
  };
  const Step steps[] = {
      {"1: button face", &TMainForm::cg, clBtnFace},
      {"2: silver", &TMainForm::cn, clSilver},
      {"2 again, while down", &TMainForm::cn, clSilver},
      {"3: orange", &TMainForm::cb, 0xFFC000},
      {"1 again", &TMainForm::cg, clBtnFace},
  };
  auto form = CreateMainForm();
  ASSERT_TRUE(form->cb->Down());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    // Marks that only a layout removes: a foreign colour on every panel and a
    // white patch in the drawing area.
    for (const auto& [name, panel] : ColouredPanels(form.get())) panel->SetColor(clFuchsia);
    form->pb->Canvas()->Brush.Style = TBrushStyle::bsSolid;
    form->pb->Canvas()->Brush.Color = clWhite;
    form->pb->Canvas()->FillRect(Rect(40, 40, 60, 60));

    TSpeedButton* button = form.get()->*step.Button;
    driver::PostClick(button);
    ASSERT_TRUE(driver::PumpUntil([&] { return form->PnTop->Color() != clFuchsia && form->LayoutDepth() == 0; }));

    EXPECT_EQ(form->PanelColor(), step.Colour);
    ExpectPanelColour(form.get(), step.Colour);
    EXPECT_EQ(form->pb->Canvas()->Pixel(50, 50), clBlack);
    // One exclusive group without an all-up state: the clicked one is down.
    EXPECT_EQ(form->cg->Down(), button == form->cg);
    EXPECT_EQ(form->cn->Down(), button == form->cn);
    EXPECT_EQ(form->cb->Down(), button == form->cb);
  }
}

TEST(PanelColours, ThreeWhileDownStillLaysOutAndStopsTheFigure) {
  auto form = CreateMainForm();
  ASSERT_TRUE(form->cb->Down());
  ASSERT_EQ(form->PanelColor(), kStartUpColor);
  ASSERT_FALSE(form->tmr->Enabled());  // the start-up settle period is over

  // Click "3" while a figure is being drawn; only the layout can end the run.
  int runsWhenClicked = -1;
  const TNotifyEvent bound = form->cb->OnClick;
  form->cb->OnClick = [&](TObject* sender) {
    runsWhenClicked = form->RunDepth();
    bound(sender);
  };
  driver::FallbackStop fallback(form.get(), 5s);
  driver::PostClick(form->cb);
  form->playClick(nullptr);
  form->cb->OnClick = bound;

  EXPECT_FALSE(fallback.Fired());
  EXPECT_EQ(runsWhenClicked, 1);
  EXPECT_EQ(form->RunDepth(), 0);
  EXPECT_TRUE(form->StopRequested());
  EXPECT_EQ(form->PanelColor(), TColor(0xFFC000));
  ExpectPanelColour(form.get(), 0xFFC000);
  EXPECT_TRUE(form->cb->Down());
  EXPECT_FALSE(form->cg->Down());
  EXPECT_FALSE(form->cn->Down());
  // A settle period has begun.
  EXPECT_TRUE(form->tmr->Enabled());
  EXPECT_EQ(form->tmr->Interval(), 50);
}

// ---------------------------------------------------------------- border

struct BorderRow {
  const char* Name;
  int ClientWidth, ClientHeight;
  int Width, Height;            // of the drawing area
  int InnerRight, InnerBottom;  // column and row of the innermost outline's far edges
};

TEST(FrameBorder, EightOutlinesInDeepeningRed) {
  const BorderRow rows[] = {
      {"the minimum size", 500, 500, 184, 424, 169, 409},
      {"drawing area 700 x 500", 1016, 576, 700, 500, 685, 485},
      {"odd width and height", 817, 601, 501, 525, 486, 510},
  };
  auto form = CreateMainForm();
  for (const BorderRow& row : rows) {
    SCOPED_TRACE(row.Name);
    form->SetClientSize(row.ClientWidth, row.ClientHeight);
    const TCanvas* canvas = form->pb->Canvas();
    const int w = row.Width;
    const int h = row.Height;
    ASSERT_EQ(form->pb->Width(), w);
    ASSERT_EQ(form->pb->Height(), h);

    for (int i = 0; i <= 7; ++i) {
      SCOPED_TRACE("outline " + std::to_string(i));
      const TColor red = RGB(80 + 16 * i, 0, 0);
      for (int x = 2 * i; x <= w - 1 - 2 * i; ++x) {
        ASSERT_EQ(canvas->Pixel(x, 2 * i), red) << "top edge, column " << x;
        ASSERT_EQ(canvas->Pixel(x, h - 1 - 2 * i), red) << "bottom edge, column " << x;
      }
      for (int y = 2 * i; y <= h - 1 - 2 * i; ++y) {
        ASSERT_EQ(canvas->Pixel(2 * i, y), red) << "left edge, row " << y;
        ASSERT_EQ(canvas->Pixel(w - 1 - 2 * i, y), red) << "right edge, row " << y;
      }
    }
    // Between the outlines, and inside the innermost, the drawing area is black.
    for (int gap = 1; gap <= 13; gap += 2) {
      SCOPED_TRACE("gap " + std::to_string(gap));
      for (int y = gap; y <= h - 1 - gap; ++y) {
        ASSERT_EQ(canvas->Pixel(gap, y), clBlack) << "row " << y;
        ASSERT_EQ(canvas->Pixel(w - 1 - gap, y), clBlack) << "row " << y;
      }
      for (int x = gap; x <= w - 1 - gap; ++x) {
        ASSERT_EQ(canvas->Pixel(x, gap), clBlack) << "column " << x;
        ASSERT_EQ(canvas->Pixel(x, h - 1 - gap), clBlack) << "column " << x;
      }
    }
    for (int y = 15; y < h - 15; ++y)
      for (int x = 15; x < w - 15; ++x) ASSERT_EQ(canvas->Pixel(x, y), clBlack) << x << "," << y;

    EXPECT_EQ(canvas->Pixel(0, h / 2), RGB(80, 0, 0));
    EXPECT_EQ(canvas->Pixel(1, h / 2), clBlack);
    EXPECT_EQ(canvas->Pixel(14, h / 2), RGB(192, 0, 0));
    EXPECT_EQ(canvas->Pixel(row.InnerRight, h / 2), RGB(192, 0, 0));
    EXPECT_EQ(canvas->Pixel(w / 2, 14), RGB(192, 0, 0));
    EXPECT_EQ(canvas->Pixel(w / 2, row.InnerBottom), RGB(192, 0, 0));
    // The canvas keeps the last pen and the clear brush.
    EXPECT_EQ(canvas->Pen.Color, RGB(192, 0, 0));
    EXPECT_EQ(canvas->Brush.Style, TBrushStyle::bsClear);
  }
}

// The layout keeps the window at 500 x 500 or more, so a completed layout
// never sees a drawing area below 184 x 424. One path does squeeze it: a
// resize below the minimum that arrives while layouts are nested to their
// bound is only marked as due, and the innermost layout's rebuild then docks
// the drawing area at the tiny size before the repeated layout corrects it.
TEST(Layout, DrawingAreaSqueezedWhileLayoutsAreAtTheirBoundKeepsAValidBuffer) {
  auto form = CreateMainForm();
  form->SetClientSize(800, 600);
  const int frameWidth = form->Width() - form->ClientWidth();
  const int frameHeight = form->Height() - form->ClientHeight();
  bool squeezed = false;
  std::function<void()> nest = [&] {
    const int depth = form->LayoutDepth();
    if (depth < TMainForm::kMaxNestedLayouts) {
      driver::Queue(nest);  // runs inside the pump of the layout started next
      form->SetClientSize(900 + depth, 700 + depth);
    } else if (!squeezed) {
      squeezed = true;
      form->SetClientSize(300, 100);
    }
  };
  ResizeRecorder recorder(form.get());
  driver::Queue(nest);
  form->SetClientSize(1000, 650);

  ASSERT_TRUE(squeezed);
  EXPECT_EQ(form->DeepestLayout(), TMainForm::kMaxNestedLayouts);
  EXPECT_EQ(form->LayoutDepth(), 0);
  // A buffer was made for a drawing area with no width at all, and kept valid.
  int narrowest = 1 << 30;
  for (const ResizeRecorder::Entry& entry : recorder.Entries()) {
    EXPECT_GE(entry.BufferWidth, 1);
    EXPECT_GE(entry.BufferHeight, 1);
    narrowest = std::min(narrowest, entry.BufferWidth);
  }
  EXPECT_EQ(narrowest, 1);
  // The repeated layout ends at the corrected outer size of 500 x 500.
  EXPECT_EQ(form->Width(), 500);
  EXPECT_EQ(form->Height(), 500);
  const int cw = 500 - frameWidth;
  const int ch = 500 - frameHeight;
  ExpectGeometry(form.get(), GeometryRow{"corrected", cw, ch, cw - 316, ch - 76, (cw - 316) / 2,
                                         241 + (cw - 316) / 2 - 93, cw - 316 - 19, ch - 76 - 19});
  EXPECT_EQ(form->pb->Canvas()->Pixel(14, 200), RGB(192, 0, 0));
}

// ---------------------------------------------------------------- static controls

// The preset grid as the form stores it: ten rows of touching buttons, the
// odd presets at Left 99 and the even ones at Left 165.
struct PresetGridRow {
  int Top;
  int LeftColumn, RightColumn;  // the presets, which are the buttons' captions and tags
};
const PresetGridRow kPresetGrid[] = {
    {170, 1, 2},   {187, 3, 4},   {204, 5, 6},   {221, 7, 8},   {238, 9, 10},
    {255, 11, 12}, {272, 13, 14}, {289, 15, 16}, {306, 17, 18}, {323, 19, 20},
};

TEST(StaticControls, TextFontAndHintOfEach) {
  struct Row {
    std::string Name;
    const TControl* Control;
    const TControl* Parent;
    int Left, Top, Width, Height;  // left -1: placed by the layout; width -1: a label sized to its text
    std::string Text;
    const char* FontName;
    int FontPixels;
    bool Bold, Italic;
    const char* Hint;  // nullptr: none stated
  };
  // Before the first tick, while the captions still hold their stored texts.
  auto form = CreateMainForm(false);
  const TMainForm& f = *form;
  std::vector<Row> rows = {
      {"cg", f.cg, f.PnTop, 16, 10, 12, 14, "1", "Times New Roman", 11, true, false, nullptr},
      {"cn", f.cn, f.PnTop, 29, 10, 14, 14, "2", "Times New Roman", 11, true, false, nullptr},
      {"cb", f.cb, f.PnTop, 44, 10, 14, 14, "3", "Times New Roman", 11, true, false, nullptr},
      {"Xl", f.Xl, f.PnTop, -1, 2, 185, 14, "X=X1*G1+X2*X3*X4*G2", "Times New Roman", 13, true, false, nullptr},
      {"Yl", f.Yl, f.PnTop, -1, 17, 185, 14, "Y=Y1*G3+Y2*Y3*Y4*G4", "Times New Roman", 13, true, false, nullptr},
      {"Label3", f.Label3, f.pnLeft, 4, 4, -1, -1, "Digital Abstract Oscillators", "Times New Roman", 12, true, false,
       "Pts per beam"},
      {"Label1", f.Label1, f.pnLeft, 180, 2, -1, -1, "Gains", "Times New Roman", 13, true, false, "Pts per beam"},
      {"Label2", f.Label2, f.pnLeft, 9, 151, -1, -1, "Formula", "Times New Roman", 19, true, true, "Pts per beam"},
      {"SpeedButton1", f.SpeedButton1, f.pnLeft, 160, 432, 65, 19, "Close", "Times New Roman", 13, true, false,
       nullptr},
      {"ff", f.ff, f.pnLeft, 16, 316, 56, 19, "Flicker", "Times New Roman", 13, true, true, nullptr},
      {"sbPts", f.sbPts, f.pnLeft, 16, 292, 56, 17, "Points", "Times New Roman", 13, true, true, nullptr},
      // The readout shows the spacing in force from the start (51), not a
      // stale text.
      {"lFP", f.lFP, f.pnLeft, 67, 398, -1, -1, "Frame Points = 51", "Times New Roman", 11, true, false,
       "Pts per beam"},
      {"bnk", f.bnk, f.pnLeft, 91, 150, 28, 14, "Bank", "Arial", 11, true, false, nullptr},
      {"Label4", f.Label4, f.pnLeft, 126, 148, 50, 22, "Preset", "Times New Roman", 19, true, true, "Pts per beam"},
      {"Lbl", f.Lbl, f.pnLeft, 177, 148, -1, -1, "21", "Times New Roman", 19, true, true, "Pts per beam"},
      {"SpeedButton24", f.SpeedButton24, f.pnLeft, 205, 150, 24, 14, "21", "Arial", 11, true, true, nullptr},
  };
  for (const PresetGridRow& grid : kPresetGrid)
    for (const auto& [preset, left] : {std::pair{grid.LeftColumn, 99}, std::pair{grid.RightColumn, 165}})
      rows.push_back({"preset " + std::to_string(preset), f.PresetButtons[std::size_t(preset - 1)], f.pnLeft, left,
                      grid.Top, 65, 17, std::to_string(preset), "Times New Roman", 11, true, false, nullptr});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const TControl* control = row.Control;
    EXPECT_EQ(control->Parent(), row.Parent);
    if (row.Left >= 0) {
      EXPECT_EQ(control->Left(), row.Left);
    }
    EXPECT_EQ(control->Top(), row.Top);
    if (row.Width >= 0) {
      EXPECT_EQ(control->Width(), row.Width);
      EXPECT_EQ(control->Height(), row.Height);
    } else {
      // Sized to the text: as wide as its font draws it.
      const QFontMetrics metrics(control->Widget()->font());
      EXPECT_EQ(control->Width(), metrics.horizontalAdvance(QString::fromStdString(row.Text)));
      EXPECT_GT(control->Height(), 0);
    }
    if (const auto* label = dynamic_cast<const TLabel*>(control)) {
      EXPECT_EQ(label->AutoSize(), row.Width < 0);
    }
    EXPECT_EQ(control->Caption(), row.Text);
    EXPECT_EQ(control->Font().Name, row.FontName);
    EXPECT_EQ(control->Font().Height, -row.FontPixels);
    EXPECT_EQ((control->Font().Style & fsBold) != 0, row.Bold);
    EXPECT_EQ((control->Font().Style & fsItalic) != 0, row.Italic);
    EXPECT_EQ(control->Widget()->font().pixelSize(), row.FontPixels);
    EXPECT_EQ(control->Widget()->font().bold(), row.Bold);
    EXPECT_EQ(control->Widget()->font().italic(), row.Italic);
    if (row.Hint) {
      EXPECT_EQ(control->Hint(), row.Hint);
      EXPECT_EQ(control->Widget()->toolTip().toStdString(), row.Hint);  // shown as a tooltip
    }
  }
}

// How each speed button latches, its tag, its state at start and whether a
// click reaches a handler of the form.
TEST(StaticControls, SpeedButtonsFlatGroupsTagsAndHandlers) {
  struct Row {
    std::string Name;
    const TSpeedButton* Button;
    bool Flat;
    int GroupIndex;
    bool AllowAllUp;
    bool DownAtStart;
    int Tag;
    bool Handled;  // false: no click handler (the toggles are only read)
  };
  auto form = CreateMainForm(false);
  const TMainForm& f = *form;
  std::vector<Row> rows = {
      {"cg", f.cg, true, 1, false, false, 0, true},
      {"cn", f.cn, true, 1, false, false, 0, true},
      {"cb", f.cb, true, 1, false, true, 0, true},
      {"SpeedButton1", f.SpeedButton1, true, 0, false, false, 0, true},
      {"play", f.play, true, 0, false, false, 0, true},
      {"SpeedButton50", f.SpeedButton50, true, 0, false, false, 0, true},
      {"ff", f.ff, true, 1, true, false, 0, false},
      {"sbPts", f.sbPts, true, 2, true, false, 0, false},
      {"bnk", f.bnk, true, 1, true, false, 0, false},
      {"SpeedButton24", f.SpeedButton24, true, 0, false, false, 21, true},
  };
  for (int preset = 1; preset <= 20; ++preset)
    rows.push_back({"preset " + std::to_string(preset), f.PresetButtons[std::size_t(preset - 1)], false, 0, false,
                    false, preset, true});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Button->Flat(), row.Flat);
    EXPECT_EQ(row.Button->GroupIndex(), row.GroupIndex);
    EXPECT_EQ(row.Button->AllowAllUp(), row.AllowAllUp);
    EXPECT_EQ(row.Button->Down(), row.DownAtStart);
    EXPECT_EQ(row.Button->Tag(), row.Tag);
    EXPECT_EQ(bool(row.Button->OnClick), row.Handled);
  }
  // ff and bnk are one group of pnLeft; sbPts is alone in its own.
  for (const TControl* sibling : f.pnLeft->Controls()) {
    const auto* button = dynamic_cast<const TSpeedButton*>(sibling);
    if (!button || button->GroupIndex() == 0) continue;
    if (button->GroupIndex() == 1) {
      EXPECT_TRUE(button == f.ff || button == f.bnk) << button->Caption();
    } else {
      EXPECT_EQ(button, f.sbPts) << button->Caption();
    }
  }
}

// The picture buttons' pictures as the buttons show them, 16 x 16: R red,
// K black, '.' transparent. The play triangle's black inner edge follows its
// red outline one pixel inside, up to the tip.
const char* const kPlayPicture[16] = {
    "................",
    "....R...........",
    "....RR..........",
    "....RKR.........",
    "....RKKR........",
    "....RK.KRR......",
    "....RK..KKR.....",
    "....RK....KR....",
    "....RK....KR....",
    "....RK..KKR.....",
    "....RK.KRR......",
    "....RKKR........",
    "....RKR.........",
    "....RR..........",
    "....R...........",
    "................",
};
const char* const kStopPicture[16] = {
    "................",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    ".....RK..RK.....",
    "................",
};

TEST(StaticControls, PictureButtonsOnTheirPanelWithTheirPicturesAndTooltips) {
  struct Row {
    const char* Name;
    const TSpeedButton* Button;
    int Left;
    const char* Hint;
    const char* const* Picture;
  };
  auto form = CreateMainForm(false);
  const Row rows[] = {
      {"play", form->play, 82, "Play Beams", kPlayPicture},
      {"SpeedButton50", form->SpeedButton50, 50, "Stop Playing", kStopPicture},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Button->Parent(), form->pnMidBottom);
    ExpectBounds(row.Button, row.Left, 8, 31, 20, row.Name);
    EXPECT_EQ(row.Button->Caption(), "");
    EXPECT_EQ(row.Button->Hint(), row.Hint);
    EXPECT_EQ(row.Button->Widget()->toolTip().toStdString(), row.Hint);
    const auto* widget = static_cast<const QToolButton*>(row.Button->Widget());
    EXPECT_EQ(widget->toolButtonStyle(), Qt::ToolButtonIconOnly);
    ASSERT_EQ(widget->iconSize(), QSize(16, 16));
    const QImage shown = widget->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(16, 16));
    int wrong = 0;
    std::string firstWrong;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb pixel = shown.pixel(x, y);
        const char expected = row.Picture[y][x];
        const bool right = expected == '.'   ? qAlpha(pixel) == 0
                           : expected == 'R' ? pixel == qRgba(255, 0, 0, 255)
                                             : pixel == qRgba(0, 0, 0, 255);
        if (!right && wrong++ == 0)
          firstWrong = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       QString::number(pixel, 16).toStdString() + ", not " + expected;
      }
    EXPECT_EQ(wrong, 0) << "pixels unlike the picture; the first at " << firstWrong;
  }
}

TEST(StaticControls, PanelsAndBevels) {
  struct Row {
    const char* Name;
    TControl* Control;
    TControl* Parent;
    int Left, Top, Width, Height;  // -1: placed by docking
  };
  auto form = CreateMainForm(false);
  const Row rows[] = {
      {"Bevel4", form->Bevel4, form->pnLeft, 3, 3, 148, 139},
      {"Bevel1", form->Bevel1, form->pnLeft, 153, 3, 85, 139},
      {"Bevel3", form->Bevel3, form->pnLeft, 3, 145, 83, 200},
      {"Bevel2", form->Bevel2, form->pnLeft, 88, 144, 150, 201},
      {"pnMidBottom", form->pnMidBottom, form->pnLeft, 39, 352, 163, 37},
      {"pnMain", form->pnMain, form.get(), -1, -1, -1, -1},
      {"PnTop", form->PnTop, form->pnMain, -1, -1, -1, 32},
      {"pnLeft", form->pnLeft, form->pnMain, -1, -1, 241, -1},
      {"pnRight", form->pnRight, form->pnMain, -1, -1, 73, -1},
      {"pnBottom", form->pnBottom, form->pnMain, -1, -1, -1, 42},
      {"pb", form->pb, form->pnMain, -1, -1, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Control->Parent(), row.Parent);
    if (row.Left >= 0) {
      EXPECT_EQ(row.Control->Left(), row.Left);
    }
    if (row.Top >= 0) {
      EXPECT_EQ(row.Control->Top(), row.Top);
    }
    if (row.Width >= 0) {
      EXPECT_EQ(row.Control->Width(), row.Width);
    }
    if (row.Height >= 0) {
      EXPECT_EQ(row.Control->Height(), row.Height);
    }
  }
  EXPECT_EQ(form->pnMain->Align(), TAlign::alClient);
  EXPECT_EQ(form->PnTop->Align(), TAlign::alTop);
  EXPECT_EQ(form->pnLeft->Align(), TAlign::alLeft);
  EXPECT_EQ(form->pnRight->Align(), TAlign::alRight);
  EXPECT_EQ(form->pnBottom->Align(), TAlign::alBottom);
  EXPECT_EQ(form->pb->Align(), TAlign::alClient);
  // pnMain and pnMidBottom keep their lowered bevels; the caption panels have none.
  EXPECT_EQ(form->pnMain->BevelOuter(), TBevelCut::bvLowered);
  EXPECT_EQ(form->pnMain->BevelWidth(), 1);
  EXPECT_EQ(form->pnMidBottom->BevelOuter(), TBevelCut::bvLowered);
  EXPECT_EQ(form->Xl->BevelOuter(), TBevelCut::bvNone);
  EXPECT_EQ(form->Yl->BevelOuter(), TBevelCut::bvNone);
}

// ---------------------------------------------------------------- nesting

// The window system resizes the window every 5 ms for 10 s. Each layout pumps
// the queue inside its rebuild, so resizes arrive nested inside layouts; the
// nesting must stay within its bound, and the last size must lay out right.
TEST(LayoutNesting, StaysWithinItsBoundUnderAResizeEvery5Milliseconds) {
  auto form = CreateMainForm();
  const int sizes[2][2] = {{1016, 576}, {901, 633}};
  int next = 0;
  int posted = 0;
  int applied = 0;
  int deepestSeen = 0;
  QTimer storm;
  storm.setInterval(5);
  storm.setTimerType(Qt::PreciseTimer);
  QElapsedTimer clock;
  // The storm ends itself: while it lasts, the top of the stack hardly ever
  // gets control back, since layouts keep starting inside layouts' pumps.
  // The timer only posts each resize: a timer is never delivered inside its
  // own handler, while a posted resize is, like the window system's, handled
  // in whichever pump runs next, a layout's included.
  QObject::connect(&storm, &QTimer::timeout, [&] {
    deepestSeen = std::max(deepestSeen, form->LayoutDepth());
    if (clock.elapsed() >= 10000) {
      storm.stop();
      return;
    }
    const int width = sizes[next][0];
    const int height = sizes[next][1];
    driver::Queue([&form, &applied, width, height] {
      driver::ResizeClient(form.get(), width, height);
      ++applied;
    });
    next = 1 - next;
    ++posted;
  });
  clock.start();
  storm.start();
  // Every posted resize has been made and the window system's reports of them
  // have come in; then the layouts unwind to the last size.
  ASSERT_TRUE(driver::PumpUntil([&] { return !storm.isActive() && applied == posted; }, 30s));
  driver::PumpFor(300ms);
  const int* last = sizes[1 - next];
  ASSERT_TRUE(driver::PumpUntil(
      [&] { return form->LayoutDepth() == 0 && form->ClientWidth() == last[0] && form->ClientHeight() == last[1]; },
      10s))
      << "client " << form->ClientWidth() << " x " << form->ClientHeight() << ", layouts running "
      << form->LayoutDepth() << ", last size " << last[0] << " x " << last[1];
  std::cout << "resizes posted: " << posted << ", deepest layout nesting: " << form->DeepestLayout()
            << " (bound " << TMainForm::kMaxNestedLayouts << ")" << std::endl;
  EXPECT_LE(form->DeepestLayout(), TMainForm::kMaxNestedLayouts);
  EXPECT_GE(form->DeepestLayout(), 2);  // the storm did nest layouts
  EXPECT_LE(deepestSeen, form->DeepestLayout());
  EXPECT_GT(posted, 100);

  const GeometryRow expected =
      last[0] == 1016 ? kGeometry[0] : GeometryRow{"901 x 633", 901, 633, 585, 557, 292, 440, 566, 538};
  ExpectGeometry(form.get(), expected);
  // One more layout at the same size, from code, changes nothing.
  form->FormResize(nullptr);
  ExpectGeometry(form.get(), expected);
}

}  // namespace
