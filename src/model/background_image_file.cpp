#include "model/background_image_file.h"

#include <QImage>
#include <algorithm>

#include "model/heif_image.h"
#include "model/image_bytes_reader.h"
#include "platform/file_io.h"

namespace glimra {
namespace {

// Enough to prove the data decodes without paying for a full-size image on every save.
constexpr int kProbeSide = 64;
constexpr qint64 kMaxHeifPixels = qint64{100} * 1000 * 1000;

bool decodesAsImage(const QByteArray& bytes) {
  ImageBytesReader reader(bytes);
  const QSize size = reader->size();
  if (size.isValid() && !size.isEmpty()) {
    reader->setScaledSize(
        size.scaled(kProbeSide, kProbeSide, Qt::KeepAspectRatio).expandedTo({1, 1}));
  }
  if (!reader->read().isNull()) return true;
  return !HeifImage::decode(bytes, kMaxHeifPixels).isNull();
}

}  // namespace

std::optional<QByteArray> readBackgroundImageFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  try {
    // Read whole with plain reads and decoded from memory, as every image file is
    // (image_file_bytes.h).
    QByteArray bytes = readFile(path, kMaxBackgroundImageFileBytes);
    if (bytes.isEmpty() || !decodesAsImage(bytes)) return std::nullopt;
    return bytes;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

bool isUsableBackgroundImageFile(const QString& path) {
  return readBackgroundImageFile(path).has_value();
}

bool isSafeFileExtension(std::string_view extension) {
  if (extension.empty() || extension.size() > 10) return false;
  return std::all_of(extension.begin(), extension.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace glimra
