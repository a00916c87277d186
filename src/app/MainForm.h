#pragma once
// The program's one window. It owns all state and all controls; its handlers
// are defined in app/, one file for each part of the form:
//   MainForm.cpp, Layout.cpp, SettleTimer.cpp   creation, activation, layout,
//                 drawing area, colour schemes, settle timer
//   OscillatorBankFormPart.cpp   the oscillator and formula controls
//   DrawingLoopFormPart.cpp      the drawing loop and its run control
//   PresetButtonsFormPart.cpp    the preset buttons
//   KeepFigure.cpp, OpenFigure.cpp, Presentation.cpp, Shortcuts.cpp
// The arithmetic they call is engine/'s, the preset tables presets/'s.

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FigureRecord.h"
#include "engine/FrameRules.h"
#include "engine/Oscillators.h"
#include "export/FigureRecipe.h"
#include "platform/Application.h"
#include "platform/Bevel.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/PaintBox.h"
#include "platform/Panel.h"
#include "platform/RadioButton.h"
#include "platform/RxSlider.h"
#include "platform/SpeedButton.h"
#include "platform/Timer.h"
#include "raster/Bitmap.h"

class TMainForm : public platform::TForm {
 public:
  // The layer's types the window is built from, by their short names in its
  // declaration and in its handlers, without a using-directive for includers.
  using TBevel = platform::TBevel;
  using TBitmap = platform::TBitmap;
  using TCanvas = platform::TCanvas;
  using TCloseAction = platform::TCloseAction;
  using TColor = platform::TColor;
  using TComponent = platform::TComponent;
  using TLabel = platform::TLabel;
  using TMouseButton = platform::TMouseButton;
  using TObject = platform::TObject;
  using TPaintBox = platform::TPaintBox;
  using TPanel = platform::TPanel;
  using TRadioButton = platform::TRadioButton;
  using TRxSlider = platform::TRxSlider;
  using TShiftState = platform::TShiftState;
  using TSpeedButton = platform::TSpeedButton;
  using TTimer = platform::TTimer;

  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;

  // Controls, by their stored form names, each with its role.
  TPanel* pnMain;        // the client area, holding the four panels and the drawing area
  TPanel* PnTop;         // top strip: colour schemes and the two formula captions
  TPanel* pnLeft;        // left control panel: oscillators, gains, formulas, presets, run controls
  TPanel* pnRight;       // right strip, empty
  TPanel* pnBottom;      // bottom strip, empty
  TPaintBox* pb;         // the drawing area the figure is drawn on
  TSpeedButton* cg;      // colour scheme "1"
  TSpeedButton* cn;      // colour scheme "2"
  TSpeedButton* cb;      // colour scheme "3", down at start
  TPanel* Xl;            // the X formula's caption
  TPanel* Yl;            // the Y formula's caption
  TLabel* Label3;        // "Digital Abstract Oscillators"
  TLabel* Label1;        // "Gains"
  TLabel* Label2;        // "Formula"
  TBevel* Bevel4;        // frames the oscillator sliders
  TBevel* Bevel1;        // frames the gain sliders
  TBevel* Bevel3;        // frames the formula buttons
  TBevel* Bevel2;        // frames the preset buttons
  TPanel* pnMidBottom;   // holds the stop and play buttons
  TSpeedButton* SpeedButton1;  // "Close": closes the window
  TTimer* tmr;           // the settle timer: the demonstration at start-up, the end of a settle period

  TRxSlider* S1;         // oscillator Z1's step, millionths of a radian a point
  TRxSlider* S2;         // oscillator Z2's step, hundred-thousandths
  TRxSlider* s3;         // oscillator Z3's step, hundred-thousandths
  TRxSlider* S4;         // oscillator Z4's step, millionths
  TRxSlider* sG1;        // gain G1, hundredths
  TRxSlider* sG2;        // gain G2
  TRxSlider* sG3;        // gain G3
  TRxSlider* sG4;        // gain G4
  TLabel* lbA;           // "Osc Z1 " and S1's value
  TLabel* lbB;           // "Osc Z2 " and S2's value
  TLabel* lbC;           // "Osc Z3 " and s3's value
  TLabel* lbD;           // "Osc Z4 " and S4's value
  TLabel* Label5;        // "G1"
  TLabel* Label6;        // "G2"
  TLabel* Label7;        // "G3"
  TLabel* Label8;        // "G4"
  TRadioButton* r1;      // formula 1
  TRadioButton* r2;      // formula 2
  TRadioButton* r3;      // formula 3, checked at start
  TRadioButton* r4;      // formula 4
  TRadioButton* r5;      // formula 5

  TSpeedButton* play;           // play: starts a run of the drawing loop
  TSpeedButton* SpeedButton50;  // stop: asks the runs to end
  TSpeedButton* ff;             // "Flicker": down, straight on the drawing area; up, through the buffer
  TSpeedButton* sbPts;          // "Points": yellow pen and a marker every n-th point
  TRxSlider* sFP;               // the marker spacing: 101 minus its value
  TLabel* lFP;                  // "Frame Points = " and the marker spacing

