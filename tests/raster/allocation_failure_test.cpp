// Every place of the raster that asks for memory, each made to fail in turn:
// the picture it works on must keep its size and pixels, whole, and the same
// step must work once memory is there again.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "FailingAllocations.h"
#include "RowNames.h"
#include "raster/Bitmap.h"
#include "raster/OutOfMemory.h"
#include "raster/TileMap.h"

namespace platform {
namespace {

using testing_support::PrintTo;

using testing_support::FailingAllocations;

struct TPictureState {
  int Width;
  int Height;
  std::vector<TPixel> Pixels;
  bool operator==(const TPictureState&) const = default;
};

TPictureState StateOf(const TSurface& surface) {
  const TPixel* pixels = surface.Pixels();
  return {surface.Width(), surface.Height(),
          std::vector<TPixel>(pixels, pixels + std::size_t(surface.Width()) * std::size_t(surface.Height()))};
}

// A 40 x 30 bitmap with something on it, so a lost or shifted picture shows.
void DrawSomething(TBitmap& bitmap) {
  bitmap.SetWidth(40);
  bitmap.SetHeight(30);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Pen.Color = clRed;
  canvas->MoveTo(0, 0);
  canvas->LineTo(39, 29);
  canvas->Brush.Color = clBlue;
  canvas->FillRect(TRect{5, 20, 17, 26});
}

struct TPlace {
  const char* Name;
  // What the step does to `target`; `source` is a second picture it may read.
  std::function<void(TBitmap& target, TBitmap& source)> Step;
  int WidthAfter;
  int HeightAfter;
};

const TPlace kPlaces[] = {
    {"SurfaceReallocate", [](TBitmap& t, TBitmap&) { t.Surface().Reallocate(90, 70, clBlue); }, 90, 70},
    {"SurfaceResize", [](TBitmap& t, TBitmap&) { t.Surface().Resize(90, 70, clBlue); }, 90, 70},
    {"SurfaceShrink", [](TBitmap& t, TBitmap&) { t.Surface().Reallocate(8, 6, clBlue); }, 8, 6},
    {"BitmapWidth", [](TBitmap& t, TBitmap&) { t.SetWidth(90); }, 90, 30},
    {"BitmapHeight", [](TBitmap& t, TBitmap&) { t.SetHeight(70); }, 40, 70},
    {"StretchingCopy",
     [](TBitmap& t, TBitmap& s) { t.Canvas()->CopyRect(TRect{3, 2, 40, 30}, *s.Canvas(), TRect{0, 0, 13, 11}); }, 40,
     30},
    {"CopyWithinOnePicture",
     [](TBitmap& t, TBitmap&) { t.Canvas()->CopyRect(TRect{2, 1, 38, 29}, *t.Canvas(), TRect{0, 0, 30, 20}); }, 40,
     30},
};

class AllocationFailure : public ::testing::TestWithParam<TPlace> {};

TEST_P(AllocationFailure, LeavesThePictureWholeAndTheStepWorksAfterwards) {
  const TPlace& place = GetParam();
  long allocations = 0;
  for (long nth = 1;; ++nth) {
    TBitmap target, source;
    DrawSomething(target);
    DrawSomething(source);
    const TPictureState before = StateOf(target.Surface());
    FailingAllocations failing(nth, 1);
    bool threw = false;
    try {
      place.Step(target, source);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    if (!failing.Failed()) {
      allocations = nth - 1;
      EXPECT_FALSE(threw);
      EXPECT_EQ(target.Width(), place.WidthAfter);
      EXPECT_EQ(target.Height(), place.HeightAfter);
      EXPECT_TRUE(target.Surface().IsConsistent());
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(nth) + " failed");
    EXPECT_TRUE(threw);
    EXPECT_TRUE(target.Surface().IsConsistent());
    EXPECT_TRUE(StateOf(target.Surface()) == before) << "the picture changed although the step failed";
  }
  EXPECT_GE(allocations, 1) << "the step asked for no memory; the row tests nothing";
}

INSTANTIATE_TEST_SUITE_P(EachPlace, AllocationFailure, ::testing::ValuesIn(kPlaces), testing_support::RowName());

TEST(OutOfMemoryReport, SaysWhatCouldNotBeMadeHowLargeAndWhatHappensNow) {
  TBitmap bitmap;
  DrawSomething(bitmap);
  FailingAllocations failing(1, 1);
  try {
    bitmap.Surface().Reallocate(7364, 4244, clBlack);
    FAIL() << "no failure";
  } catch (const EOutOfMemory& error) {
    EXPECT_EQ(error.Width(), 7364);
    EXPECT_EQ(error.Height(), 4244);
    EXPECT_STREQ(error.what(),
                 "There is not enough memory for the off-screen picture at 7364 x 4244 pixels (125.0 MB). "
                 "The off-screen picture keeps its previous size and picture, and the program goes on; "
                 "a smaller window will work.");
  }
}

TEST(OutOfMemoryReport, NamesTheSideKeptWithinTheLimitNotTheOneAskedFor) {
  TSurface surface(10, 10, clBlack);
  surface.SetName("drawing area");
  FailingAllocations failing(1, 1);
  try {
    surface.Resize(TSurface::kMaxSide + 500, -3, clBlack);
    FAIL() << "no failure";
  } catch (const EOutOfMemory& error) {
    EXPECT_EQ(error.Width(), TSurface::kMaxSide);
    EXPECT_EQ(error.Height(), 1);
    EXPECT_NE(std::string(error.what()).find("the drawing area at 16384 x 1 pixels (0.1 MB)"), std::string::npos)
        << error.what();
  }
}

// The drawing loop copies a surface's tile marks every frame. A copy to
// another shape that finds no memory leaves an empty map, which fits no
// surface, so the loop's copy is whole; never a map of one shape with marks
// of another. Of the same shape a copy asks for nothing.
TEST(TileMapCopy, WhereMemoryIsShortItIsEmptyAndOfTheSameShapeItAsksForNone) {
  TTileMap from(70, 50);
  from.Mark(20, 9, 24, 12);
  TTileMap to(10, 10);
  {
    FailingAllocations failing(1, 1);
    EXPECT_FALSE(to.TryCopy(from));
    EXPECT_TRUE(failing.Failed());
  }
  EXPECT_EQ(to.Columns(), 0);
  EXPECT_EQ(to.Rows(), 0);
  EXPECT_FALSE(to.SameShape(from));

  ASSERT_TRUE(to.TryCopy(from));
  EXPECT_TRUE(to.SameShape(from));
  EXPECT_TRUE(to.Marked(1, 1));
  EXPECT_FALSE(to.Marked(0, 0));
  from.Mark(0, 0, 1, 1);
  {
    FailingAllocations failing(1, 1);
    EXPECT_TRUE(to.TryCopy(from));
    EXPECT_FALSE(failing.Failed()) << "a copy of the same shape asked for memory";
  }
  EXPECT_TRUE(to.Marked(0, 0));
}

}  // namespace
}  // namespace platform
