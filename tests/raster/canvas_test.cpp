// Pixel-exact checks of the canvas, surface, bitmap and colour rules, on
// surfaces small enough that every expected picture is written out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "raster/Bitmap.h"
#include "raster/Canvas.h"
#include "raster/Color.h"
#include "raster/Surface.h"

namespace platform {

// TCanvas names this as a friend: the tests draw a line through any one of
// the canvas's paths, so that every path can be held to the same pixels.
struct TCanvasLinePaths {
  static constexpr int kShortReach = TCanvas::kShortReach;
  // Both ends must lie on the surface; for the short path the longer delta
  // must also be 1 to kShortReach.
  static void Short(TCanvas& canvas, TPoint from, TPoint to) {
    canvas.ShortLine(from.X, from.Y, to.X, to.Y, ColorToPixel(canvas.Pen.Color));
  }
  static void Inside(TCanvas& canvas, TPoint from, TPoint to) {
    canvas.InsideLine(from.X, from.Y, to.X, to.Y, ColorToPixel(canvas.Pen.Color));
  }
  static void Clipped(TCanvas& canvas, TPoint from, TPoint to) {
    canvas.SlowLine(from.X, from.Y, to.X, to.Y, ColorToPixel(canvas.Pen.Color));
  }
};

namespace {

// One character per pixel, rows joined by newlines, so a failure shows the picture.
std::string Picture(const TSurface& surface) {
  std::string out;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      switch (surface.PixelColor(x, y)) {
        case clWhite: out += '.'; break;
        case clBlack: out += '#'; break;
        case clRed: out += 'r'; break;
        case clBlue: out += 'b'; break;
        default: out += '?'; break;
      }
    }
    out += '\n';
  }
  return out;
}

std::string Join(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) out += row + '\n';
  return out;
}

// The box around every non-background pixel of a picture: the dirty rectangle
// an operation that painted exactly that picture on a blank surface must report.
TRect BoxOf(const std::vector<std::string>& rows) {
  TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < int(rows.size()); ++y) {
    for (int x = 0; x < int(rows[std::size_t(y)].size()); ++x) {
      if (rows[std::size_t(y)][std::size_t(x)] == '.') continue;
      box.Left = std::min(box.Left, x);
      box.Top = std::min(box.Top, y);
      box.Right = std::max(box.Right, x + 1);
      box.Bottom = std::max(box.Bottom, y + 1);
    }
  }
  return box.Left == INT_MAX ? TRect{} : box;
}

std::vector<std::string> Rows(const TSurface& surface) {
  std::vector<std::string> rows;
  const std::string all = Picture(surface);
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(all.substr(start, end - start));
  }
  return rows;
}

// ---------------------------------------------------------------- colours

TEST(Color, PlainColoursResolveToThemselves) {
  for (TColor c : {clBlack, clRed, clLime, clBlue, clWhite, clTeal, RGB(1, 2, 3), TColor(0x00ABCDEF)}) {
    EXPECT_EQ(ColorToRGB(c), c);
  }
}

TEST(Color, SystemColourDefaults) {
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clBtnShadow), RGB(160, 160, 160));
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
  // Every table entry resolves to a plain colour.
  for (TColor index = 0; index <= 30; ++index) {
    EXPECT_EQ(ColorToRGB(kSystemColorFlag | index) & kSystemColorFlag, 0u) << index;
  }
}

TEST(Color, PixelLayoutAndRoundTrip) {
  EXPECT_EQ(ColorToPixel(RGB(0x12, 0x34, 0x56)), 0xFF123456u);
  EXPECT_EQ(ColorToPixel(clRed), 0xFFFF0000u);
  EXPECT_EQ(ColorToPixel(clBlue), 0xFF0000FFu);
  EXPECT_EQ(ColorToPixel(clBtnShadow), 0xFFA0A0A0u);
  EXPECT_EQ(PixelToColor(0xFF123456u), RGB(0x12, 0x34, 0x56));
  for (TColor c : {clBlack, clMaroon, clNavy, clOlive, clFuchsia, RGB(7, 200, 99)}) {
    EXPECT_EQ(PixelToColor(ColorToPixel(c)), c);
  }
}

TEST(Color, SetSystemColorOverridesAndIgnoresBadIndices) {
  const TColor face = ColorToRGB(clBtnFace);
  const TColor first = ColorToRGB(kSystemColorFlag | 0);
  const TColor last = ColorToRGB(kSystemColorFlag | 30);

  SetSystemColor(15, RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  EXPECT_EQ(ColorToPixel(clBtnFace), 0xFF010203u);

  for (int bad : {-1, 31, 255, 1000, INT_MIN}) SetSystemColor(bad, RGB(9, 9, 9));
  EXPECT_EQ(ColorToRGB(kSystemColorFlag | 0), first);
  EXPECT_EQ(ColorToRGB(kSystemColorFlag | 30), last);

  SetSystemColor(15, face);
  EXPECT_EQ(ColorToRGB(clBtnFace), face);
}

TEST(Color, CanvasResolvesSystemColours) {
  TSurface surface(3, 1, clWhite);
  TCanvas canvas(&surface);
  canvas.Pen.Color = clBtnShadow;
  canvas.MoveTo(0, 0);
  canvas.LineTo(2, 0);
  EXPECT_EQ(surface.PixelColor(0, 0), RGB(160, 160, 160));
  EXPECT_EQ(surface.PixelColor(1, 0), RGB(160, 160, 160));
  EXPECT_EQ(surface.PixelColor(2, 0), clWhite);
}

// ---------------------------------------------------------------- surface

TEST(Surface, ClampSide) {
  const struct { int in, out; } cases[] = {
      {INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {37, 37},
      {TSurface::kMaxSide, TSurface::kMaxSide}, {TSurface::kMaxSide + 1, TSurface::kMaxSide}, {INT_MAX, TSurface::kMaxSide},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampSide(c.in), c.out) << c.in;
}

TEST(Surface, ConstructionClampsAndFills) {
  TSurface tiny(0, -3, clRed);
  EXPECT_EQ(tiny.Width(), 1);
  EXPECT_EQ(tiny.Height(), 1);
  EXPECT_EQ(tiny.PixelColor(0, 0), clRed);

  TSurface surface(4, 3, clBlue);
  EXPECT_EQ(Picture(surface), Join({"bbbb", "bbbb", "bbbb"}));
  EXPECT_EQ(surface.Pixels()[0], 0xFF0000FFu);
  EXPECT_FALSE(surface.HasDirty());
  EXPECT_EQ(surface.TakeDirty(), TRect{});
}

TEST(Surface, PixelColorOutsideIsBlack) {
  TSurface surface(4, 3, clWhite);
  const struct { int x, y; } outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MAX}, {INT_MAX, 1}};
  for (const auto& p : outside) EXPECT_EQ(surface.PixelColor(p.x, p.y), clBlack) << p.x << "," << p.y;
  EXPECT_EQ(surface.PixelColor(3, 2), clWhite);
}

TEST(Surface, FillMarksEverything) {
  TSurface surface(5, 4, clWhite);
  surface.Fill(clRed);
  EXPECT_EQ(Picture(surface), Join({"rrrrr", "rrrrr", "rrrrr", "rrrrr"}));
  EXPECT_EQ(surface.TakeDirty(), Rect(0, 0, 5, 4));
  EXPECT_EQ(surface.TakeDirty(), TRect{});
}

TEST(Surface, ResizeKeepsTopLeftAndFillsNewArea) {
  TSurface surface(3, 2, clRed);
  surface.TakeDirty();
  surface.Resize(5, 3, clBlue);
  EXPECT_EQ(Picture(surface), Join({"rrrbb", "rrrbb", "bbbbb"}));
  EXPECT_EQ(surface.TakeDirty(), Rect(0, 0, 5, 3));

  surface.Resize(2, 4, clWhite);
  EXPECT_EQ(Picture(surface), Join({"rr", "rr", "bb", ".."}));
  EXPECT_EQ(surface.TakeDirty(), Rect(0, 0, 2, 4));

  surface.Resize(0, -1, clWhite);
  EXPECT_EQ(surface.Width(), 1);
  EXPECT_EQ(surface.Height(), 1);
  EXPECT_EQ(surface.PixelColor(0, 0), clRed);
}

