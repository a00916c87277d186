#pragma once
// TPngEncoder: a surface's pixels as a PNG picture (opaque RGB, 8 bits per
// channel), ready to be written to a file.

#include <string>

#include "raster/Surface.h"

namespace platform {

class TPngEncoder {
 public:
  static std::string Encode(const TSurface& surface);
};

}  // namespace platform
