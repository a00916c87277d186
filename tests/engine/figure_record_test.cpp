// The points the loop keeps of a picture that gathers more than a frame: the
// buffer, when frames end in direct mode between the lines drawn into it.
// They are all kept, up to sixteen frames' worth; beyond, the first ones.

#include "engine/FigureRecord.h"

#include <gtest/gtest.h>

namespace {

using engine::TExactOffset;
using engine::TFigureRecord;
using engine::TFigureTarget;

// `count` lines into the buffer, the n-th to (n, -n), the first after a move.
void DrawIntoTheBuffer(TFigureRecord& record, int first, int count) {
  for (int n = first; n < first + count; ++n)
    record.Line(TFigureTarget::Buffer, platform::clLime, 100, 100, n == 0, platform::TPoint{100, 100},
                TExactOffset{double(n), double(-n)});
}

TEST(FigureRecord, KeepsEveryPointOfABufferThatGathersSeveralFrames) {
  struct TRow {
    const char* Name;
    int Points;
    int Kept;
    bool Complete;
  };
  constexpr int kMost = TFigureRecord::kCapacity * 16;
  const TRow rows[] = {
      {"a frame", TFigureRecord::kCapacity, TFigureRecord::kCapacity, true},
      {"one more", TFigureRecord::kCapacity + 1, TFigureRecord::kCapacity + 1, true},
      {"two and a half frames", 50000, 50000, true},
      {"sixteen frames", kMost, kMost, true},
      {"beyond", kMost + 10, kMost, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TFigureRecord record;
    // Drawn across a frame end in direct mode, which leaves the buffer as it is.
    DrawIntoTheBuffer(record, 0, row.Points / 2);
    record.DrawingAreaWiped();
    DrawIntoTheBuffer(record, row.Points / 2, row.Points - row.Points / 2);
    record.BufferShown(400, 300, 381, 281);
    const engine::TFigurePicture& shown = record.ShownFrame();
    ASSERT_EQ(shown.PointCount(), row.Kept);
    EXPECT_EQ(shown.Complete(), row.Complete);
    ASSERT_EQ(shown.Stretches().size(), 1u) << "one stretch: the lines follow each other";
    EXPECT_EQ(shown.Stretches()[0].Count, row.Kept);
    for (int n = 0; n < row.Kept; n += 997) EXPECT_EQ(shown.Points()[std::size_t(n)], (TExactOffset{double(n), double(-n)}));
    EXPECT_EQ(shown.Points()[std::size_t(row.Kept - 1)], (TExactOffset{double(row.Kept - 1), double(1 - row.Kept)}));
    // Once shown, the buffer starts afresh and is complete again.
    EXPECT_TRUE(record.InBuffer().Empty());
    EXPECT_TRUE(record.InBuffer().Complete());
  }
}

}  // namespace
