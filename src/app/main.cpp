// Program entry: the command line, the application object, the main window,
// the message loop.

#include <csignal>

#include "app/CommandLine.h"
#include "app/FigureFile.h"
#include "app/MainForm.h"
#include "app/ProgramStartup.h"

namespace {

// What the window begins with. A figure file that cannot be used leaves the
// start as it would be without one, and its message for the window.
TMainForm::TStart StartOf(const TCommandLine& commandLine) {
  TMainForm::TStart start;
  if (!commandLine.FigureFile.empty()) {
    const figure_export::TRecipeReading reading = ReadFigureFile(commandLine.FigureFile);
    if (reading.Read())
      start.Figure = reading.Recipe;
    else
      start.Problem = CouldNotOpen("\"" + commandLine.FigureFile + "\"", reading.Reason);
  }
  start.RandomFigure = commandLine.RandomFigure;
  start.Present = commandLine.Present;
  start.CycleSeconds = commandLine.CycleSeconds;
  start.CycleThroughBank = commandLine.CycleThroughBank;
  return start;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails (EFBIG) and is reported with the
  // file's name, instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const TCommandLine commandLine = ParseCommandLine(argc, argv);
  if (commandLine.Action != TCommandLine::TAction::Start) return AnswerCommandLine(commandLine);
  TuneMemoryForPictures();
  platform::TApplication application(argc, argv, ProgramDescription());
  platform::Application->Initialize();
  TMainForm::SetStart(StartOf(commandLine));
  platform::Application->CreateForm(MainForm);
  return platform::Application->Run();
}
