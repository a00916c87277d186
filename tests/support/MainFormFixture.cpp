#include "MainFormFixture.h"

namespace testing_support {

std::unique_ptr<TMainForm> CreateMainForm(bool settle) {
  std::unique_ptr<TMainForm> form(new TMainForm(platform::Application));
  if (settle) {
    EXPECT_TRUE(driver::SettleAfterStartUp(form.get())) << "the demonstration was launched and stopped";
  }
  return form;
}

}  // namespace testing_support
