// Program entry: the application object, the main window, the message loop.

#include "app/MainForm.h"
#include "app/ProgramStartup.h"

int main(int argc, char** argv) {
  TuneMemoryForPictures();
  TApplication application(argc, argv, ProgramDescription());
  Application->Initialize();
  Application->CreateForm(MainForm);
  return Application->Run();
}