TEST(Surface, DirtyIsClippedAfterShrink) {
  TSurface surface(10, 10, clWhite);
  TCanvas canvas(&surface);
  canvas.MoveTo(9, 9);
  canvas.LineTo(9, 7);
  surface.Resize(4, 4, clWhite);
  EXPECT_EQ(surface.TakeDirty(), Rect(0, 0, 4, 4));
}

class CountingObserver : public TSurfaceObserver {
 public:
  void SurfaceChanged() override { ++Calls; }
  int Calls = 0;
};

TEST(Surface, ObserverToldOnceUntilDirtyTaken) {
  TSurface surface(10, 10, clWhite);
  CountingObserver observer;
  surface.SetObserver(&observer);
  TCanvas canvas(&surface);

  canvas.MoveTo(1, 1);
  canvas.LineTo(3, 1);
  canvas.MoveTo(6, 5);
  canvas.LineTo(6, 8);
  EXPECT_EQ(observer.Calls, 1);
  EXPECT_EQ(surface.TakeDirty(), Rect(1, 1, 7, 8));  // union of both lines
  EXPECT_EQ(observer.Calls, 1);

  // A line wholly off the surface changes nothing and so tells nobody.
  canvas.MoveTo(-5, -5);
  canvas.LineTo(-1, -9);
  EXPECT_EQ(observer.Calls, 1);
  EXPECT_FALSE(surface.HasDirty());

  // Nor do shapes whose pixels all fall outside, or a clear brush.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Rectangle(-1, -1, 11, 11);
  canvas.FillRect(Rect(2, 2, 4, 4));
  canvas.Ellipse(-30, -30, -2, 40);
  canvas.CopyRect(Rect(10, 0, 20, 10), canvas, Rect(0, 0, 10, 10));
  EXPECT_EQ(observer.Calls, 1);
  EXPECT_FALSE(surface.HasDirty());

  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(Rect(2, 2, 4, 4));
  EXPECT_EQ(observer.Calls, 2);
  surface.Fill(clRed);
  EXPECT_EQ(observer.Calls, 2);
  surface.TakeDirty();
  surface.Resize(12, 12, clWhite);
  EXPECT_EQ(observer.Calls, 3);
}

// ---------------------------------------------------------------- tiles

// Every pixel a different colour, none of them white or black.
TColor PatternColor(int x, int y) { return RGB(10 + x, 20 + y, 99); }

void Paint(TSurface& surface) {
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) surface.Row(y)[x] = ColorToPixel(PatternColor(x, y));
  }
  surface.TakeDirty();
}

// Which tiles a surface has marked, row by row.
std::vector<bool> MarkedTiles(const TSurface& surface) {
  const TTileMap& tiles = surface.Tiles();
  std::vector<bool> marked;
  for (int row = 0; row < tiles.Rows(); ++row)
    for (int column = 0; column < tiles.Columns(); ++column) marked.push_back(tiles.Marked(column, row));
  return marked;
}

// The tiles that hold a pixel of `box`.
std::vector<bool> TilesOf(const TSurface& surface, const TRect& box) {
  const TTileMap& tiles = surface.Tiles();
  std::vector<bool> marked;
  for (int row = 0; row < tiles.Rows(); ++row)
    for (int column = 0; column < tiles.Columns(); ++column) {
      const int left = column * TTileMap::kTileWidth;
      const int top = row * TTileMap::kTileHeight;
      marked.push_back(!box.IsEmpty() && left < box.Right && left + TTileMap::kTileWidth > box.Left &&
                       top < box.Bottom && top + TTileMap::kTileHeight > box.Top);
    }
  return marked;
}

void Line(TCanvas& canvas, int x0, int y0, int x1, int y1) {
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

TEST(Surface, TilesHoldEveryChangedPixelAndNoMore) {
  // 70 x 50: five tile columns, the last part off the surface, and seven rows.
  constexpr int kWidth = 70;
  constexpr int kHeight = 50;
  const struct {
    const char* name;
    void (*draw)(TCanvas&);
  } cases[] = {
      {"short line across a tile corner", [](TCanvas& c) { Line(c, 14, 6, 18, 10); }},
      {"short line up and left across a corner", [](TCanvas& c) { Line(c, 33, 17, 29, 14); }},
      {"short line inside one tile", [](TCanvas& c) { Line(c, 20, 9, 24, 12); }},
      {"longest short line, steep", [](TCanvas& c) { Line(c, 47, 3, 45, 11); }},
      {"short line in the last, partial tile", [](TCanvas& c) { Line(c, 69, 49, 65, 45); }},
      {"long line", [](TCanvas& c) { Line(c, 2, 3, 60, 41); }},
      {"line from far off the surface", [](TCanvas& c) { Line(c, -500, 20, 35, 30); }},
      {"rectangle", [](TCanvas& c) { c.Rectangle(10, 12, 44, 30); }},
      {"ellipse", [](TCanvas& c) { c.Ellipse(5, 30, 40, 49); }},
      {"small fill", [](TCanvas& c) { c.FillRect(Rect(31, 7, 33, 9)); }},
      {"fill across three tile columns", [](TCanvas& c) { c.FillRect(Rect(15, 20, 34, 22)); }},
      {"fill across three tile rows", [](TCanvas& c) { c.FillRect(Rect(40, 7, 42, 18)); }},
      {"copy", [](TCanvas& c) { c.CopyRect(Rect(17, 25, 52, 41), c, Rect(0, 0, 10, 10)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSurface surface(kWidth, kHeight, clWhite);
    Paint(surface);  // every pixel its own colour, so a copy changes what it covers
    TSurface before = surface;
    TCanvas canvas(&surface);
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clBlue;
    c.draw(canvas);
    // One operation marks exactly the tiles of the box it reports.
    EXPECT_EQ(MarkedTiles(surface), TilesOf(surface, surface.Dirty()));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (surface.Row(y)[x] == before.Row(y)[x]) continue;
        ASSERT_TRUE(surface.Tiles().Marked(x / TTileMap::kTileWidth, y / TTileMap::kTileHeight)) << x << "," << y;
      }
    }
    surface.TakeDirty();
    EXPECT_EQ(MarkedTiles(surface), TilesOf(surface, TRect{}));
  }

  // Two lines far apart mark their own tiles, not the box around both.
  TSurface surface(kWidth, kHeight, clWhite);
  TCanvas canvas(&surface);
  canvas.MoveTo(1, 1);
  canvas.LineTo(3, 2);
  canvas.MoveTo(66, 46);
  canvas.LineTo(68, 47);
  std::vector<bool> both = TilesOf(surface, Rect(1, 1, 3, 2));
  const std::vector<bool> second = TilesOf(surface, Rect(66, 46, 68, 47));
  for (std::size_t i = 0; i < both.size(); ++i) both[i] = both[i] || second[i];
  EXPECT_EQ(MarkedTiles(surface), both);
  EXPECT_EQ(surface.Dirty(), Rect(1, 1, 68, 48));

  // A new size is changed all over; a fill too.
  surface.TakeDirty();
  surface.Resize(40, 20, clWhite);
  EXPECT_EQ(MarkedTiles(surface), TilesOf(surface, Rect(0, 0, 40, 20)));
  surface.TakeDirty();
  surface.Fill(clRed);
  EXPECT_EQ(MarkedTiles(surface), TilesOf(surface, Rect(0, 0, 40, 20)));
}

// ---------------------------------------------------------------- lines

struct LineCase {
  int x0, y0, x1, y1;
  std::vector<std::string> picture;  // 8x6, '#' where the pen drew
};

const LineCase kLines[] = {
    {1, 2, 5, 2, {"........", "........", ".####...", "........", "........", "........"}},
    {6, 3, 2, 3, {"........", "........", "........", "...####.", "........", "........"}},
    {3, 0, 3, 4, {"...#....", "...#....", "...#....", "...#....", "........", "........"}},
    {4, 5, 4, 1, {"........", "........", "....#...", "....#...", "....#...", "....#..."}},
    {0, 0, 4, 4, {"#.......", ".#......", "..#.....", "...#....", "........", "........"}},
    {5, 5, 1, 1, {"........", "........", "..#.....", "...#....", "....#...", ".....#.."}},
    {1, 4, 4, 1, {"........", "........", "...#....", "..#.....", ".#......", "........"}},
    // Shallow and steep, one per octant. Halfway minor offsets round up.
    {0, 0, 4, 2, {"#.......", ".##.....", "...#....", "........", "........", "........"}},
    {4, 2, 0, 0, {".#......", "..##....", "....#...", "........", "........", "........"}},
    {1, 0, 3, 5, {".#......", ".#......", "..#.....", "..#.....", "...#....", "........"}},
    {6, 5, 5, 0, {"........", ".....#..", ".....#..", "......#.", "......#.", "......#."}},
    {0, 5, 7, 3, {"........", "........", "........", "......#.", "..####..", "##......"}},
    {7, 0, 4, 5, {".......#", "......#.", "......#.", ".....#..", ".....#..", "........"}},
    {7, 1, 1, 2, {"........", ".....###", "..###...", "........", "........", "........"}},
    {2, 5, 4, 0, {"........", "....#...", "...#....", "...#....", "..#.....", "..#....."}},
    {0, 0, 7, 5, {"#.......", ".##.....", "...#....", "....#...", ".....##.", "........"}},
    // Degenerate: nothing, or the start pixel only.
    {3, 3, 3, 3, {"........", "........", "........", "........", "........", "........"}},
    {3, 3, 4, 3, {"........", "........", "........", "...#....", "........", "........"}},
    {3, 3, 2, 2, {"........", "........", "........", "...#....", "........", "........"}},
};

TEST(Line, PixelsPenAndDirty) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(testing::Message() << "(" << c.x0 << "," << c.y0 << ")->(" << c.x1 << "," << c.y1 << ")");
    TSurface surface(8, 6, clWhite);
    TCanvas canvas(&surface);
    canvas.MoveTo(c.x0, c.y0);
    EXPECT_EQ(canvas.PenPos(), (TPoint{c.x0, c.y0}));
    canvas.LineTo(c.x1, c.y1);
    EXPECT_EQ(Picture(surface), Join(c.picture));
    EXPECT_EQ(canvas.PenPos(), (TPoint{c.x1, c.y1}));
    EXPECT_EQ(surface.TakeDirty(), BoxOf(c.picture));
  }
}

