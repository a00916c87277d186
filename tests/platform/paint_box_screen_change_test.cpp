// A window with a drawing area moved between two screens of different
// scales (the offscreen platform's screens of two_screens.json: one screen
// pixel per unit on the left, two on the right). The drawing area takes the
// new screen's pixels, and the form lays out again at its unchanged size.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <vector>

#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/PaintBox.h"
#include "platform/Panel.h"

using namespace platform;

namespace {

struct TLayout {
  int Width, Height;            // the drawing area, in units
  int PixelWidth, PixelHeight;  // its surface
};

class PaintBoxScreenChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json";
    for (QScreen* screen : screens) (screen->devicePixelRatio() == 1.0 ? single : twice) = screen->geometry().x();
    ASSERT_TRUE(single >= 0 && twice >= 0) << "the screens' scales are not 1 and 2";
    form = new TForm(Application);
    form->SetClientSize(300, 200);
    auto* panel = new TPanel(form, form);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(clTeal);
    panel->SetAlign(TAlign::alClient);
    paintBox = new TPaintBox(form, panel);
    paintBox->SetAlign(TAlign::alClient);
    form->OnResize = [this](TObject*) {
      layouts.push_back(
          TLayout{paintBox->Width(), paintBox->Height(), paintBox->PixelWidth(), paintBox->PixelHeight()});
    };
    form->Widget()->move(single + 20, 20);
    form->Show();
    ASSERT_TRUE(driver::PumpUntil([&] { return form->Active() && paintBox->PresentCount() > 0; }));
  }
  void TearDown() override { delete form; }

  // Moves the window onto the screen at `left` and waits for its drawing
  // area to take `ratio`.
  ::testing::AssertionResult MoveTo(int left, double ratio) {
    layouts.clear();
    form->Widget()->move(left, 20);
    if (!driver::PumpUntil([&] { return paintBox->PixelRatio() == ratio && !layouts.empty(); }))
      return ::testing::AssertionFailure()
             << "the drawing area kept " << paintBox->PixelRatio() << " with " << layouts.size() << " layouts";
    return ::testing::AssertionSuccess();
  }

  int single = -1;  // the left edges of the screens at 1 and at 2
  int twice = -1;
  TForm* form = nullptr;
  TPaintBox* paintBox = nullptr;
  std::vector<TLayout> layouts;
};

}  // namespace

TEST_F(PaintBoxScreenChangeTest, TheDrawingAreaFollowsTheScreensScale) {
  ASSERT_EQ(paintBox->PixelRatio(), 1.0);
  const int width = paintBox->Width();
  const int height = paintBox->Height();
  ASSERT_EQ(paintBox->PixelWidth(), width);

  ASSERT_TRUE(MoveTo(twice + 100, 2.0));
  EXPECT_EQ(paintBox->PixelWidth(), 2 * width);
  EXPECT_EQ(paintBox->PixelHeight(), 2 * height);
  // The layout ran once the surface had its new size, the size in units kept.
  ASSERT_FALSE(layouts.empty());
  EXPECT_EQ(layouts.back().Width, width);
  EXPECT_EQ(layouts.back().Height, height);
  EXPECT_EQ(layouts.back().PixelWidth, 2 * width);
  EXPECT_EQ(layouts.back().PixelHeight, 2 * height);
  // The new surface starts from the parent's colour, like a resized one.
  EXPECT_EQ(paintBox->Canvas()->Pixel(2 * width - 1, 2 * height - 1), clTeal);

  ASSERT_TRUE(MoveTo(single + 20, 1.0));
  EXPECT_EQ(paintBox->PixelWidth(), width);
  EXPECT_EQ(layouts.back().PixelWidth, width);
}

// Moving within a screen changes nothing: no new surface, no layout.
TEST_F(PaintBoxScreenChangeTest, AMoveOnTheSameScreenKeepsTheDrawingArea) {
  paintBox->Canvas()->Pen.Color = clYellow;
  paintBox->Canvas()->MoveTo(5, 5);
  paintBox->Canvas()->LineTo(50, 5);
  layouts.clear();
  form->Widget()->move(single + 60, 40);
  driver::PumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(layouts.empty());
  EXPECT_EQ(paintBox->Canvas()->Pixel(20, 5), clYellow);
}
