#include "Color.h"

#include <array>

namespace platform {

namespace {

constexpr int kSystemColorCount = 31;

// Classic desktop defaults, indexed like the Windows COLOR_* constants. The
// windowing side may replace them from the desktop palette via SetSystemColor.
std::array<TColor, kSystemColorCount> gSystemColors = {
    RGB(200, 200, 200),  //  0 scroll bar
    RGB(0, 128, 128),    //  1 desktop background
    RGB(0, 0, 128),      //  2 active caption
    RGB(128, 128, 128),  //  3 inactive caption
    RGB(240, 240, 240),  //  4 menu
    RGB(255, 255, 255),  //  5 window
    RGB(100, 100, 100),  //  6 window frame
    RGB(0, 0, 0),        //  7 menu text
    RGB(0, 0, 0),        //  8 window text
    RGB(255, 255, 255),  //  9 caption text
    RGB(180, 180, 180),  // 10 active border
    RGB(244, 247, 252),  // 11 inactive border
    RGB(171, 171, 171),  // 12 application workspace
    RGB(0, 120, 215),    // 13 highlight (selection background)
    RGB(255, 255, 255),  // 14 highlight text
    RGB(240, 240, 240),  // 15 button face
    RGB(160, 160, 160),  // 16 button shadow
    RGB(109, 109, 109),  // 17 grey (disabled) text
    RGB(0, 0, 0),        // 18 button text
    RGB(0, 0, 0),        // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(105, 105, 105),  // 21 3-D dark shadow
    RGB(227, 227, 227),  // 22 3-D light
    RGB(0, 0, 0),        // 23 tooltip text
    RGB(255, 255, 225),  // 24 tooltip background
    RGB(181, 181, 181),  // 25 unassigned slot, kept neutral
    RGB(0, 102, 204),    // 26 hot-tracked item
    RGB(185, 209, 234),  // 27 active caption gradient
    RGB(215, 228, 242),  // 28 inactive caption gradient
    RGB(0, 120, 215),    // 29 menu highlight
    RGB(240, 240, 240),  // 30 menu bar
};

}  // namespace

TColor ColorToRGB(TColor color) {
  if (!(color & kSystemColorFlag)) return color;
  const unsigned index = color & 0xFF;
  // An index past the table names no known system colour; black is the
  // harmless answer rather than reading outside the table.
  return index < gSystemColors.size() ? gSystemColors[index] : clBlack;
}

void SetSystemColor(int index, TColor rgb) {
  if (index < 0 || index >= kSystemColorCount) return;
  // A system colour must resolve to a plain colour, never to another system colour.
  gSystemColors[std::size_t(index)] = rgb & 0x00FFFFFFu;
}

}  // namespace platform
