/*
 * Outlines a rectangle just inside its edges in two colours, and leaves the painter's pen changed.
 */
#include "Frame3D.h"

#include <QPainter>

#include "QtSupport.h"

namespace platform::detail {

void DrawFrame3D(QPainter& painter, const TRect& rect, TColor topLeft, TColor bottomRight) {
  if (rect.IsEmpty()) return;
  // drawLine includes its end point, so Right 10 means last column 9.
  const int right = rect.Right - 1;
  const int bottom = rect.Bottom - 1;
  painter.setPen(ToQColor(topLeft));
  painter.drawLine(rect.Left, rect.Top, right, rect.Top);
  painter.drawLine(rect.Left, rect.Top, rect.Left, bottom);
  // Drawn second, this colour wins the top-right and bottom-left corners.
  painter.setPen(ToQColor(bottomRight));
  painter.drawLine(right, rect.Top, right, bottom);
  painter.drawLine(rect.Left, bottom, right, bottom);
}

}  // namespace platform::detail
