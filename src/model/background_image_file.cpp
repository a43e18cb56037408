#include "model/background_image_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>

#include "model/heif_image.h"
#include "platform/file_io.h"

namespace glimra {
namespace {

// Enough to prove the data decodes without paying for a full-size image on every save.
constexpr int kProbeSide = 64;
constexpr qint64 kMaxHeifPixels = qint64{100} * 1000 * 1000;

bool decodesAsImage(QIODevice& device, const QString& path) {
  QImageReader reader(&device);
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) {
    reader.setScaledSize(
        size.scaled(kProbeSide, kProbeSide, Qt::KeepAspectRatio).expandedTo({1, 1}));
  }
  if (!reader.read().isNull()) return true;
  return HeifImage::isHeif(path) && !HeifImage::decode(path, kMaxHeifPixels).isNull();
}

}  // namespace

std::optional<QByteArray> readBackgroundImageFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  try {
    QByteArray bytes = readFile(path, kMaxBackgroundImageFileBytes);
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly) || !decodesAsImage(buffer, path)) return std::nullopt;
    return bytes;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Probes the file where it lies: drawing a sheet asks this on every render, and reading the
// whole file into memory for it would cost far more than the scaled-down decode.
bool isUsableBackgroundImageFile(const QString& path) {
  if (path.isEmpty()) return false;
  try {
    const auto file = openRegularFile(path, kMaxBackgroundImageFileBytes);
    return file->size() > 0 && decodesAsImage(*file, path);
  } catch (const FileError&) {
    return false;
  }
}

bool isSafeFileExtension(std::string_view extension) {
  if (extension.empty() || extension.size() > 10) return false;
  return std::all_of(extension.begin(), extension.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace glimra
