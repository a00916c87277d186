// Program entry: the command line, the application object, the main window,
// the message loop.

#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/ProgramStartup.h"

int main(int argc, char** argv) {
  const TCommandLine commandLine = ParseCommandLine(argc, argv);
  if (commandLine.Action != TCommandLine::TAction::Start) return AnswerCommandLine(commandLine);
  TuneMemoryForPictures();
  platform::TApplication application(argc, argv, ProgramDescription());
  platform::Application->Initialize();
  platform::Application->CreateForm(MainForm);
  return platform::Application->Run();
}
