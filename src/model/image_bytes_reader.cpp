/*
 * Puts the bytes in a buffer opened before the reader gets it, then asks that reader its format.
 */
#include "model/image_bytes_reader.h"

namespace glimra {

ImageBytesReader::ImageBytesReader(const QByteArray& bytes) {
  buffer_.setData(bytes);
  buffer_.open(QIODevice::ReadOnly);
  reader_.setDevice(&buffer_);
}

bool ImageBytesReader::isDrawing() {
  const QByteArray format = reader_.format();
  return format == "svg" || format == "svgz";
}

}  // namespace glimra
