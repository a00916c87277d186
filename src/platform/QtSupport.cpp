/*
 * Builds Qt fonts from the layer's, passing the face name through the substitutes first.
 */
#include "QtSupport.h"

#include <algorithm>

#include "Application.h"

namespace platform {

QString ResolveFontFamily(const std::string& name) {
  // An empty name is looked up as "Default"; if that has no substitute, Qt gets the empty name.
  const std::string face = name.empty() ? "Default" : name;
  for (const TFontSubstitute& substitute : TApplication::FontSubstitutes())
    if (substitute.Face == face) return ToQString(substitute.Family);
  return ToQString(name);
}

QFont ToQFont(const TFont& font) {
  QFont result(ResolveFontFamily(font.Name));
  // The sign is dropped: -13 and 13 both give 13 pixels. Height 0 gives 1, as Qt needs a size
  // above zero.
  result.setPixelSize(std::max(1, font.Height < 0 ? -font.Height : font.Height));
  result.setBold(font.Style & fsBold);
  result.setItalic(font.Style & fsItalic);
  result.setUnderline(font.Style & fsUnderline);
  result.setStrikeOut(font.Style & fsStrikeOut);
  return result;
}

}  // namespace platform