TEST(Line, PolylineClosesWithoutGaps) {
  TSurface surface(8, 6, clWhite);
  TCanvas canvas(&surface);
  canvas.MoveTo(1, 1);
  canvas.LineTo(5, 1);
  canvas.LineTo(5, 4);
  canvas.LineTo(1, 4);
  canvas.LineTo(1, 1);
  EXPECT_EQ(Picture(surface), Join({"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}));
}

// Each line is drawn on a 10x10 surface, where the edges clip it, and shifted
// by 15 on a 40x40 surface, where it lies wholly inside; the 10x10 window of
// the big surface must match the small one pixel for pixel.
TEST(Line, ClippedEqualsUnclipped) {
  const struct { int x0, y0, x1, y1; bool visible; } lines[] = {
      {-5, 3, 6, 7, true},   {4, -6, 7, 12, true},  {12, 2, -3, 8, true},  {3, 14, 8, -2, true},
      {-4, -4, 14, 14, true}, {-8, 9, 18, 0, true},  {2, -10, 9, 20, true}, {11, 11, -1, -3, true},
      {-3, 5, 12, 5, true},  {5, -3, 5, 12, true},  {9, 9, 20, 13, true},  {-10, 20, 20, -10, true},
      {20, 3, -10, 4, true}, {0, -10, 1, 20, true}, {-7, 0, 3, -5, false}, {-5, -2, -1, 20, false},
      {-10, -1, 20, -2, false}, {3, 10, 19, 12, false},
  };
  constexpr int kOffset = 15;
  for (const auto& l : lines) {
    SCOPED_TRACE(testing::Message() << "(" << l.x0 << "," << l.y0 << ")->(" << l.x1 << "," << l.y1 << ")");
    TSurface small(10, 10, clWhite);
    TCanvas smallCanvas(&small);
    smallCanvas.MoveTo(l.x0, l.y0);
    smallCanvas.LineTo(l.x1, l.y1);

    TSurface big(40, 40, clWhite);
    TCanvas bigCanvas(&big);
    bigCanvas.MoveTo(l.x0 + kOffset, l.y0 + kOffset);
    bigCanvas.LineTo(l.x1 + kOffset, l.y1 + kOffset);

    int drawn = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(small.PixelColor(x, y), big.PixelColor(x + kOffset, y + kOffset)) << x << "," << y;
        drawn += small.PixelColor(x, y) == clBlack;
      }
    }
    EXPECT_EQ(drawn > 0, l.visible);
    EXPECT_EQ(small.TakeDirty(), BoxOf(Rows(small)));
    EXPECT_EQ(smallCanvas.PenPos(), (TPoint{l.x1, l.y1}));
  }
}

// Every line the loop draws between two points at most 12 pixels apart, in
// every octant: drawn wholly inside a surface (the inline path) it is the
// closed form, step k of n along the major axis at minor offset
// floor((2 k |minor| + n) / (2 n)), the end pixel left out; drawn on small
// surfaces that cut it at either end or both (the clipping path), every pixel
// they hold is the same as inside.
TEST(Line, EveryShortLineIsTheClosedFormInsideAndClipped) {
  constexpr int kReach = 12;
  constexpr int kStart = 20;
  constexpr int kWindow = 9;
  constexpr int kSide = kStart + kReach + kWindow;  // every window lies on the surface
  int clippedLines = 0;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    for (int dx = -kReach; dx <= kReach; ++dx) {
      SCOPED_TRACE(testing::Message() << "(" << dx << ", " << dy << ")");
      TSurface inside(kSide, kSide, clWhite);
      TCanvas canvas(&inside);
      canvas.MoveTo(kStart, kStart);
      canvas.LineTo(kStart + dx, kStart + dy);

      std::vector<std::string> expected(kSide, std::string(kSide, '.'));
      const int adx = dx < 0 ? -dx : dx;
      const int ady = dy < 0 ? -dy : dy;
      const int n = std::max(adx, ady);
      const int minor = std::min(adx, ady);
      for (int k = 0; k < n; ++k) {
        const int offset = (2 * k * minor + n) / (2 * n);
        const int x = kStart + (adx >= ady ? k : offset) * (dx < 0 ? -1 : 1);
        const int y = kStart + (adx >= ady ? offset : k) * (dy < 0 ? -1 : 1);
        expected[std::size_t(y)][std::size_t(x)] = '#';
      }
      ASSERT_EQ(Join(Rows(inside)), Join(expected));

      // Windows of kWindow x kWindow pixels at offsets that leave the start,
      // the end or both outside, in every direction.
      for (int oy = kStart - kReach; oy <= kStart + kReach; oy += 4) {
        for (int ox = kStart - kReach; ox <= kStart + kReach; ox += 4) {
          TSurface small(kWindow, kWindow, clWhite);
          TCanvas smallCanvas(&small);
          smallCanvas.MoveTo(kStart - ox, kStart - oy);
          smallCanvas.LineTo(kStart + dx - ox, kStart + dy - oy);
          const auto outside = [&](int x, int y) { return x < 0 || y < 0 || x >= kWindow || y >= kWindow; };
          clippedLines += outside(kStart - ox, kStart - oy) || outside(kStart + dx - ox, kStart + dy - oy);
          for (int y = 0; y < kWindow; ++y)
            for (int x = 0; x < kWindow; ++x)
              ASSERT_EQ(small.PixelColor(x, y), inside.PixelColor(x + ox, y + oy))
                  << "window at " << ox << ", " << oy << ", pixel " << x << ", " << y;
        }
      }
    }
  }
  EXPECT_GT(clippedLines, 20000) << "the windows hardly ever cut the lines";
}

