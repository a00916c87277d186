#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "SurfaceImage.h"

namespace platform {

void TClipboard::SetPicture(const TSurface& surface) {
  // A deep copy: the surface goes on changing while the image stays offered.
  // Qt gives a null image where it cannot get the pixels for one; the
  // clipboard then keeps what it had.
  const QImage copy = SurfaceImage(surface).copy();
  if (copy.isNull())
    throw EOutOfMemory::ForCopy(surface.Name(), "to put on the clipboard", surface.Width(), surface.Height());
  QGuiApplication::clipboard()->setImage(copy);
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace platform
