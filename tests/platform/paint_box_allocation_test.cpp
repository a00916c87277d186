// A paint box whose new size cannot get its pixels keeps its previous size and
// picture together, paints from them, and takes a size again once memory is
// there: each allocation of the size change made to fail in turn.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "FailingAllocations.h"
#include "RowNames.h"
#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/PaintBox.h"
#include "platform/Panel.h"

using namespace platform;
using namespace testing_support;

namespace {

using testing_support::PrintTo;

// Allocations this large are pictures; Qt's own bookkeeping stays below.
constexpr std::size_t kPictureBytes = 64 * 1024;

struct TSizeChange {
  const char* Name;
  bool Docked;
  std::function<void(TPanel* panel, TPaintBox* paintBox)> Step;
  int WidthAfter;
  int HeightAfter;
};

const TSizeChange kChanges[] = {
    {"OwnBounds", false, [](TPanel*, TPaintBox* box) { box->SetBounds(10, 10, 400, 300); }, 400, 300},
    {"DockedInAGrowingPanel", true, [](TPanel* panel, TPaintBox*) { panel->SetBounds(0, 0, 420, 330); }, 420, 330},
};

class PaintBoxAllocation : public ::testing::TestWithParam<TSizeChange> {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(Application);
    form->SetClientSize(500, 400);
    panel = new TPanel(form.get(), form.get());
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(clTeal);
    // A free paint box has room to grow inside its panel; a docked one grows with it.
    panel->SetBounds(0, 0, GetParam().Docked ? 170 : 480, GetParam().Docked ? 130 : 380);
    paintBox = new TPaintBox(form.get(), panel);
    if (GetParam().Docked)
      paintBox->SetAlign(TAlign::alClient);
    else
      paintBox->SetBounds(10, 10, 160, 120);
    form->Show();
    ASSERT_TRUE(driver::PumpUntil([&] { return paintBox->PresentCount() > 0; }));
    paintBox->Canvas()->Pen.Color = clYellow;
    paintBox->Canvas()->MoveTo(0, 5);
    paintBox->Canvas()->LineTo(100, 5);
  }

  // What a paint of the whole window shows at a point of the paint box.
  TColor Painted(int x, int y) const {
    const QImage image = form->Widget()->grab().toImage();
    const QPoint at = paintBox->Widget()->mapTo(form->Widget(), QPoint(x, y));
    const QColor color = image.pixelColor(at);
    return RGB(color.red(), color.green(), color.blue());
  }

  std::unique_ptr<TForm> form;
  TPanel* panel = nullptr;
  TPaintBox* paintBox = nullptr;
};

TEST_P(PaintBoxAllocation, KeepsSizeAndPictureTogetherAndLaterTakesTheSize) {
  const TSizeChange& change = GetParam();
  const TRect boundsBefore = paintBox->BoundsRect();
  const int width = paintBox->Width();
  const int height = paintBox->Height();
  long failures = 0;
  for (long nth = 1;; ++nth) {
    bool threw = false;
    bool failed = false;
    {
      FailingAllocations failing(nth, kPictureBytes);
      try {
        change.Step(panel, paintBox);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      failed = failing.Failed();
    }
    if (!failed) break;
    ++failures;
    SCOPED_TRACE("picture allocation " + std::to_string(nth) + " failed");
    EXPECT_TRUE(threw);
    EXPECT_EQ(paintBox->BoundsRect(), boundsBefore);
    EXPECT_EQ(paintBox->Surface().Width(), width);
    EXPECT_EQ(paintBox->Surface().Height(), height);
    EXPECT_TRUE(paintBox->Surface().IsConsistent());
    EXPECT_EQ(paintBox->Widget()->width(), width);
    EXPECT_EQ(paintBox->Canvas()->Pixel(50, 5), clYellow) << "the picture was lost";
    // A paint afterwards reads only the pixels the surface owns.
    EXPECT_EQ(Painted(50, 5), clYellow);
    EXPECT_EQ(Painted(width - 1, height - 1), clTeal);
  }
  EXPECT_GE(failures, 1) << "the size change asked for no picture; the row tests nothing";
  // With memory there again the same step works. A panel whose child could
  // not follow has its new size already, so its next realign places the child.
  change.Step(panel, paintBox);
  panel->Realign();
  EXPECT_EQ(paintBox->Width(), change.WidthAfter);
  EXPECT_EQ(paintBox->Height(), change.HeightAfter);
  EXPECT_EQ(paintBox->Surface().Width(), change.WidthAfter);
  EXPECT_EQ(paintBox->Surface().Height(), change.HeightAfter);
  EXPECT_TRUE(paintBox->Surface().IsConsistent());
  EXPECT_EQ(Painted(change.WidthAfter - 1, change.HeightAfter - 1), clTeal);
}

INSTANTIATE_TEST_SUITE_P(EachSizeChange, PaintBoxAllocation, ::testing::ValuesIn(kChanges), testing_support::RowName());

}  // namespace
