// Test entry for everything that needs the window system: the application
// object, started as the program starts it, on Qt's offscreen platform
// unless a display was chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ProgramStartup.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The settings the program keeps (its dialogs' last folders) go to a
  // configuration folder of this test program's own, never the user's.
  std::string config = (std::filesystem::temp_directory_path() / "ag-test-config-XXXXXX").string();
  const bool ownConfig = mkdtemp(config.data()) != nullptr;
  if (ownConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  platform::TApplication application(argc, argv, ProgramDescription());
  // A failing handler's report would open a modal box, and the test would
  // hang in its loop: the report fails the test instead. Tests that expect a
  // report collect it with driver::ErrorReports (driver/ErrorReports.h).
  platform::Application->OnException = [](const std::string& message) {
    ADD_FAILURE() << "a handler failed, reported as: " << message;
  };
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  if (ownConfig) std::filesystem::remove_all(config, ignored);
  return result;
}
