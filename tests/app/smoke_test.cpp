#include <gtest/gtest.h>

#include "MainFormFixture.h"

using namespace testing_support;

TEST(MainWindowStartUp, DemonstrationLaunchesOnceAndStops) {
  auto form = CreateMainForm();
  EXPECT_TRUE(form->AutoStarted());
  EXPECT_EQ(form->TickCount(), 1);
  EXPECT_EQ(form->lbA->Caption(), "Osc Z1 320");
  EXPECT_EQ(form->Xl->Caption(), "1");
}
