// Keeping the figure: the drawing area as a picture file or on the clipboard,
// the figure's own points as an SVG file, and the full-screen view.
//
// Saving and exporting ask for a file name in a modal dialog. The key that
// asks arrives in a pump of the running figure, so the run waits inside the
// dialog, drawing nothing, and goes on from the same point once the file is
// written or the dialog cancelled. What is written is taken before the dialog
// opens: the picture at the moment of the key.

#include <ctime>
#include <string>

#include "app/MainForm.h"
#include "export/FigureRecipe.h"
#include "export/SvgFigure.h"
#include "platform/Clipboard.h"
#include "platform/FileWriter.h"
#include "platform/PngEncoder.h"
#include "platform/SaveDialog.h"
#include "platform/Settings.h"

using namespace platform;

namespace {

constexpr const char* kSaveFolderSetting = "dialogs/save-folder";

// "abstract-figure-2026-12-22-143015-f3", local time: the PNG and the SVG of
// one frame share it. Before any frame, the time of the key.
std::string BaseName(std::time_t frameTime, int formula) {
  if (frameTime == 0) frameTime = std::time(nullptr);
  std::tm local{};
  localtime_r(&frameTime, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return std::string("abstract-figure-") + stamp + "-f" + std::to_string(formula);
}

// The contents go to the file only once a name is chosen; a cancelled dialog
// writes nothing. The dialog opens where the last file was saved.
void AskAndWrite(const char* title, const char* filter, const char* extension, const std::string& baseName,
                 const std::string& contents) {
  TSaveDialog dialog;
  dialog.Title = title;
  dialog.InitialDir = RememberedFolder(kSaveFolderSetting, PicturesFolder());
  dialog.FileName = baseName + "." + extension;
  dialog.Filter = filter;
  dialog.DefaultExt = extension;
  if (!dialog.Execute()) return;
  RememberFolderOf(kSaveFolderSetting, dialog.FileName);
  TFileWriter::Write(dialog.FileName, contents);
}

// The recipe's element goes first inside the document's root element.
std::string WithMetadata(std::string document, const std::string& metadata) {
  const std::size_t root = document.find("<svg");
  const std::size_t end = root == std::string::npos ? root : document.find('>', root);
  if (end == std::string::npos) return document;
  document.insert(end + 1, "\n" + metadata);
  return document;
}

}  // namespace

// Every file and picture carries the figure's recipe, so that opening it
// brings the figure back.
void TMainForm::SavePicture() {
  AskAndWrite("Save picture", "PNG picture (*.png)", "png", BaseName(FFrameTime, SelectedFormula()),
              figure_export::PngWithRecipe(TPngEncoder::Encode(pb->Surface()), Recipe()));
}

void TMainForm::CopyPicture() {
  Clipboard()->SetPicture(pb->Surface(), std::string(figure_export::kRecipeKeyword),
                          figure_export::RecipeText(Recipe()));
}

void TMainForm::ExportVectors() {
  AskAndWrite("Export vectors", "SVG drawing (*.svg)", "svg", BaseName(FFrameTime, SelectedFormula()),
              WithMetadata(figure_export::TSvgFigure::Document(FFigure, pb->PixelWidth(), pb->PixelHeight()),
                           figure_export::SvgRecipeMetadata(Recipe())));
}

// The new size comes as a resize like any other: the figure stops and the
// drawing area is rebuilt once the size has settled.
void TMainForm::ToggleFullScreen() { SetFullScreen(!FullScreen()); }