// The closed form's pixels for a line, the end left out.
std::vector<TPoint> ClosedFormLine(TPoint from, TPoint to) {
  const int dx = to.X - from.X;
  const int dy = to.Y - from.Y;
  const int adx = dx < 0 ? -dx : dx;
  const int ady = dy < 0 ? -dy : dy;
  const int n = std::max(adx, ady);
  const int minor = std::min(adx, ady);
  std::vector<TPoint> pixels;
  for (int k = 0; k < n; ++k) {
    const int offset = (2 * k * minor + n) / (2 * n);
    pixels.push_back(TPoint{from.X + (adx >= ady ? k : offset) * (dx < 0 ? -1 : 1),
                            from.Y + (adx >= ady ? offset : k) * (dy < 0 ? -1 : 1)});
  }
  return pixels;
}

// A white surface with an observer and a red pen, on which one line at a time
// is drawn and checked.
struct TLineSheet {
  TSurface Surface;
  CountingObserver Observer;
  TCanvas Canvas{&Surface};
  std::vector<TPixel> WhiteRow;

  TLineSheet(int width, int height)
      : Surface(width, height, clWhite), WhiteRow(std::size_t(Surface.Width()), ColorToPixel(clWhite)) {
    Surface.SetObserver(&Observer);
    Canvas.Pen.Color = clRed;
  }

  // After one line: exactly the closed form's pixels are red, the dirty
  // rectangle is their box, and the observer was told once (not at all for a
  // line of length zero). Leaves the surface white, with nothing dirty and
  // the observer's count at zero.
  testing::AssertionResult DrewTheClosedForm(TPoint from, TPoint to) {
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const std::vector<TPoint> expected = ClosedFormLine(from, to);
    for (const TPoint& p : expected) {
      if (Surface.PixelColor(p.X, p.Y) != clRed)
        return testing::AssertionFailure() << "pixel " << p.X << ", " << p.Y << " not drawn";
      Surface.Row(p.Y)[p.X] = WhiteRow[0];
      box = TRect{std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X + 1),
                  std::max(box.Bottom, p.Y + 1)};
    }
    // Row by row against a white one: memcmp keeps the widest surfaces quick.
    for (int y = 0; y < Surface.Height(); ++y) {
      const TPixel* row = Surface.Row(y);
      if (std::memcmp(row, WhiteRow.data(), WhiteRow.size() * sizeof(TPixel)) == 0) continue;
      const int x = int(std::mismatch(row, row + Surface.Width(), WhiteRow.data()).first - row);
      return testing::AssertionFailure() << "stray pixel at " << x << ", " << y;
    }
    const TRect dirty = Surface.TakeDirty();
    const TRect drawn = expected.empty() ? TRect{} : box;
    if (dirty != drawn)
      return testing::AssertionFailure() << "dirty " << dirty.Left << ", " << dirty.Top << ", " << dirty.Right << ", "
                                         << dirty.Bottom << " for pixels in " << drawn.Left << ", " << drawn.Top
                                         << ", " << drawn.Right << ", " << drawn.Bottom;
    const int calls = std::exchange(Observer.Calls, 0);
    if (calls != (expected.empty() ? 0 : 1)) return testing::AssertionFailure() << "observer told " << calls << " times";
    return testing::AssertionSuccess();
  }
};

// Every line the short path can draw, and those a little longer that LineTo
// gives the general path, drawn wholly inside through LineTo and through each
// path on its own: all are the closed form, pixels, dirty rectangle and
// observer alike. Each line starts in the middle and pushed against each side
// and corner, so that its pixels touch every edge; on a narrow surface and on
// one of the widest, whose row step is the largest the paths must handle.
TEST(Line, ShortLinesAreTheClosedFormOnEveryPath) {
  constexpr int kShortReach = TCanvasLinePaths::kShortReach;
  constexpr int kReach = kShortReach + 2;
  const struct {
    const char* Name;
    void (*Draw)(TCanvas&, TPoint, TPoint);
    bool ShortOnly;
  } paths[] = {
      {"LineTo",
       [](TCanvas& canvas, TPoint from, TPoint to) {
         canvas.MoveTo(from.X, from.Y);
         canvas.LineTo(to.X, to.Y);
       },
       false},
      {"short", &TCanvasLinePaths::Short, true},
      {"inside", &TCanvasLinePaths::Inside, false},
      {"clipped", &TCanvasLinePaths::Clipped, false},
  };
  int shortLines = 0;
  for (const int width : {2 * kReach + 3, TSurface::kMaxSide}) {
    TLineSheet sheet(width, 2 * kReach + 1);
    const int height = sheet.Surface.Height();
    for (int dy = -kReach; dy <= kReach; ++dy) {
      for (int dx = -kReach; dx <= kReach; ++dx) {
        const int n = std::max(std::abs(dx), std::abs(dy));
        const bool isShort = n >= 1 && n <= kShortReach;
        // Against the left (top), in the middle, against the right (bottom).
        const int startsX[] = {std::max(0, -dx), width / 2, width - 1 - std::max(0, dx)};
        const int startsY[] = {std::max(0, -dy), height / 2, height - 1 - std::max(0, dy)};
        for (const int x0 : startsX) {
          for (const int y0 : startsY) {
            const TPoint from{x0, y0};
            const TPoint to{x0 + dx, y0 + dy};
            for (const auto& path : paths) {
              if (path.ShortOnly && !isShort) continue;
              shortLines += path.ShortOnly;
              path.Draw(sheet.Canvas, from, to);
              ASSERT_TRUE(sheet.DrewTheClosedForm(from, to))
                  << path.Name << " (" << x0 << ", " << y0 << ") -> (" << to.X << ", " << to.Y << ") on a surface "
                  << width << " wide";
            }
            EXPECT_EQ(sheet.Canvas.PenPos(), to);
          }
        }
      }
    }
  }
  // Every octant, both surfaces, nine starts each.
  EXPECT_EQ(shortLines, 2 * 9 * ((2 * kShortReach + 1) * (2 * kShortReach + 1) - 1));
}

TEST(Line, FarOffCoordinatesAreExactAndHarmless) {
  const std::vector<std::string> diagonal = {
      "#.........", ".#........", "..#.......", "...#......", "....#.....",
      ".....#....", "......#...", ".......#..", "........#.", ".........#"};
  const std::vector<std::string> blank(10, "..........");
  std::vector<std::string> row1 = blank;
  row1[1] = "##########";
  std::vector<std::string> column5 = blank;
  for (std::string& r : column5) r[5] = '#';

  const struct { int x0, y0, x1, y1; std::vector<std::string> picture; } cases[] = {
      {-1000000000, -1000000000, 1000000000, 1000000000, diagonal},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN, diagonal},
      // The minor offset reaches exactly one half at x = 0, which rounds up.
      {-1000000000, 0, 1000000000, 1, row1},
      {INT_MIN, 5, INT_MAX, 5, [&] { auto p = blank; p[5] = "##########"; return p; }()},
      {5, INT_MIN, 5, INT_MAX, column5},
      {5, INT_MAX, 5, INT_MIN, column5},
      {INT_MIN, INT_MIN, INT_MIN + 10, INT_MAX, blank},
      {INT_MAX, INT_MIN, INT_MIN, INT_MIN + 1, blank},
      {20, 20, INT_MAX, INT_MAX, blank},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x0 << "," << c.y0 << ")->(" << c.x1 << "," << c.y1 << ")");
    TSurface surface(10, 10, clWhite);
    TCanvas canvas(&surface);
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    EXPECT_EQ(Picture(surface), Join(c.picture));
    EXPECT_EQ(surface.TakeDirty(), BoxOf(c.picture));
    EXPECT_EQ(canvas.PenPos(), (TPoint{c.x1, c.y1}));
  }
}

// ---------------------------------------------------------------- rectangles

struct ShapeCase {
  int x1, y1, x2, y2;
  bool clearBrush;
  std::vector<std::string> picture;  // the whole surface; '#' pen (black), 'r' brush (red)
};

