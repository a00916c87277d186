#pragma once
// Checks shared by the tests that make the main window's pictures fail: every
// picture's sizes agree with its pixels, and the window goes on drawing.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "MainFormFixture.h"
#include "driver/Events.h"
#include "driver/MainWindow.h"

namespace testing_support {

// The drawing area's surface is the size of the paint box, and both
// pictures' sizes agree with the pixel blocks they own.
inline void ExpectPicturesConsistent(TMainForm& form) {
  EXPECT_TRUE(form.pb->Surface().IsConsistent());
  EXPECT_EQ(form.pb->Surface().Width(), std::max(1, form.pb->Width()));
  EXPECT_EQ(form.pb->Surface().Height(), std::max(1, form.pb->Height()));
  EXPECT_EQ(form.pb->Widget()->width(), form.pb->Width());
  ASSERT_NE(form.Buffer(), nullptr);
  EXPECT_TRUE(form.Buffer()->Surface().IsConsistent());
}

// A paint of the whole window, and a short run with its frame refresh (the
// first pass of a run refreshes the frame), in buffered mode unless `direct`.
inline void PaintAndRefreshTheFrame(TMainForm& form, bool direct) {
  using namespace std::chrono_literals;
  form.Widget()->grab();
  if (form.ff->Down() != direct) form.ff->Click();
  // The run pumps inside the click, so the stop comes from the queue.
  bool stopped = false;
  int depthAtStop = 0;
  driver::QueueAfter(30ms, [&] {
    depthAtStop = form.RunDepth();
    form.SpeedButton50Click(nullptr);
    stopped = true;
  });
  driver::PostClick(form.play);
  EXPECT_TRUE(driver::PumpUntil([&] { return stopped && form.RunDepth() == 0; }));
  EXPECT_EQ(depthAtStop, 1) << "the run did not start";
  form.Widget()->grab();
  if (form.ff->Down()) form.ff->Click();
}

// A layout at a size that fits, after the settle period: the drawing area,
// the buffer and the border as every layout leaves them.
inline void ExpectLaysOutAt(TMainForm& form, int clientWidth, int clientHeight) {
  using namespace std::chrono_literals;
  driver::ResizeClient(&form, clientWidth, clientHeight);
  ASSERT_TRUE(driver::PumpUntil([&] { return form.tmr->Enabled(); }));
  ASSERT_TRUE(driver::PumpUntil([&] { return !form.tmr->Enabled() && form.RunDepth() == 0; }, 15s));
  const int width = form.ClientWidth() - 316;
  const int height = form.ClientHeight() - 76;
  EXPECT_EQ(form.pb->Width(), width);
  EXPECT_EQ(form.pb->Height(), height);
  EXPECT_EQ(form.Buffer()->Width(), width - 19);
  EXPECT_EQ(form.Buffer()->Height(), height - 19);
  EXPECT_EQ(form.pb->Canvas()->Pixel(width - 1, height - 1), platform::RGB(80, 0, 0));
  EXPECT_EQ(form.pb->Canvas()->Pixel(14, 14), platform::RGB(192, 0, 0));
  ExpectPicturesConsistent(form);
}

}  // namespace testing_support
