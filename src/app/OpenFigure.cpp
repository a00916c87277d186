// Figures as recipes: the figure as it stands, taken as a recipe for the
// files and the clipboard, and figures brought back from a recipe (a file
// opened or dropped, the clipboard, the command line) or drawn by chance.
// Every way in starts the figure as a preset does: the controls are set
// through themselves, so readouts and captions follow, the phases are set and
// a run is started, nested in the running one if there is one.

#include <random>
#include <stdexcept>
#include <string>

#include "app/FigureFile.h"
#include "app/MainForm.h"
#include "engine/RandomFigure.h"
#include "platform/Clipboard.h"
#include "platform/OpenDialog.h"
#include "platform/SaveDialog.h"
#include "platform/Settings.h"
#include "presets/PresetBanks.h"

using namespace platform;
using figure_export::TFigureRecipe;

namespace {

constexpr const char* kOpenFolderSetting = "dialogs/open-folder";

}  // namespace

TFigureRecipe TMainForm::Recipe() const {
  TFigureRecipe recipe;
  recipe.Formula = SelectedFormula();
  recipe.Steps = ReadSteps();
  recipe.Gains = ReadGains();
  recipe.Phases = FRunStartPhases;
  recipe.Flicker = ff->Down();
  recipe.Points = sbPts->Down();
  recipe.FramePoints = MarkerSpacing();
  return recipe;
}

void TMainForm::SetFigure(const TFigureRecipe& recipe) {
  FPhase = recipe.Phases;
  FRunStartPhases = recipe.Phases;
  S1->SetValue(recipe.Steps.Z1);
  S2->SetValue(recipe.Steps.Z2);
  s3->SetValue(recipe.Steps.Z3);
  S4->SetValue(recipe.Steps.Z4);
  sG1->SetValue(recipe.Gains.G1);
  sG2->SetValue(recipe.Gains.G2);
  sG3->SetValue(recipe.Gains.G3);
  sG4->SetValue(recipe.Gains.G4);
  FormulaButtons[std::size_t(recipe.Formula - 1)]->SetChecked(true);
  ff->SetDown(recipe.Flicker);
  sbPts->SetDown(recipe.Points);
  sFP->SetValue(figure_export::SliderOfFramePoints(recipe.FramePoints));
}

void TMainForm::ApplyRecipe(const TFigureRecipe& recipe) {
  SetFigure(recipe);
  playClick(nullptr);
}

// The preset's steps, formula and (where it has them) phases, as its button
// sets them; everything else as it stands.
TFigureRecipe TMainForm::PresetRecipe(int number) const {
  TFigureRecipe recipe = Recipe();
  recipe.Phases = FPhase;
  if (const presets::TPreset* preset = presets::FindPreset(bnk->Down(), number)) {
    if (preset->HasPhases) recipe.Phases = preset->Phases;
    recipe.Steps = engine::TOscillatorSteps{preset->S1, preset->S2, preset->s3, preset->S4};
    recipe.Formula = preset->Formula;
  }
  return recipe;
}

// A new figure worth looking at; the display toggles and the marker spacing
// stay as they are.
TFigureRecipe TMainForm::RandomRecipe() const {
  std::random_device entropy;
  const engine::TFigureSettings settings = engine::RandomFigure((std::uint64_t(entropy()) << 32) ^ entropy());
  TFigureRecipe recipe = Recipe();
  recipe.Steps = settings.Steps;
  recipe.Gains = settings.Gains;
  recipe.Formula = settings.Formula;
  recipe.Phases = settings.Phases;
  return recipe;
}

void TMainForm::RandomFigure() { ApplyRecipe(RandomRecipe()); }

void TMainForm::OpenFigure() {
  TOpenDialog dialog;
  dialog.Title = "Open figure";
  dialog.InitialDir = RememberedFolder(kOpenFolderSetting, PicturesFolder());
  dialog.Filter = "Figures (*.png *.svg *" + std::string(figure_export::kRecipeFileExtension) + ");;All files (*)";
  if (!dialog.Execute()) return;
  RememberFolderOf(kOpenFolderSetting, dialog.FileName);
  OpenFigureFile(dialog.FileName);
}

void TMainForm::OpenFigureFile(const std::string& path) {
  const figure_export::TRecipeReading reading = ReadFigureFile(path);
  if (!reading.Read()) throw std::runtime_error(CouldNotOpen("\"" + path + "\"", reading.Reason));
  ApplyRecipe(*reading.Recipe);
}

void TMainForm::PasteFigure() {
  const std::string text = Clipboard()->Text(std::string(figure_export::kRecipeKeyword), figure_export::kMaxRecipeTextBytes);
  if (text.empty()) throw std::runtime_error(CouldNotOpen("the clipboard", "it holds no figure"));
  const figure_export::TRecipeReading reading = figure_export::ReadRecipeText(text);
  if (!reading.Read()) throw std::runtime_error(CouldNotOpen("the clipboard", reading.Reason));
  ApplyRecipe(*reading.Recipe);
}

void TMainForm::CopyRecipe() { Clipboard()->SetText(figure_export::RecipeText(Recipe())); }

void TMainForm::FormDropFiles(TObject*, const std::vector<std::string>& Files) {
  if (!Files.empty()) OpenFigureFile(Files.front());
}
