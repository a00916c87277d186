// Each picture the main window allocates during a layout and its settle
// period, made to fail in turn: the window reports it in plain words, keeps
// every picture whole and consistent, goes on painting and drawing, and lays
// out normally at the next size that fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "FailingAllocations.h"
#include "MainFormFixture.h"
#include "PictureChecks.h"
#include "RowNames.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "driver/MainWindow.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

// Allocations this large are pictures; everything else the window makes is smaller.
constexpr std::size_t kPictureBytes = 1024 * 1024;
constexpr int kFromWidth = 1000, kFromHeight = 700;
constexpr int kToWidth = 1300, kToHeight = 900;
constexpr int kToAreaWidth = kToWidth - 316, kToAreaHeight = kToHeight - 76;

struct TPicturePlace {
  const char* Name;
  // The report names the picture and the size it could not take.
  const char* Picture;
  int ReportedWidth;
  int ReportedHeight;
  // The buffer the window keeps: the one it had when the allocation failed.
  int BufferWidth;
  int BufferHeight;
};

// In the order a layout from kFrom to kTo allocates them. The rebuilds' first
// step (a new bitmap one row high) is below the picture size.
// The buffers' sizes before the layout, after the layout's and after the
// rebuild's.
constexpr int kFromBufferWidth = kFromWidth - 316 - 19, kFromBufferHeight = kFromHeight - 76 - 19;
const TPicturePlace kPlaces[] = {
    {"DrawingArea",          "drawing area",       kToAreaWidth,      kToAreaHeight,
                             kFromBufferWidth,     kFromBufferHeight},
    {"LayoutBufferWidth",    "off-screen picture", kToAreaWidth - 20, kFromBufferHeight,
                             kFromBufferWidth,     kFromBufferHeight},
    {"LayoutBufferHeight",   "off-screen picture", kToAreaWidth - 20, kToAreaHeight - 20,
                             kToAreaWidth - 20,    kFromBufferHeight},
    {"RebuildBuffer",        "off-screen picture", kToAreaWidth - 19, kToAreaHeight - 19,
                             kToAreaWidth - 20,    kToAreaHeight - 20},
    {"SettledRebuildBuffer", "off-screen picture", kToAreaWidth - 19, kToAreaHeight - 19,
                             kToAreaWidth - 19,    kToAreaHeight - 19},
};

std::unique_ptr<TMainForm> FormAt(int width, int height) {
  auto form = CreateMainForm();
  ExpectLaysOutAt(*form, width, height);
  return form;
}

// A layout to the larger size with its whole settle period.
void GrowAndSettle(TMainForm& form) {
  driver::ResizeClient(&form, kToWidth, kToHeight);
  driver::PumpUntil([&] { return form.tmr->Enabled(); }, 1s);
  EXPECT_TRUE(driver::PumpUntil([&] { return !form.tmr->Enabled() && form.RunDepth() == 0; }, 15s));
}

TEST(PictureAllocations, TheTableNamesEveryPictureALayoutMakes) {
  auto form = FormAt(kFromWidth, kFromHeight);
  FailingAllocations counting(0, kPictureBytes);
  GrowAndSettle(*form);
  EXPECT_EQ(counting.Counted(), long(std::size(kPlaces)));
}

class PictureAllocation : public ::testing::TestWithParam<TPicturePlace> {};

