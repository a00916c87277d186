// Closing the application's main form ends the program: the message loop
// returns and timers stop. This is for good, so it has a program of its own.
#include <gtest/gtest.h>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Timer.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(MainFormClose, EndsTheProgramUnlessOnCloseRefuses) {
  TForm* mainForm = nullptr;
  Application->CreateForm(mainForm);
  TForm* secondForm = nullptr;
  Application->CreateForm(secondForm);
  ASSERT_EQ(Application->MainForm(), mainForm);  // only the first one created
  mainForm->SetClientSize(200, 100);
  mainForm->Show();
  ASSERT_TRUE(driver::PumpUntil([&] { return mainForm->Active(); }));

  TTimer timer(nullptr);
  timer.SetInterval(10);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  ASSERT_TRUE(driver::PumpUntil([&] { return ticks >= 2; }));

  // A refused close changes nothing.
  mainForm->OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caNone; };
  mainForm->Close();
  driver::Pump(2);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(mainForm->Widget()->isVisible());

  // Closing the second form does not end anything.
  secondForm->Show();
  secondForm->Close();
  driver::Pump(2);
  EXPECT_FALSE(Application->Terminated());

  mainForm->OnClose = nullptr;
  mainForm->Close();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(mainForm->Widget()->isVisible());
  EXPECT_EQ(Application->Run(), 0);  // returns at once

  const int ticksAtTheEnd = ticks;
  driver::PumpFor(100ms);
  EXPECT_EQ(ticks, ticksAtTheEnd);
}
