// A main form closed inside its first activation: the program is ending, so
// the size it was shown at, which waits for the end of the activation, is
// not laid out any more (a layout builds pictures the size of the window,
// for a window that is gone). A program of its own: the close is for good.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <string>
#include <vector>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"

using namespace platform;

TEST(MainFormClosedAtStart, IsNotLaidOutAtItsShownSizeOnceClosed) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  std::vector<std::string> trace;
  TForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  form->SetClientSize(300, 200);
  form->SetWindowState(TWindowState::wsMaximized);
  form->OnActivate = [&](TObject*) {
    trace.push_back("activate");
    form->Close();
  };
  form->OnResize = [&](TObject*) {
    trace.push_back("resize " + std::to_string(form->ClientWidth()) + "x" + std::to_string(form->ClientHeight()));
  };
  form->Show();
  ASSERT_TRUE(driver::PumpUntil([&] { return !trace.empty(); }));
  driver::Pump(5);
  // The maximised size came, and the form knows it, but did not lay it out.
  EXPECT_GT(form->ClientWidth(), 300) << "the screen is " << screen.width() << "x" << screen.height();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(form->Widget()->isVisible());
  const std::vector<std::string> expected = {"activate"};
  EXPECT_EQ(trace, expected);
}
