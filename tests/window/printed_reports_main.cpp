// The program as its entry point builds it, except that the platform's error
// reports go to standard output, one line each, instead of a message box: a
// script can then read what a user would be told, through the same hook the
// widget tests use.

#include <cstdio>
#include <string>

#include "app/MainForm.h"
#include "app/ProgramStartup.h"

using namespace platform;

int main(int argc, char** argv) {
  TuneMemoryForPictures();
  TApplication application(argc, argv, ProgramDescription());
  Application->OnException = [](const std::string& message) {
    std::printf("error report: %s\n", message.c_str());
    std::fflush(stdout);
  };
  Application->Initialize();
  Application->CreateForm(MainForm);
  return Application->Run();
}