TEST_P(PictureAllocation, FailsOnceWithAPlainReportAndTheWindowGoesOn) {
  const TPicturePlace& place = GetParam();
  const long nth = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                [&](const TPicturePlace& row) { return row.Name == place.Name; }) -
                   std::begin(kPlaces) + 1;
  auto form = FormAt(kFromWidth, kFromHeight);
  driver::ErrorReports reports;
  {
    FailingAllocations failing(nth, kPictureBytes);
    GrowAndSettle(*form);
    ASSERT_TRUE(failing.Failed());
  }
  ASSERT_EQ(reports.Messages().size(), 1u);
  const std::string expected = "There is not enough memory for the " + std::string(place.Picture) + " at " +
                               std::to_string(place.ReportedWidth) + " x " + std::to_string(place.ReportedHeight) +
                               " pixels (";
  EXPECT_EQ(reports.Messages()[0].rfind(expected, 0), 0u) << reports.Messages()[0];
  EXPECT_NE(reports.Messages()[0].find("a smaller window will work."), std::string::npos);
  ExpectPicturesConsistent(*form);
  if (nth == 1) {
    EXPECT_EQ(form->pb->Width(), kFromWidth - 316) << "the drawing area took a size it has no pixels for";
  }
  EXPECT_EQ(form->Buffer()->Width(), place.BufferWidth) << "the buffer the window had was not kept whole";
  EXPECT_EQ(form->Buffer()->Height(), place.BufferHeight) << "the buffer the window had was not kept whole";

  PaintAndRefreshTheFrame(*form, false);
  PaintAndRefreshTheFrame(*form, true);
  ExpectPicturesConsistent(*form);
  EXPECT_EQ(reports.Messages().size(), 1u);
  ExpectLaysOutAt(*form, 900, 650);
  EXPECT_EQ(reports.Messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachPicture, PictureAllocation, ::testing::ValuesIn(kPlaces), testing_support::RowName());

// A shortage that lasts: from one picture of a layout on, every picture
// fails. The program asks for its pictures again at the same size by itself
// (the demonstration's fresh drawing area after start-up, the rebuild at the
// end of a settle period that was running), and they fail again: the user is
// told once.
enum class TWhen { AtStartUp, InASettlePeriod };

struct TLastingShortage {
  const char* Name;
  TWhen When;
  long FirstFailing;  // counted as in kPlaces: 1 the drawing area, 2 on the buffers
  const char* Picture;
};

const TLastingShortage kShortages[] = {
    {"DrawingAreaAtStartUp",              TWhen::AtStartUp,       1, "drawing area"},
    {"OffScreenPictureAtStartUp",         TWhen::AtStartUp,       2, "off-screen picture"},
    {"DrawingAreaInASettlePeriod",        TWhen::InASettlePeriod, 1, "drawing area"},
    {"OffScreenPictureInASettlePeriod",   TWhen::InASettlePeriod, 2, "off-screen picture"},
};

class LastingShortage : public ::testing::TestWithParam<TLastingShortage> {};

TEST_P(LastingShortage, IsReportedOnceThoughThePictureIsAskedForAgain) {
  const TLastingShortage& row = GetParam();
  std::unique_ptr<TMainForm> form;
  if (row.When == TWhen::AtStartUp) {
    // Shown and laid out; the demonstration comes with the settle timer's
    // first tick, a second later.
    form = CreateMainForm(false);
    driver::PumpFor(100ms);
    ASSERT_FALSE(form->AutoStarted());
  } else {
    form = FormAt(kFromWidth, kFromHeight);
    // A layout at a size that fits starts a settle period.
    driver::ResizeClient(form.get(), (kFromWidth + kToWidth) / 2, (kFromHeight + kToHeight) / 2);
    ASSERT_TRUE(driver::PumpUntil([&] { return form->tmr->Enabled(); }, 1s));
  }
  driver::ErrorReports reports;
  {
    FailingAllocations failing(row.FirstFailing, kPictureBytes, FailingAllocations::TFailing::FromThenOn);
    driver::ResizeClient(form.get(), kToWidth, kToHeight);
    ASSERT_TRUE(driver::PumpUntil([&] { return !reports.Messages().empty(); }, 5s));
    EXPECT_TRUE(
        driver::PumpUntil([&] { return form->AutoStarted() && !form->tmr->Enabled() && form->RunDepth() == 0; }, 15s));
    ASSERT_GT(failing.Counted(), row.FirstFailing) << "the picture was not asked for again; the row tests nothing";
  }
  ASSERT_EQ(reports.Messages().size(), 1u) << reports.Messages().back();
  const std::string expected = "There is not enough memory for the " + std::string(row.Picture) + " at ";
  EXPECT_EQ(reports.Messages()[0].rfind(expected, 0), 0u) << reports.Messages()[0];
  ExpectPicturesConsistent(*form);

  // With the memory there again the window lays out, and a shortage at a new
  // size would be news.
  ExpectLaysOutAt(*form, 900, 650);
  EXPECT_EQ(reports.Messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachPicture, LastingShortage, ::testing::ValuesIn(kShortages), testing_support::RowName());

}  // namespace