TEST(Rectangle, OutlineFillAndDegenerateSizes) {
  const ShapeCase cases[] = {
      {1, 1, 6, 5, false, {"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}},
      {6, 5, 1, 1, false, {"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}},
      {1, 1, 6, 5, true, {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}},
      {2, 1, 4, 3, false, {"........", "..##....", "..##....", "........", "........", "........"}},
      {2, 1, 3, 5, false, {"........", "..#.....", "..#.....", "..#.....", "..#.....", "........"}},
      {1, 2, 6, 3, false, {"........", "........", ".#####..", "........", "........", "........"}},
      {4, 4, 5, 5, false, {"........", "........", "........", "........", "....#...", "........"}},
      {3, 1, 3, 5, false, {"........", "........", "........", "........", "........", "........"}},
      {1, 3, 6, 3, false, {"........", "........", "........", "........", "........", "........"}},
      // Clipped by the top left corner.
      {-3, -3, 4, 3, false, {"rrr#....", "rrr#....", "####....", "........", "........", "........"}},
      // Outline wholly outside: a clear brush changes nothing, a solid one fills all.
      {-1, -1, 9, 7, true, {"........", "........", "........", "........", "........", "........"}},
      {-1, -1, 9, 7, false, {"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"}},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false,
       {"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"}},
      {INT_MIN, 2, INT_MAX, INT_MIN, true, {"........", "########", "........", "........", "........", "........"}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    TSurface surface(8, 6, clWhite);
    TCanvas canvas(&surface);
    canvas.Brush.Color = clRed;
    if (c.clearBrush) canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Picture(surface), Join(c.picture));
    EXPECT_EQ(surface.TakeDirty(), BoxOf(c.picture));
  }
}

TEST(Rectangle, NestedOutlinesWithClearBrush) {
  constexpr int W = 100;
  constexpr int H = 80;
  TSurface surface(W, H, clWhite);
  TCanvas canvas(&surface);
  canvas.Pen.Color = clRed;
  canvas.Brush.Style = TBrushStyle::bsClear;
  for (int i = 0; i <= 7; ++i) canvas.Rectangle(2 * i, 2 * i, W - 2 * i, H - 2 * i);

  // Outermost outline.
  for (int y = 0; y < H; ++y) {
    EXPECT_EQ(surface.PixelColor(0, y), clRed) << y;
    EXPECT_EQ(surface.PixelColor(99, y), clRed) << y;
  }
  for (int x = 0; x < W; ++x) {
    EXPECT_EQ(surface.PixelColor(x, 0), clRed) << x;
    EXPECT_EQ(surface.PixelColor(x, 79), clRed) << x;
  }
  // Innermost outline, and the gaps between outlines left alone.
  for (int y = 14; y <= 65; ++y) {
    EXPECT_EQ(surface.PixelColor(14, y), clRed) << y;
    EXPECT_EQ(surface.PixelColor(85, y), clRed) << y;
  }
  for (int x = 14; x <= 85; ++x) {
    EXPECT_EQ(surface.PixelColor(x, 14), clRed) << x;
    EXPECT_EQ(surface.PixelColor(x, 65), clRed) << x;
  }
  for (int y = 1; y < H - 1; ++y) EXPECT_EQ(surface.PixelColor(1, y), clWhite) << y;
  for (int y = 15; y < 65; ++y) EXPECT_EQ(surface.PixelColor(50, y), clWhite) << y;
  EXPECT_EQ(surface.PixelColor(98, 40), clWhite);
  EXPECT_EQ(surface.PixelColor(97, 40), clRed);
  EXPECT_EQ(surface.TakeDirty(), Rect(0, 0, W, H));
}

// ---------------------------------------------------------------- ellipses

TEST(Ellipse, SmallBoxes) {
  const ShapeCase cases[] = {
      {3, 2, 4, 3, false, {"........", "........", "...#....", "........", "........", "........"}},
      {3, 2, 5, 4, false, {"........", "........", "...##...", "...##...", "........", "........"}},
      {0, 0, 5, 5, false, {".###....", "#rrr#...", "#rrr#...", "#rrr#...", ".###....", "........"}},
      {5, 5, 0, 0, false, {".###....", "#rrr#...", "#rrr#...", "#rrr#...", ".###....", "........"}},
      {0, 0, 8, 6, false, {"..####..", ".#rrrr#.", "#rrrrrr#", "#rrrrrr#", ".#rrrr#.", "..####.."}},
      {0, 0, 8, 6, true, {"..####..", ".#....#.", "#......#", "#......#", ".#....#.", "..####.."}},
      {2, 0, 3, 6, false, {"..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#....."}},
      {0, 0, 0, 6, false, {"........", "........", "........", "........", "........", "........"}},
      {0, 3, 8, 3, false, {"........", "........", "........", "........", "........", "........"}},
      // Most of the 8x6 ellipse above lies off the surface; the rest is unchanged.
      {-4, -3, 4, 3, false, {"rrr#....", "rr#.....", "##......", "........", "........", "........"}},
      // Flat and tall: rows (columns) that widen by more than one pixel, so a
      // pixel is outline because of the row (column) beside it.
      {0, 0, 12, 4, false, {"..########..", "##rrrrrrrr##", "##rrrrrrrr##", "..########.."}},
      {0, 0, 4, 12, false, {".##.", ".##.", "#rr#", "#rr#", "#rr#", "#rr#", "#rr#", "#rr#", "#rr#", "#rr#", ".##.", ".##."}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    TSurface surface(int(c.picture[0].size()), int(c.picture.size()), clWhite);
    TCanvas canvas(&surface);
    canvas.Brush.Color = clRed;
    if (c.clearBrush) canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Picture(surface), Join(c.picture));
    EXPECT_EQ(surface.TakeDirty(), BoxOf(c.picture));
  }
}

TEST(Ellipse, ClippedEqualsUnclipped) {
  const struct { int x1, y1, x2, y2; } boxes[] = {
      {-3, -2, 7, 6}, {4, 3, 15, 14}, {-6, 2, 16, 9}, {3, -9, 7, 19}, {-12, -12, 22, 22}, {9, -1, 12, 4},
  };
  constexpr int kOffset = 15;
  for (const auto& b : boxes) {
    SCOPED_TRACE(testing::Message() << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")");
    TSurface small(10, 10, clWhite);
    TCanvas smallCanvas(&small);
    smallCanvas.Brush.Color = clRed;
    smallCanvas.Ellipse(b.x1, b.y1, b.x2, b.y2);
    TSurface big(45, 45, clWhite);
    TCanvas bigCanvas(&big);
    bigCanvas.Brush.Color = clRed;
    bigCanvas.Ellipse(b.x1 + kOffset, b.y1 + kOffset, b.x2 + kOffset, b.y2 + kOffset);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(small.PixelColor(x, y), big.PixelColor(x + kOffset, y + kOffset)) << x << "," << y;
      }
    }
    EXPECT_EQ(small.TakeDirty(), BoxOf(Rows(small)));
  }
}

TEST(Ellipse, HugeBoxesAreExactAndHarmless) {
  TSurface surface(10, 10, clWhite);
  TCanvas canvas(&surface);
  canvas.Brush.Color = clRed;
  // The surface sits near the centre: all interior.
  canvas.Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(Picture(surface), Join(std::vector<std::string>(10, "rrrrrrrrrr")));
  surface.Fill(clWhite);
  canvas.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(Picture(surface), Join(std::vector<std::string>(10, "rrrrrrrrrr")));

  // A circle of radius 1e9 whose leftmost point is (0, 0): column 0 is its edge.
  surface.Fill(clWhite);
  canvas.Ellipse(0, -1000000000, 2000000000, 1000000000);
  EXPECT_EQ(Picture(surface), Join(std::vector<std::string>(10, "#rrrrrrrrr")));

  // The same circle shifted one pixel left leaves the surface in its interior.
  surface.Fill(clWhite);
  canvas.Ellipse(-1, -1000000000, 1999999999, 1000000000);
  EXPECT_EQ(Picture(surface), Join(std::vector<std::string>(10, "rrrrrrrrrr")));

  // Boxes wholly off the surface change nothing.
  surface.Fill(clWhite);
  surface.TakeDirty();
  canvas.Ellipse(INT_MIN, INT_MIN, -1, INT_MAX);
  canvas.Ellipse(10, 0, INT_MAX, 10);
  EXPECT_FALSE(surface.HasDirty());
}

// ---------------------------------------------------------------- FillRect

TEST(FillRect, FillsNormalisedClippedRectangle) {
  const struct { TRect rect; bool clear; std::vector<std::string> picture; } cases[] = {
      {Rect(1, 1, 4, 3), false, {"........", ".rrr....", ".rrr....", "........", "........", "........"}},
      {Rect(4, 3, 1, 1), false, {"........", ".rrr....", ".rrr....", "........", "........", "........"}},
      {Rect(6, 4, 12, 9), false, {"........", "........", "........", "........", "......rr", "......rr"}},
      {Rect(INT_MIN, 5, INT_MAX, INT_MAX), false, {"........", "........", "........", "........", "........", "rrrrrrrr"}},
      {Rect(1, 1, 4, 3), true, {"........", "........", "........", "........", "........", "........"}},
      {Rect(2, 2, 2, 5), false, {"........", "........", "........", "........", "........", "........"}},
      {Rect(-5, -5, -1, 3), false, {"........", "........", "........", "........", "........", "........"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right << "," << c.rect.Bottom);
    TSurface surface(8, 6, clWhite);
    TCanvas canvas(&surface);
    canvas.Brush.Color = clRed;
    if (c.clear) canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.FillRect(c.rect);
    EXPECT_EQ(Picture(surface), Join(c.picture));
    EXPECT_EQ(surface.TakeDirty(), BoxOf(c.picture));
  }
}

// ---------------------------------------------------------------- CopyRect

TEST(CopyRect, IdentityAndShiftedCopy) {
  TBitmap source;
  source.SetWidth(8);
  source.SetHeight(6);
  Paint(source.Surface());

  TSurface dest(8, 6, clWhite);
  TCanvas canvas(&dest);
  canvas.CopyRect(Rect(0, 0, 8, 6), *source.Canvas(), Rect(0, 0, 8, 6));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dest.PixelColor(x, y), PatternColor(x, y)) << x << "," << y;
  }
  EXPECT_EQ(dest.TakeDirty(), Rect(0, 0, 8, 6));

  dest.Fill(clWhite);
  dest.TakeDirty();
  canvas.CopyRect(Rect(2, 0, 5, 2), *source.Canvas(), Rect(1, 1, 4, 3));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 5 && y < 2;
      EXPECT_EQ(dest.PixelColor(x, y), inside ? PatternColor(x - 1, y + 1) : clWhite) << x << "," << y;
    }
  }
  EXPECT_EQ(dest.TakeDirty(), Rect(2, 0, 5, 2));
}

