#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "QtSupport.h"
#include "SurfaceImage.h"

namespace platform {

namespace {

// A deep copy: the surface goes on changing while the image stays offered.
// Qt gives a null image where it cannot get the pixels for one; the
// clipboard then keeps what it had.
QImage CopyForClipboard(const TSurface& surface) {
  QImage copy = SurfaceImage(surface).copy();
  if (copy.isNull())
    throw EOutOfMemory::ForCopy(surface.Name(), "to put on the clipboard", surface.Width(), surface.Height());
  return copy;
}

std::string Limited(const QByteArray& bytes, std::size_t limit) {
  return std::string(bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), limit + 1));
}

}  // namespace

void TClipboard::SetPicture(const TSurface& surface, const std::string& key, const std::string& text) {
  QImage copy = CopyForClipboard(surface);
  copy.setText(ToQString(key), ToQString(text));
  QGuiApplication::clipboard()->setImage(copy);
}

void TClipboard::SetText(const std::string& text) { QGuiApplication::clipboard()->setText(ToQString(text)); }

std::string TClipboard::Text(const std::string& pictureKey, std::size_t limit) const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return {};
  if (data->hasText()) return Limited(data->text().toUtf8(), limit);
  if (data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    return Limited(image.text(ToQString(pictureKey)).toUtf8(), limit);
  }
  return {};
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace platform
