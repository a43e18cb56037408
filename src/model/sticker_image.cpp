#include <libheif/heif.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <memory>

#include "model/sticker.h"

namespace glimra {
namespace {

constexpr double kPointsPerInch = 96;

// Shrinks (never grows) `size` to fit in `fitting`.
Size fitted(Size size, Size fitting) {
  const double factor = std::min({1.0, fitting.width / size.width, fitting.height / size.height});
  return {size.width * factor, size.height * factor};
}

Size rounded(Size size) {
  return {std::round(size.width), std::round(size.height)};
}

bool isHeif(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(64);
  return heif_check_filetype(reinterpret_cast<const std::uint8_t*>(head.constData()),
                             static_cast<int>(head.size())) == heif_filetype_yes_supported;
}

// The primary image's stored size, read from the container's boxes without decoding.
std::optional<Size> heifPixelSize(const QString& path) {
  const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                            &heif_context_free);
  if (!context) return std::nullopt;
  const QByteArray name = QFile::encodeName(path);
  if (heif_context_read_from_file(context.get(), name.constData(), nullptr).code != heif_error_Ok) {
    return std::nullopt;
  }
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok)
    return std::nullopt;
  const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
      raw, &heif_image_handle_release);
  return Size{static_cast<double>(heif_image_handle_get_ispe_width(handle.get())),
              static_cast<double>(heif_image_handle_get_ispe_height(handle.get()))};
}

// The size the file's header states, without decoding the pixels.
std::optional<Size> headerPixelSize(const QString& path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  if (size.isValid())
    return Size{static_cast<double>(size.width()), static_cast<double>(size.height())};
  if (isHeif(path)) return heifPixelSize(path);
  return std::nullopt;
}

// The size of the decoded image, for files whose header does not say.
std::optional<Size> decodedImageSize(const QString& path) {
  const QImage image = QImageReader(path).read();
  if (image.isNull()) return std::nullopt;
  return Size{static_cast<double>(image.width()), static_cast<double>(image.height())};
}

}  // namespace

std::optional<Size> Sticker::imagePixelSize() const {
  if (!fileURL) return std::nullopt;
  const QString path = QString::fromStdString(*fileURL);
  if (auto size = headerPixelSize(path)) return size;
  return decodedImageSize(path);
}

Size Sticker::initialPlacementSize(Size fitting, bool unbounded, double dpi) const {
  if (preferredPlacementSize && preferredPlacementSize->width > 0 &&
      preferredPlacementSize->height > 0) {
    return unbounded ? *preferredPlacementSize : fitted(*preferredPlacementSize, fitting);
  }
  if (const auto pixels = imagePixelSize(); pixels && pixels->width > 0 && pixels->height > 0) {
    const double scale = kPointsPerInch / std::max(1.0, dpi);
    Size size{pixels->width * scale, pixels->height * scale};
    // A tiny image still starts at least 20 points on its shorter side.
    const double shorter = std::min(size.width, size.height);
    if (shorter < 20) {
      const double lift = 20 / std::max(shorter, 1.0);
      size = {size.width * lift, size.height * lift};
    }
    return rounded(unbounded ? size : fitted(size, fitting));
  }
  const auto loaded = fileURL ? decodedImageSize(QString::fromStdString(*fileURL)) : std::nullopt;
  if (!loaded || !(loaded->width > 0 && loaded->height > 0)) return {96, 96};
  const double scale = std::min(96 / loaded->width, 96 / loaded->height);
  return rounded({loaded->width * scale, loaded->height * scale});
}

}  // namespace glimra
