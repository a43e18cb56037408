#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace glimra {

// Qt's image reader over an image file's bytes in memory (see image_file_bytes.h), its format
// told from the bytes alone, as Qt tells it for a file, whose name's extension never wins over
// what its bytes are.
class ImageBytesReader {
 public:
  explicit ImageBytesReader(const QByteArray& bytes);
  ImageBytesReader(const ImageBytesReader&) = delete;
  ImageBytesReader& operator=(const ImageBytesReader&) = delete;

  QImageReader& operator*() { return reader_; }
  QImageReader* operator->() { return &reader_; }

  // Whether the bytes are a drawing (SVG, compressed or not).
  bool isDrawing();

 private:
  QBuffer buffer_;
  QImageReader reader_;
};

}  // namespace glimra