TEST(CopyRect, ShrinkAndEnlarge) {
  TSurface source(8, 6, clWhite);
  Paint(source);
  TCanvas from(&source);

  TSurface dest(8, 6, clWhite);
  TCanvas canvas(&dest);
  canvas.CopyRect(Rect(0, 0, 4, 3), from, Rect(0, 0, 8, 6));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.PixelColor(x, y), PatternColor(2 * x, 2 * y)) << x << "," << y;
  }
  EXPECT_EQ(dest.PixelColor(4, 0), clWhite);
  EXPECT_EQ(dest.PixelColor(0, 3), clWhite);

  canvas.CopyRect(Rect(0, 0, 8, 6), from, Rect(1, 1, 5, 4));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dest.PixelColor(x, y), PatternColor(1 + x / 2, 1 + y / 2)) << x << "," << y;
  }
}

TEST(CopyRect, InsetCopy) {
  // Source 34x34 onto (17,17)-(34,34): an exact halving, offset by 17.
  {
    TSurface source(34, 34, clWhite);
    Paint(source);
    TCanvas from(&source);
    TSurface dest(34, 34, clWhite);
    TCanvas canvas(&dest);
    canvas.CopyRect(Rect(17, 17, 34, 34), from, Rect(0, 0, 34, 34));
    for (int y = 0; y < 34; ++y) {
      for (int x = 0; x < 34; ++x) {
        const TColor expected = x >= 17 && y >= 17 ? PatternColor(2 * (x - 17), 2 * (y - 17)) : clWhite;
        EXPECT_EQ(dest.PixelColor(x, y), expected) << x << "," << y;
      }
    }
    EXPECT_EQ(dest.TakeDirty(), Rect(17, 17, 34, 34));
  }
  // A 100x80 source squeezed into 83x63: its top left pixel lands on the inset
  // corner, and sampling rounds down, so the last pixel comes from (98, 78).
  {
    TSurface source(100, 80, clWhite);
    Paint(source);
    TCanvas from(&source);
    TSurface dest(100, 80, clWhite);
    TCanvas canvas(&dest);
    canvas.CopyRect(Rect(17, 17, 100, 80), from, Rect(0, 0, 100, 80));
    EXPECT_EQ(dest.PixelColor(17, 17), PatternColor(0, 0));
    EXPECT_EQ(dest.PixelColor(99, 79), PatternColor(98, 78));
    EXPECT_EQ(dest.PixelColor(16, 17), clWhite);
    EXPECT_EQ(dest.PixelColor(17, 16), clWhite);
  }
}

TEST(CopyRect, SourceOutsideIsBlack) {
  TSurface source(3, 3, clWhite);
  Paint(source);
  TCanvas from(&source);
  TSurface dest(6, 6, clWhite);
  TCanvas canvas(&dest);
  canvas.CopyRect(Rect(0, 0, 5, 5), from, Rect(-2, -2, 3, 3));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      TColor expected = clWhite;
      if (x < 5 && y < 5) expected = x < 2 || y < 2 ? clBlack : PatternColor(x - 2, y - 2);
      EXPECT_EQ(dest.PixelColor(x, y), expected) << x << "," << y;
    }
  }

  // Past the right and bottom edges too, with a 2x enlargement.
  dest.Fill(clWhite);
  canvas.CopyRect(Rect(0, 0, 6, 6), from, Rect(1, 1, 4, 4));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const TColor expected = x >= 4 || y >= 4 ? clBlack : PatternColor(1 + x / 2, 1 + y / 2);
      EXPECT_EQ(dest.PixelColor(x, y), expected) << x << "," << y;
    }
  }

  // Wholly outside: all black.
  dest.Fill(clWhite);
  canvas.CopyRect(Rect(1, 1, 3, 3), from, Rect(10, -10, 20, -5));
  EXPECT_EQ(Picture(dest), Join({"......", ".##...", ".##...", "......", "......", "......"}));
}

TEST(CopyRect, DestinationClipped) {
  TSurface source(8, 8, clWhite);
  Paint(source);
  TCanvas from(&source);
  TSurface dest(3, 3, clWhite);
  TCanvas canvas(&dest);
  canvas.CopyRect(Rect(-2, -2, 6, 6), from, Rect(0, 0, 8, 8));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dest.PixelColor(x, y), PatternColor(x + 2, y + 2)) << x << "," << y;
  }
  EXPECT_EQ(dest.TakeDirty(), Rect(0, 0, 3, 3));

  // Far-off destination corners: every visible pixel samples the same source pixel.
  for (const TRect& far : {Rect(-1000000000, -1000000000, 1000000000, 1000000000), Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)}) {
    dest.Fill(clWhite);
    canvas.CopyRect(far, from, Rect(0, 0, 2, 2));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(dest.PixelColor(x, y), PatternColor(1, 1)) << x << "," << y;
    }
  }
}

TEST(CopyRect, FullIntRangeMapsOntoItself) {
  // Source and destination both span all ints: the scale is exactly one, and
  // the offsets of about 2^31 times sides of about 2^32 must not overflow.
  TSurface source(5, 4, clWhite);
  Paint(source);
  TCanvas from(&source);
  TSurface dest(5, 4, clWhite);
  TCanvas canvas(&dest);
  canvas.CopyRect(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), from, Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dest.PixelColor(x, y), PatternColor(x, y)) << x << "," << y;
  }
}

TEST(CopyRect, EmptyRectanglesDrawNothing) {
  TSurface source(4, 4, clRed);
  TCanvas from(&source);
  TSurface dest(4, 4, clWhite);
  TCanvas canvas(&dest);
  const struct { TRect dest, source; } cases[] = {
      {Rect(0, 0, 0, 4), Rect(0, 0, 4, 4)}, {Rect(0, 0, 4, 4), Rect(0, 0, 4, 0)},
      {Rect(4, 4, 0, 0), Rect(0, 0, 4, 4)}, {Rect(0, 0, 4, 4), Rect(4, 0, 0, 4)},
      {Rect(5, 0, 9, 4), Rect(0, 0, 4, 4)}, {Rect(0, -6, 4, -1), Rect(0, 0, 4, 4)},
  };
  for (const auto& c : cases) {
    canvas.CopyRect(c.dest, from, c.source);
    EXPECT_EQ(Picture(dest), Join({"....", "....", "....", "...."}));
    EXPECT_FALSE(dest.HasDirty());
  }
}

