/*
 * Encodes a surface in memory, throwing when Qt cannot write the PNG.
 */
#include "PngEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <stdexcept>

#include "SurfaceImage.h"

namespace platform {

std::string TPngEncoder::Encode(const TSurface& surface) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!SurfaceImage(surface).save(&buffer, "PNG")) throw std::runtime_error("Could not encode the picture as PNG");
  // The length is passed explicitly because PNG data contains zero bytes, which would otherwise
  // end the string.
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

}  // namespace platform
