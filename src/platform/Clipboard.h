#pragma once
// TClipboard: the desktop's clipboard, which the program fills with pictures
// and texts and reads texts from.

#include <string>

#include "raster/Surface.h"

namespace platform {

class TClipboard {
 public:
  // Puts a copy of the surface's pixels on the clipboard as an image carrying
  // `text` under `key` (a PNG text chunk where the picture is taken as PNG);
  // EOutOfMemory where the copy cannot be made.
  void SetPicture(const TSurface& surface, const std::string& key, const std::string& text);

  void SetText(const std::string& text);
  // The clipboard's plain text; else the text an image on it carries under
  // `key`; else empty. At most `limit` bytes are taken: a longer text gives
  // its first `limit` + 1, so the caller can tell it was longer.
  std::string Text(const std::string& pictureKey, std::size_t limit) const;
};

// The application's clipboard.
TClipboard* Clipboard();

}  // namespace platform
