// The main window closed inside the pump of a rebuild of its drawing area:
// the program is ending, and the rebuild makes no new buffer for a window
// that is gone. A program of its own: the close is for good.
#include <gtest/gtest.h>

#include "MainFormFixture.h"
#include "driver/MainWindow.h"
#include "driver/PumpWatch.h"
#include "platform/Application.h"

using namespace platform;
using namespace testing_support;

TEST(ClosedInRebuild, MakesNoNewBufferForTheClosedWindow) {
  Application->CreateForm(MainForm);
  ASSERT_TRUE(driver::SettleAfterStartUp(MainForm));
  const TBitmap* buffer = MainForm->Buffer();
  ASSERT_NE(buffer, nullptr);
  bool closedInLayout = false;
  driver::TPumpWatch watch([&] {
    if (MainForm->LayoutDepth() == 0 || closedInLayout) return;
    closedInLayout = true;
    MainForm->Close();
  });
  watch.Start();
  // A colour scheme lays the window out; its rebuild pumps, and the watch
  // closes the window there.
  MainForm->cgClick(nullptr);
  watch.Stop();
  ASSERT_TRUE(closedInLayout);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(MainForm->Buffer(), buffer);
  EXPECT_EQ(Application->Run(), 0);
}
