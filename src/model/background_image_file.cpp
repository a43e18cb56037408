#include "model/background_image_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>

#include "model/heif_image.h"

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

bool isRegularFileWithinLimit(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0 && info.size() <= kMaxBackgroundImageFileBytes;
}

}  // namespace

std::optional<QByteArray> readBackgroundImageFile(const QString& path) {
  if (!isRegularFileWithinLimit(path)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The size may have changed since it was checked: read no more than the cap allows.
  QByteArray bytes = file.read(kMaxBackgroundImageFileBytes + 1);
  if (bytes.isEmpty() || bytes.size() > kMaxBackgroundImageFileBytes) return std::nullopt;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly) || !decodesAsImage(buffer, path)) return std::nullopt;
  return bytes;
}

// Probes the file where it lies: drawing a sheet asks this on every render, and reading the
// whole file into memory for it would cost far more than the scaled-down decode.
bool isUsableBackgroundImageFile(const QString& path) {
  if (!isRegularFileWithinLimit(path)) return false;
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && decodesAsImage(file, path);
}

bool isSafeFileExtension(std::string_view extension) {
  if (extension.empty() || extension.size() > 10) return false;
  return std::all_of(extension.begin(), extension.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace glimra
