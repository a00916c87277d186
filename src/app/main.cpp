// Program entry: the application object, the main window, the message loop.

#include "app/MainForm.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->SetDesktopIdentity("org.corvantel.AbstractGenerator", ":/icon.svg");
  Application->CreateForm(MainForm);
  return Application->Run();
}