TEST(CopyRect, SelfCopyReadsTheOldPicture) {
  const struct {
    TRect dest, source;
    int (*sx)(int), (*sy)(int);  // source of each destination pixel inside dest
  } cases[] = {
      {Rect(1, 0, 8, 6), Rect(0, 0, 7, 6), [](int x) { return x - 1; }, [](int y) { return y; }},
      {Rect(0, 0, 7, 6), Rect(1, 0, 8, 6), [](int x) { return x + 1; }, [](int y) { return y; }},
      {Rect(0, 2, 8, 6), Rect(0, 0, 8, 4), [](int x) { return x; }, [](int y) { return y - 2; }},
      {Rect(0, 0, 8, 5), Rect(0, 1, 8, 6), [](int x) { return x; }, [](int y) { return y + 1; }},
      {Rect(0, 0, 8, 6), Rect(0, 0, 4, 3), [](int x) { return x / 2; }, [](int y) { return y / 2; }},
      {Rect(0, 0, 8, 6), Rect(4, 3, 8, 6), [](int x) { return 4 + x / 2; }, [](int y) { return 3 + y / 2; }},
      {Rect(2, 1, 6, 4), Rect(0, 0, 8, 6), [](int x) { return 2 * (x - 2); }, [](int y) { return 2 * (y - 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dest.Left << "," << c.dest.Top << " from " << c.source.Left << "," << c.source.Top);
    TSurface surface(8, 6, clWhite);
    Paint(surface);
    TCanvas canvas(&surface);
    canvas.CopyRect(c.dest, canvas, c.source);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= c.dest.Left && x < c.dest.Right && y >= c.dest.Top && y < c.dest.Bottom;
        const TColor expected = inside ? PatternColor(c.sx(x), c.sy(y)) : PatternColor(x, y);
        EXPECT_EQ(surface.PixelColor(x, y), expected) << x << "," << y;
      }
    }
  }
}

// The frame refresh's copy with the wipe of the source folded in gives the
// pixels and the changed parts of a copy and then a fill, whatever the
// stretch, the clipping and the box wiped.
// Every pixel of a surface, row by row.
std::vector<TPixel> PixelsOf(const TSurface& surface) {
  return std::vector<TPixel>(surface.Pixels(), surface.Pixels() + std::size_t(surface.Width()) * surface.Height());
}

TEST(CopyRect, ThenWipeIsTheCopyAndThenTheFill) {
  const struct {
    const char* name;
    TRect dest, source, wipe;
    bool clearBrush;
  } cases[] = {
      {"inset shrink, as a frame", Rect(5, 5, 40, 30), Rect(0, 0, 40, 30), Rect(3, 2, 30, 22), false},
      {"identity, whole wipe", Rect(0, 0, 40, 30), Rect(0, 0, 40, 30), Rect(0, 0, 40, 30), false},
      {"enlarge", Rect(0, 0, 40, 30), Rect(10, 5, 30, 20), Rect(0, 0, 40, 30), false},
      {"shrink by half", Rect(2, 3, 22, 18), Rect(0, 0, 40, 30), Rect(10, 10, 20, 20), false},
      {"source beyond its surface", Rect(0, 0, 40, 30), Rect(-10, -5, 50, 35), Rect(5, 5, 35, 25), false},
      {"destination clipped", Rect(-7, -4, 52, 41), Rect(0, 0, 40, 30), Rect(1, 1, 39, 29), false},
      {"wipe beyond the surface, corners swapped", Rect(5, 5, 40, 30), Rect(0, 0, 40, 30), Rect(45, 35, -3, 12), false},
      {"empty wipe", Rect(5, 5, 40, 30), Rect(0, 0, 40, 30), TRect{}, false},
      {"wipe of rows the copy never reads", Rect(0, 0, 40, 10), Rect(0, 0, 40, 10), Rect(0, 15, 40, 30), false},
      {"nothing copied, still wiped", Rect(5, 5, 5, 30), Rect(0, 0, 40, 30), Rect(0, 0, 20, 20), false},
      {"clear brush wipes nothing", Rect(5, 5, 40, 30), Rect(0, 0, 40, 30), Rect(0, 0, 40, 30), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSurface expectedSource(40, 30, clWhite), expectedDest(40, 30, clRed);
    TSurface source(40, 30, clWhite), dest(40, 30, clRed);
    for (TSurface* s : {&expectedSource, &source}) Paint(*s);
    for (TSurface* s : {&expectedSource, &source, &expectedDest, &dest}) s->TakeDirty();
    TCanvas expectedFrom(&expectedSource), from(&source), expectedTo(&expectedDest), to(&dest);
    for (TCanvas* canvas : {&expectedFrom, &from}) {
      canvas->Brush.Color = clBlack;
      if (c.clearBrush) canvas->Brush.Style = TBrushStyle::bsClear;
    }
    expectedTo.CopyRect(c.dest, expectedFrom, c.source);
    expectedFrom.FillRect(c.wipe);
    to.CopyRectThenWipe(c.dest, from, c.source, c.wipe);
    EXPECT_EQ(PixelsOf(dest), PixelsOf(expectedDest));
    EXPECT_EQ(PixelsOf(source), PixelsOf(expectedSource));
    EXPECT_EQ(dest.TakeDirty(), expectedDest.TakeDirty());
    EXPECT_EQ(source.TakeDirty(), expectedSource.TakeDirty());
  }
  // Limited to a part of the destination, the copy writes there what a whole
  // copy writes, and nothing elsewhere; the wipe is whole all the same.
  {
    TSurface whole(40, 30, clRed), part(40, 30, clRed), source(40, 30, clWhite), expectedSource(40, 30, clWhite);
    Paint(source);
    Paint(expectedSource);
    TCanvas wholeCanvas(&whole), partCanvas(&part), from(&source), expectedFrom(&expectedSource);
    from.Brush.Color = expectedFrom.Brush.Color = clBlack;
    const TRect within = Rect(9, 4, 23, 19);
    wholeCanvas.CopyRect(Rect(5, 5, 40, 30), expectedFrom, Rect(0, 0, 40, 30));
    expectedFrom.FillRect(Rect(3, 2, 30, 22));
    part.TakeDirty();
    partCanvas.CopyRectThenWipe(Rect(5, 5, 40, 30), from, Rect(0, 0, 40, 30), Rect(3, 2, 30, 22), within);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= within.Left && x < within.Right && y >= within.Top && y < within.Bottom;
        EXPECT_EQ(part.PixelColor(x, y), inside ? whole.PixelColor(x, y) : clRed) << x << "," << y;
      }
    EXPECT_EQ(part.TakeDirty(), Rect(9, 5, 23, 19));  // within the destination
    EXPECT_EQ(PixelsOf(source), PixelsOf(expectedSource));
  }
  // Within one surface the copy and the wipe are done in turn.
  TSurface expected(40, 30, clWhite), surface(40, 30, clWhite);
  Paint(expected);
  Paint(surface);
  TCanvas expectedCanvas(&expected), canvas(&surface);
  expectedCanvas.Brush.Color = canvas.Brush.Color = clBlack;
  expectedCanvas.CopyRect(Rect(5, 5, 40, 30), expectedCanvas, Rect(0, 0, 40, 30));
  expectedCanvas.FillRect(Rect(0, 0, 20, 20));
  canvas.CopyRectThenWipe(Rect(5, 5, 40, 30), canvas, Rect(0, 0, 40, 30), Rect(0, 0, 20, 20));
  EXPECT_EQ(PixelsOf(surface), PixelsOf(expected));
}

