#pragma once
// A control's font: a face name, a height in pixels (negative: the character
// height, as the form stores it) and a style.

#include <cstdint>
#include <string>

#include "raster/Color.h"

namespace platform {

using TFontStyles = std::uint8_t;
constexpr TFontStyles fsBold = 1 << 0;
constexpr TFontStyles fsItalic = 1 << 1;
constexpr TFontStyles fsUnderline = 1 << 2;
constexpr TFontStyles fsStrikeOut = 1 << 3;

struct TFont {
  std::string Name = "Default";
  int Height = -11;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// A face name as a form stores it, and the font family to draw it with. The
// face "Default" stands for the form's default font (an empty name too).
struct TFontSubstitute {
  std::string Face;
  std::string Family;
};

inline TFont MakeFont(std::string name, int height, TFontStyles style) {
  TFont font;
  font.Name = std::move(name);
  font.Height = height;
  font.Style = style;
  return font;
}

}  // namespace platform