  TSpeedButton* bnk;            // "Bank": up, bank A; down, bank B
  TLabel* Label4;               // "Preset"
  TLabel* Lbl;                  // the number of the preset last clicked
  TSpeedButton* SpeedButton24;  // preset 21
  std::array<TSpeedButton*, 20> PresetButtons;  // presets 1..20: Btn1, SpeedButton2, ...
  std::array<TRadioButton*, engine::kFormulaCount> FormulaButtons;  // r1..r5, formulas 1..5

  // MainForm.cpp, Layout.cpp, SettleTimer.cpp
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormResize(TObject* Sender);
  void cgClick(TObject* Sender);
  void cnClick(TObject* Sender);
  void cbClick(TObject* Sender);
  void SpeedButton1Click(TObject* Sender);
  void tmrTimer(TObject* Sender);

  // OscillatorBankFormPart.cpp, DrawingLoopFormPart.cpp
  void S1Change(TObject* Sender);
  void S2Change(TObject* Sender);
  void s3Change(TObject* Sender);
  void S4Change(TObject* Sender);
  void r1Click(TObject* Sender);
  void r2Click(TObject* Sender);
  void r3Click(TObject* Sender);
  void r4Click(TObject* Sender);
  void r5Click(TObject* Sender);
  void playClick(TObject* Sender);
  void SpeedButton50Click(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void pbMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void sFPChange(TObject* Sender);

  // PresetButtonsFormPart.cpp
  void Btn1Click(TObject* Sender);

  // Keeping the figure (KeepFigure.cpp) and the keys that reach every
  // button (Shortcuts.cpp), previewed by FormKeyDown.
  void SavePicture();
  void CopyPicture();
  void ExportVectors();
  void ToggleFullScreen();
  // A shortcut's action, with Key cleared so no control gets it too; other keys pass.
  void ShortcutKey(std::uint16_t& Key, TShiftState Shift);

  // Figures as recipes (OpenFigure.cpp). The recipe is the figure as it
  // stands: the settings of this moment and the phases its run started from.
  figure_export::TFigureRecipe Recipe() const;
  // Sets every control and the phases from the recipe and starts the figure,
  // as a preset does.
  void ApplyRecipe(const figure_export::TFigureRecipe& recipe);
  void OpenFigure();                             // Ctrl+O: the open dialog
  void OpenFigureFile(const std::string& path);  // a file dropped, or named
  void PasteFigure();                            // Ctrl+V
  void CopyRecipe();                             // Ctrl+Shift+C
  void RandomFigure();                           // R
  void FormDropFiles(TObject* Sender, const std::vector<std::string>& Files);

  // Presentation, the drawing area alone filling the screen, the
  // figure running (Presentation.cpp). Shift+F11; Esc or F11 leave it.
  void TogglePresentation();
  void EnterPresentation();
  void LeavePresentation();
  bool Presenting() const { return FPresenting; }
  // A new figure every `seconds`: random ones, or the current bank's presets.
  void StartCycle(int seconds, bool throughBank);

  // How the program begins, from its command line; set before the form is
  // created. Without it, the program begins as it always does.
  struct TStart {
    std::optional<figure_export::TFigureRecipe> Figure;  // instead of the demonstration
    std::string Problem;  // why the figure asked for could not be used, shown in the window
    bool RandomFigure = false;
    bool Present = false;
    int CycleSeconds = 0;
    bool CycleThroughBank = false;
  };
  static void SetStart(TStart start);
  // The points the loop keeps of the figure; on unless a benchmark turns it off.
  engine::TFigureRecord& Figure() { return FFigure; }

  // State, readable for tests and benchmarks.
  TColor PanelColor() const { return FPanelColor; }
  const engine::TPhases& Phase() const { return FPhase; }
  void SetPhase(const engine::TPhases& phase) { FPhase = phase; }
  bool StopRequested() const { return FStopRequested; }
  double Scale() const { return FScale; }
  TColor PenColor() const { return FPenColor; }
  int CenterX() const { return FCenterX; }
  TBitmap* Buffer() const { return FBuffer.get(); }
  bool AutoStarted() const { return FAutoStarted; }
  int TickCount() const { return FTickCount; }
  int RunDepth() const { return FRunDepth; }
  int LayoutDepth() const { return FLayoutDepth; }
  int DeepestLayout() const { return FDeepestLayout; }
  int SelectedFormula() const;
  // Points between two markers: 100 with sFP at 1, 1 with sFP at 100.
  int MarkerSpacing() const;
  // The cap on points per second; 0: as fast as the machine allows (the
  // start). Ctrl+Minus halves it, Ctrl+Plus doubles it, Ctrl+0 removes it.
  int Pace() const { return FPace; }
  void HalvePace();
  void DoublePace();
  void RemovePace();
  // Steps 2 to 7 of `count` passes of a run begun now, without its pumps:
  // what the loop costs besides them (benchmarks).
  void DrawPointsWithoutPumps(long count);

  static constexpr int kMaxNestedRuns = engine::kMaxNestedRuns;
  // Layouts nest through the rebuild's pump. Past this depth a further layout
  // is only marked as due, and the innermost running one repeats itself.
  static constexpr int kMaxNestedLayouts = 8;
  static constexpr int kFramePoints = engine::kFramePoints;
  // The highest pace the keys set; beyond any machine's speed.
  static constexpr int kMostPace = 1 << 30;

 private:
  template <class... Args>
  std::function<void(Args...)> Bind(void (TMainForm::*handler)(Args...)) {
    return [this, handler](Args... args) { (this->*handler)(args...); };
  }

  // The steady clock in a real run; tests may skip its waits (Clock.h).
  using TClock = platform::TClock;

  // One activation of the drawing loop: its own centre and point counter;
  // under a pace, when its current pass was due; when its frame began.
  struct TRun {
    int cx;
    int cy;
    int Counter;
    TClock::time_point Due{};
    TClock::time_point LastRead{};  // the clock as the pace last read it
    TClock::time_point FrameBegan{};
  };
  // A run's start: the centre of the drawing area at that moment, and the
  // counter one short of a frame.
  TRun NewRun() const;

  void CreateWindowControls();      // Layout.cpp
  void CreateOscillatorControls();  // OscillatorBankFormPart.cpp
  void CreateRunControls();         // DrawingLoopFormPart.cpp
  void CreatePresetControls();      // PresetButtonsFormPart.cpp
  void ApplyTabOrder();

  void SettleMessages();
  void LayOut();
  void ApplyColorScheme(int scheme);
  void ResetDrawingArea();
  void DrawFrameBorder();
  void ShowFormula(int formula);
  void ShowOscillator(TLabel* readout, int oscillator, const TRxSlider* slider);
  void LaunchDemonstration();
  void LaunchFirstFigure();
  void LaunchFirst(const std::function<void()>& setFigure);
  void LaunchStartFigure(const figure_export::TFigureRecipe& recipe);
  void ApplyStart();

  void SetFigure(const figure_export::TFigureRecipe& recipe);
  figure_export::TFigureRecipe PresetRecipe(int number) const;
  figure_export::TFigureRecipe RandomRecipe() const;
  void ShowFramePanels(bool show);
  void ResumeAfterRebuild();
  void NextCycleFigure();

  void Pass(TRun& run);
  void DrawPoint(TRun& run);
  void KeepPace(TRun& run);
  void NoteFrameRate(TRun& run);
  void RefreshFrame();
  void DrawDirect(const TRun& run, int px, int py, const engine::TExactOffset& exact);
  void DrawBuffered(const TRun& run, int px, int py, const engine::TExactOffset& exact);
  void DrawMarker(TCanvas* canvas, const TRun& run, int px, int py);
  engine::TGainPositions ReadGains() const;
  engine::TOscillatorSteps ReadSteps() const;

  TColor FPanelColor = 0;
  engine::TPhases FPhase{};
  bool FStopRequested = false;
  double FScale = 0.0;
  TColor FPenColor = 0;
  int FCenterX = 0;
  std::unique_ptr<TBitmap> FBuffer;
  // The last buffered frame shown: the box and the tiles of the buffer that
  // held the figure, the sizes the copy mapped, and the drawing area's change
  // count right after it (RefreshFrame).
  struct TShownFrame {
    platform::TRect Box;
    platform::TTileMap Tiles;
    int Width = 0, Height = 0, BufferWidth = 0, BufferHeight = 0;
    std::uint64_t AreaChanges = 0;
  };
  TShownFrame FShown;
  // RefreshFrame's own: the tiles the frame drew in, and those the copy needs.
  platform::TTileMap FDrawnTiles;
  platform::TTileMap FCopyTiles;
  bool FAutoStarted = false;
  int FTickCount = 0;

  int FPace = 0;
  double FMeasuredPointsPerSecond = 0.0;  // of the last frame drawn

  int FRunDepth = 0;
  int FLayoutDepth = 0;
  int FDeepestLayout = 0;
  bool FLayoutDue = false;

  // Figures as recipes, presentation and the cycle.
  engine::TPhases FRunStartPhases{};  // of the last run started, or as last set
  std::time_t FFrameTime = 0;         // when the frame on show began: the last refresh or run start
  TStart FStart;
  bool FPresenting = false;
  bool FFullScreenBeforePresenting = false;
  bool FResumeAfterRebuild = false;  // the rebuild ending the settle period starts the figure
  TTimer* FCycle = nullptr;
  bool FCycleThroughBank = false;
  int FCyclePreset = 0;

  engine::TFigureRecord FFigure;
  engine::TPointArithmetic FArithmetic;  // the loop's, shared by nested runs
};

extern TMainForm* MainForm;
