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

bool decodesAsImage(const QByteArray& bytes, const QString& path) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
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
  const QFileInfo info(path);
  if (!info.isFile() || info.size() <= 0 || info.size() > kMaxBackgroundImageFileBytes)
    return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The size may have changed since it was checked: read no more than the cap allows.
  QByteArray bytes = file.read(kMaxBackgroundImageFileBytes + 1);
  if (bytes.isEmpty() || bytes.size() > kMaxBackgroundImageFileBytes) return std::nullopt;
  if (!decodesAsImage(bytes, path)) return std::nullopt;
  return bytes;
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
