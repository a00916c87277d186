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
#include "export/SvgFigure.h"
#include "platform/Clipboard.h"
#include "platform/FileWriter.h"
#include "platform/PngEncoder.h"
#include "platform/SaveDialog.h"

using namespace platform;

namespace {

// "abstract-figure-2026-12-22-143015.<extension>", local time.
std::string ProposedName(const char* extension) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return std::string("abstract-figure-") + stamp + "." + extension;
}

// The contents go to the file only once a name is chosen; a cancelled dialog
// writes nothing.
void AskAndWrite(const char* title, const char* filter, const char* extension, const std::string& contents) {
  TSaveDialog dialog;
  dialog.Title = title;
  dialog.InitialDir = PicturesFolder();
  dialog.FileName = ProposedName(extension);
  dialog.Filter = filter;
  dialog.DefaultExt = extension;
  if (!dialog.Execute()) return;
  TFileWriter::Write(dialog.FileName, contents);
}

}  // namespace

void TMainForm::SavePicture() {
  AskAndWrite("Save picture", "PNG picture (*.png)", "png", TPngEncoder::Encode(pb->Surface()));
}

void TMainForm::CopyPicture() { Clipboard()->SetPicture(pb->Surface()); }

void TMainForm::ExportVectors() {
  AskAndWrite("Export vectors", "SVG drawing (*.svg)", "svg",
              figure_export::TSvgFigure::Document(FFigure, pb->Width(), pb->Height()));
}

// The new size comes as a resize like any other: the figure stops and the
// drawing area is rebuilt once the size has settled.
void TMainForm::ToggleFullScreen() { SetFullScreen(!FullScreen()); }
