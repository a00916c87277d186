#pragma once
// A surface seen as a Qt image, without copying: valid while the surface is
// unchanged. Used inside the platform layer only.

#include <QImage>

#include "raster/Surface.h"

namespace platform {

inline QImage SurfaceImage(const TSurface& surface) {
  return QImage(reinterpret_cast<const uchar*>(surface.Pixels()), surface.Width(), surface.Height(),
                qsizetype(surface.Width()) * 4, QImage::Format_RGB32);
}

}  // namespace platform
