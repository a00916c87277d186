#pragma once
// TClipboard: the desktop's clipboard, which the program fills with pictures.

#include "platform/raster/Surface.h"

namespace platform {

class TClipboard {
 public:
  // Puts a copy of the surface's pixels on the clipboard as an image;
  // EOutOfMemory where the copy cannot be made.
  void SetPicture(const TSurface& surface);
};

// The application's clipboard.
TClipboard* Clipboard();

}  // namespace platform
