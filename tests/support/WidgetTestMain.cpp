// Test entry for everything that needs the window system: the application
// object, started as the program starts it, on Qt's offscreen platform
// unless a display was chosen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ProgramStartup.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::TApplication application(argc, argv, ProgramDescription());
  // A failing handler's report would open a modal box, and the test would
  // hang in its loop: the report fails the test instead. Tests that expect a
  // report collect it with ErrorReports (EventDriver.h).
  platform::Application->OnException = [](const std::string& message) {
    ADD_FAILURE() << "a handler failed, reported as: " << message;
  };
  return RUN_ALL_TESTS();
}
