#pragma once
// Conversions between the layer's value types and Qt's. Inside the platform
// layer only.

#include <QColor>
#include <QFont>
#include <QString>

#include "raster/Color.h"
#include "Font.h"
#include "Object.h"

namespace platform {

inline QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// Shift, Ctrl and Alt of a key or mouse event.
inline TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  return shift;
}

// Face names as the form stores them, resolved through the program's table of
// substitutes (TApplication::SetFontSubstitutes); a face not in it is used as is.
QString ResolveFontFamily(const std::string& name);
QFont ToQFont(const TFont& font);

}  // namespace platform
