#pragma once
// Colours as the form framework stores them: 0x00BBGGRR, or a system colour
// (high byte 0x80, low byte the system colour's index), resolved by ColorToRGB.

#include <cstdint>

namespace platform {

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor kSystemColorFlag = 0x80000000;
constexpr TColor clBtnFace = kSystemColorFlag | 15;
constexpr TColor clBtnShadow = kSystemColorFlag | 16;
constexpr TColor clWindowText = kSystemColorFlag | 8;
constexpr TColor clBtnHighlight = kSystemColorFlag | 20;

constexpr TColor RGB(int red, int green, int blue) {
  return TColor(red & 0xFF) | (TColor(green & 0xFF) << 8) | (TColor(blue & 0xFF) << 16);
}
constexpr int GetRValue(TColor color) { return int(color & 0xFF); }
constexpr int GetGValue(TColor color) { return int((color >> 8) & 0xFF); }
constexpr int GetBValue(TColor color) { return int((color >> 16) & 0xFF); }

// Resolves a system colour to its 0x00BBGGRR value; plain colours come back unchanged.
// System colours are looked up in a table that the windowing side may fill from the
// desktop's palette (SetSystemColor); until then they have classic defaults.
TColor ColorToRGB(TColor color);
void SetSystemColor(int index, TColor rgb);

// A surface pixel: 0xFFRRGGBB, the layout the screen path copies without conversion.
using TPixel = std::uint32_t;

inline TPixel ColorToPixel(TColor color) {
  if (color & kSystemColorFlag) color = ColorToRGB(color);
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline TColor PixelToColor(TPixel pixel) {
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

}  // namespace platform