// Two frames drawn on a black 70 x 50 buffer, each shown on a red area and
// then wiped, as a buffered run shows them: the second frame's copy limited
// to the tiles either frame drew in must leave the pictures the whole copy
// and wipe leave. The frames lie partly apart, so the first frame's lines
// must be covered by the second's copy.
TEST(CopyRect, ThenWipeWithinChangedTilesIsTheWholeCopyAndWipe) {
  const struct {
    const char* name;
    TRect dest, source;
    TRect wipe = TRect{};  // empty: what the frame drew
  } cases[] = {
      {"inset shrink, as a frame", Rect(5, 5, 70, 50), Rect(0, 0, 70, 50)},
      {"identity", Rect(0, 0, 70, 50), Rect(0, 0, 70, 50)},
      {"enlarge, rows and columns repeated", Rect(0, 0, 80, 60), Rect(10, 5, 50, 40)},
      {"shrink by half", Rect(2, 3, 37, 28), Rect(0, 0, 70, 50)},
      {"source beyond its surface", Rect(0, 0, 80, 60), Rect(-10, -5, 75, 55)},
      {"destination clipped", Rect(-7, -4, 90, 65), Rect(0, 0, 70, 50)},
      // Drawn rows above it in the same tile row must stay as they are.
      {"wipe from the middle of a tile row", Rect(5, 5, 70, 50), Rect(0, 0, 70, 50), Rect(0, 26, 70, 50)},
  };
  const auto firstFrame = [](TCanvas& c) {
    c.Pen.Color = clWhite;
    c.MoveTo(3, 4);
    for (const TPoint p : {TPoint{9, 8}, TPoint{15, 12}, TPoint{40, 13}, TPoint{47, 19}}) c.LineTo(p.X, p.Y);
    c.Ellipse(55, 30, 60, 35);
  };
  const auto secondFrame = [](TCanvas& c) {
    c.Pen.Color = clBlue;
    c.MoveTo(44, 17);
    for (const TPoint p : {TPoint{50, 22}, TPoint{66, 47}, TPoint{20, 40}, TPoint{17, 44}}) c.LineTo(p.X, p.Y);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSurface buffer(70, 50, clBlack), area(80, 60, clRed);
    TCanvas from(&buffer), to(&area);
    from.Brush.Color = clBlack;
    firstFrame(from);
    const TTileMap firstTiles = buffer.Tiles();
    to.CopyRectThenWipe(c.dest, from, c.source, buffer.Dirty());
    buffer.TakeDirty();
    area.TakeDirty();
    secondFrame(from);
    TTileMap changed = buffer.Tiles();
    changed.AddMarks(firstTiles);

    TSurface expectedBuffer = buffer, expectedArea = area;
    TCanvas expectedFrom(&expectedBuffer), expectedTo(&expectedArea);
    expectedFrom.Brush.Color = clBlack;
    const TRect wipe = c.wipe.IsEmpty() ? buffer.Dirty() : c.wipe;
    expectedTo.CopyRectThenWipe(c.dest, expectedFrom, c.source, wipe);
    to.CopyRectThenWipe(c.dest, from, c.source, wipe, TCanvas::kEverywhere, &changed);
    EXPECT_EQ(Picture(area), Picture(expectedArea));
    EXPECT_EQ(PixelsOf(area), PixelsOf(expectedArea));
    EXPECT_EQ(PixelsOf(buffer), PixelsOf(expectedBuffer));
    EXPECT_EQ(area.TakeDirty(), expectedArea.TakeDirty());
    EXPECT_EQ(buffer.TakeDirty(), expectedBuffer.TakeDirty());
  }
  // Tiles only mark what a copy may skip. Limited to none, the copy and the
  // wipe change nothing; tiles of another shape, or a copy within one
  // surface, are the whole copy and wipe.
  TSurface buffer(70, 50, clBlack), area(80, 60, clRed);
  TCanvas from(&buffer), to(&area);
  from.Brush.Color = clBlack;
  secondFrame(from);
  const TSurface drawnBuffer = buffer;
  to.CopyRectThenWipe(Rect(5, 5, 80, 60), from, Rect(0, 0, 70, 50), buffer.Dirty(), TCanvas::kEverywhere,
                      std::make_unique<TTileMap>(70, 50).get());
  EXPECT_EQ(Picture(area), Picture(TSurface(80, 60, clRed)));
  EXPECT_EQ(PixelsOf(buffer), PixelsOf(drawnBuffer));
  const TTileMap otherShape(90, 50);
  TSurface wholeArea = area;
  TSurface wholeBuffer = buffer;
  TCanvas wholeFrom(&wholeBuffer), wholeTo(&wholeArea);
  wholeFrom.Brush.Color = clBlack;
  wholeTo.CopyRectThenWipe(Rect(5, 5, 80, 60), wholeFrom, Rect(0, 0, 70, 50), buffer.Dirty());
  to.CopyRectThenWipe(Rect(5, 5, 80, 60), from, Rect(0, 0, 70, 50), buffer.Dirty(), TCanvas::kEverywhere, &otherShape);
  EXPECT_EQ(PixelsOf(area), PixelsOf(wholeArea));
  EXPECT_EQ(PixelsOf(buffer), PixelsOf(wholeBuffer));
  TSurface one(70, 50, clBlack), expectedOne(70, 50, clBlack);
  TCanvas oneCanvas(&one), expectedCanvas(&expectedOne);
  for (TCanvas* canvas : {&oneCanvas, &expectedCanvas}) {
    secondFrame(*canvas);
    canvas->Brush.Color = clRed;
  }
  const TTileMap none(70, 50);
  expectedCanvas.CopyRectThenWipe(Rect(3, 3, 70, 50), expectedCanvas, Rect(0, 0, 70, 50), Rect(0, 0, 30, 30));
  oneCanvas.CopyRectThenWipe(Rect(3, 3, 70, 50), oneCanvas, Rect(0, 0, 70, 50), Rect(0, 0, 30, 30),
                             TCanvas::kEverywhere, &none);
  EXPECT_EQ(PixelsOf(one), PixelsOf(expectedOne));
}

// ---------------------------------------------------------------- bitmap

TEST(Bitmap, Defaults) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.Width(), 1);
  EXPECT_EQ(bitmap.Height(), 1);
  EXPECT_EQ(bitmap.Canvas()->Pixel(0, 0), clWhite);
  EXPECT_EQ(bitmap.Canvas()->Pen.Color, clBlack);
  EXPECT_EQ(bitmap.Canvas()->Brush.Color, clWhite);
  EXPECT_EQ(bitmap.Canvas()->Brush.Style, TBrushStyle::bsSolid);
  EXPECT_EQ(&bitmap.Canvas()->Surface(), &bitmap.Surface());
}

TEST(Bitmap, SizesAreClamped) {
  TBitmap bitmap;
  const struct { int asked, kept; } cases[] = {{0, 1}, {-7, 1}, {INT_MIN, 1}, {5, 5}, {INT_MAX, TSurface::kMaxSide}};
  for (const auto& c : cases) {
    bitmap.SetWidth(c.asked);
    EXPECT_EQ(bitmap.Width(), c.kept) << c.asked;
    bitmap.SetWidth(1);
    bitmap.SetHeight(c.asked);
    EXPECT_EQ(bitmap.Height(), c.kept) << c.asked;
    bitmap.SetHeight(1);
  }
}

TEST(Bitmap, ResizeKeepsPictureAndAddsWhite) {
  TBitmap bitmap;
  bitmap.SetWidth(4);
  bitmap.SetHeight(3);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush.Color = clRed;
  canvas.Rectangle(0, 0, 4, 3);
  EXPECT_EQ(Picture(bitmap.Surface()), Join({"####", "#rr#", "####"}));

  bitmap.SetWidth(6);
  EXPECT_EQ(Picture(bitmap.Surface()), Join({"####..", "#rr#..", "####.."}));
  bitmap.SetHeight(4);
  EXPECT_EQ(Picture(bitmap.Surface()), Join({"####..", "#rr#..", "####..", "......"}));
  EXPECT_EQ(bitmap.Surface().TakeDirty(), Rect(0, 0, 6, 4));
  bitmap.SetHeight(2);
  bitmap.SetWidth(3);
  EXPECT_EQ(Picture(bitmap.Surface()), Join({"###", "#rr"}));

  // The canvas keeps drawing on the resized surface.
  canvas.MoveTo(0, 1);
  canvas.LineTo(3, 1);
  EXPECT_EQ(Picture(bitmap.Surface()), Join({"###", "###"}));
}

}  // namespace
}  // namespace platform
