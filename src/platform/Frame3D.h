#pragma once
// The one-pixel 3D frame of panels and bevels. Inside the platform layer only.

#include "raster/Color.h"
#include "raster/Types.h"

class QPainter;

namespace platform::detail {

// Draws a one-pixel 3D frame just inside `rect`: `topLeft` on the top and left
// edges, `bottomRight` on the others.
void DrawFrame3D(QPainter& painter, const TRect& rect, TColor topLeft, TColor bottomRight);

}  // namespace platform::detail
