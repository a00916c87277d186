// A real shortage of memory: the test process lowers its own address-space
// limit and then asks the main window for a drawing area that cannot fit. The
// window must say so in plain words, keep its pictures whole and consistent,
// paint and refresh frames within the memory it owns, and lay out normally at
// a size that fits, under the same limit.
//
// Built in the normal build only: the sanitizers' allocator ends the process
// on a failed allocation instead of throwing.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "MainFormFixture.h"
#include "PictureChecks.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "driver/MainWindow.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// The address space in use now, from the kernel's own count.
long AddressSpaceInUse() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * sysconf(_SC_PAGESIZE);
}

// While alive, the process may map only `headroom` bytes beyond what it uses
// now; the soft limit goes back afterwards.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(long headroom) {
    getrlimit(RLIMIT_AS, &FPrevious);
    rlimit lowered = FPrevious;
    lowered.rlim_cur = rlim_t(AddressSpaceInUse() + headroom);
    FApplied = setrlimit(RLIMIT_AS, &lowered) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &FPrevious); }
  bool Applied() const { return FApplied; }

 private:
  rlimit FPrevious{};
  bool FApplied = false;
};

constexpr long kHeadroom = 120L * 1000 * 1000;

TEST(AddressSpaceLimit, ADrawingAreaThatCannotFitIsReportedAndTheWindowGoesOn) {
  auto form = CreateMainForm();
  ExpectLaysOutAt(*form, 1000, 700);
  const int width = form->pb->Width();
  const int height = form->pb->Height();
  const int bufferWidth = form->Buffer()->Width();
  const int bufferHeight = form->Buffer()->Height();
  driver::ErrorReports reports;
  AddressSpaceLimit limit(kHeadroom);
  ASSERT_TRUE(limit.Applied());

  // 8684 x 6924 pixels: 240 MB for the drawing area alone.
  driver::ResizeClient(form.get(), 9000, 7000);
  ASSERT_TRUE(driver::PumpUntil([&] { return !reports.Messages().empty(); }));
  driver::PumpFor(200ms);
  ASSERT_EQ(reports.Messages().size(), 1u) << reports.Messages().back();
  EXPECT_EQ(reports.Messages()[0],
            "There is not enough memory for the drawing area at 8684 x 6924 pixels (240.5 MB). "
            "The drawing area keeps its previous size and picture, and the program goes on; "
            "a smaller window will work.");
  EXPECT_EQ(form->pb->Width(), width);
  EXPECT_EQ(form->pb->Height(), height);
  EXPECT_EQ(form->Buffer()->Width(), bufferWidth);
  EXPECT_EQ(form->Buffer()->Height(), bufferHeight);
  ExpectPicturesConsistent(*form);

  PaintAndRefreshTheFrame(*form, false);
  PaintAndRefreshTheFrame(*form, true);
  ExpectPicturesConsistent(*form);
  EXPECT_EQ(reports.Messages().size(), 1u);

  ExpectLaysOutAt(*form, 1100, 750);
  EXPECT_EQ(reports.Messages().size(), 1u);
}

// A copy of the drawing area for the clipboard, 73.5 MB, with only 20 MB to
// spare (and more than the C library's 64 MB per-thread heaps hold, which
// need no new address space): the report says what could not be copied, the
// clipboard keeps what it had, and a copy goes through once the memory is
// there again.
TEST(AddressSpaceLimit, ACopyForTheClipboardThatCannotBeMadeIsReportedAndTheClipboardKeepsWhatItHad) {
  auto form = CreateMainForm();
  ExpectLaysOutAt(*form, 5000, 4000);
  QGuiApplication::clipboard()->setText("kept");
  driver::ErrorReports reports;
  {
    AddressSpaceLimit limit(20L * 1000 * 1000);
    ASSERT_TRUE(limit.Applied());
    driver::PostKey(form->Widget(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(driver::PumpUntil([&] { return !reports.Messages().empty(); }));
  }
  ASSERT_EQ(reports.Messages().size(), 1u) << reports.Messages().back();
  EXPECT_EQ(reports.Messages()[0],
            "There is not enough memory for a copy of the drawing area at 4684 x 3924 pixels (73.5 MB) "
            "to put on the clipboard. Nothing was copied, and the program goes on; a smaller window will work.");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "kept");
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
  ExpectPicturesConsistent(*form);

  driver::PostKey(form->Widget(), Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(driver::PumpUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4684, 3924));
  EXPECT_EQ(reports.Messages().size(), 1u);
}

}  // namespace
