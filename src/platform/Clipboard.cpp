#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "SurfaceImage.h"

namespace platform {

void TClipboard::SetPicture(const TSurface& surface) {
  // A deep copy: the surface goes on changing while the image stays offered.
  QGuiApplication::clipboard()->setImage(SurfaceImage(surface).copy());
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace platform
