// Program entry: the application object, the main window, the message loop.

#include "app/MainForm.h"
#include "app/ProgramStartup.h"

int main(int argc, char** argv) {
  TuneMemoryForPictures();
  platform::TApplication application(argc, argv, ProgramDescription());
  platform::Application->Initialize();
  platform::Application->CreateForm(MainForm);
  return platform::Application->Run();
}
