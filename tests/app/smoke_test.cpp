#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

#include "MainFormFixture.h"

using namespace platform;
using namespace testing_support;

TEST(MainWindowStartUp, DemonstrationLaunchesOnceAndStops) {
  auto form = CreateMainForm();
  EXPECT_TRUE(form->AutoStarted());
  EXPECT_EQ(form->TickCount(), 1);
  EXPECT_EQ(form->lbA->Caption(), "Osc Z1 320");
  EXPECT_EQ(form->Xl->Caption(), "1");
}

// The window's stored faces are drawn with the metric-compatible fonts of a
// Debian desktop, as the program's start-up hands them to the platform.
TEST(MainWindowStartUp, StoredFacesDrawWithTheDesktopsFonts) {
  auto form = CreateMainForm();
  struct Case {
    const char* Name;
    TControl* Control;
    const char* Family;
  };
  const Case cases[] = {
      {"Label3, Times New Roman", form->Label3, "Liberation Serif"},
      {"SpeedButton24, Arial", form->SpeedButton24, "Liberation Sans"},
      {"the form, Default", form.get(), "Liberation Sans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(QFontInfo(c.Control->Widget()->font()).family().toStdString(), c.Family);
  }
}
