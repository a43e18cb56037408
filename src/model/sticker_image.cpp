#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "model/heif_image.h"
#include "model/image_bytes_reader.h"
#include "model/image_file_bytes.h"
#include "model/sheet_units.h"
#include "model/sticker.h"
#include "model/svg_drawing_size.h"

namespace glimra {
namespace {

// Shrinks (never grows) `size` to fit in `fitting`.
Size fitted(Size size, Size fitting) {
  const double factor = std::min({1.0, fitting.width / size.width, fitting.height / size.height});
  return {size.width * factor, size.height * factor};
}

Size rounded(Size size) {
  return {std::round(size.width), std::round(size.height)};
}

// The size the file's header states, without decoding the pixels; a drawing's in its own
// proportion, which the whole pixels Qt states for it do not keep.
struct PixelSize {
  Size size;
  bool drawing = false;
};

std::optional<PixelSize> statedPixelSize(const QByteArray& bytes) {
  ImageBytesReader reader(bytes);
  if (reader.isDrawing()) {
    if (const auto drawing = SVGDrawingSize::of(reader->size(), bytes))
      return PixelSize{{drawing->width(), drawing->height()}, true};
  }
  const QSize size = reader->size();
  if (size.isValid())
    return PixelSize{{static_cast<double>(size.width()), static_cast<double>(size.height())}};
  if (const auto heif = HeifImage::pixelSize(bytes)) return PixelSize{*heif};
  return std::nullopt;
}

// Only the file's beginning is read where it tells the size; a drawing, whose size is known
// once it is parsed, and a file whose header lies further on are read whole.
std::optional<PixelSize> headerPixelSize(const QString& path) {
  const auto head = ImageFileBytes::readHead(path);
  if (!head) return std::nullopt;
  if (head->whole) return statedPixelSize(head->bytes);
  if (!ImageBytesReader(head->bytes).isDrawing()) {
    if (auto size = statedPixelSize(head->bytes)) return size;
  }
  const auto bytes = ImageFileBytes::read(path);
  return bytes ? statedPixelSize(*bytes) : std::nullopt;
}

// The size of the decoded image, for files whose header does not say.
std::optional<Size> decodedImageSize(const QString& path) {
  const auto bytes = ImageFileBytes::read(path);
  if (!bytes) return std::nullopt;
  const QImage image = ImageBytesReader(*bytes)->read();
  if (image.isNull()) return std::nullopt;
  return Size{static_cast<double>(image.width()), static_cast<double>(image.height())};
}

std::optional<PixelSize> pixelSizeOf(const std::optional<std::string>& fileURL) {
  if (!fileURL) return std::nullopt;
  const QString path = QString::fromStdString(*fileURL);
  if (auto size = headerPixelSize(path)) return size;
  if (const auto decoded = decodedImageSize(path)) return PixelSize{*decoded};
  return std::nullopt;
}

}  // namespace

bool Sticker::isDrawingFile(std::string_view path) {
  return QFileInfo(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())))
             .suffix()
             .compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

bool Sticker::imageIsDrawing() const {
  return fileURL && isDrawingFile(*fileURL);
}

std::optional<Size> Sticker::imagePixelSize() const {
  if (const auto pixels = pixelSizeOf(fileURL)) return pixels->size;
  return std::nullopt;
}

Size Sticker::initialPlacementSize(Size fitting, bool unbounded, double dpi) const {
  if (preferredPlacementSize && preferredPlacementSize->width > 0 &&
      preferredPlacementSize->height > 0) {
    return unbounded ? *preferredPlacementSize : fitted(*preferredPlacementSize, fitting);
  }
  if (const auto pixels = pixelSizeOf(fileURL);
      pixels && pixels->size.width > 0 && pixels->size.height > 0) {
    const double scale = kSheetPointsPerInch / std::max(1.0, dpi);
    Size size{pixels->size.width * scale, pixels->size.height * scale};
    // A tiny image still starts at least 20 points on its shorter side.
    const double shorter = std::min(size.width, size.height);
    if (shorter < 20) {
      const double lift = 20 / std::max(shorter, 1.0);
      size = {size.width * lift, size.height * lift};
    }
    size = unbounded ? size : fitted(size, fitting);
    // A drawing keeps its own proportion, which whole points would bend on a small one (13 x 9
    // mm became 29 x 20 points), and its cut and print with it.
    return pixels->drawing ? size : rounded(size);
  }
  const auto loaded = fileURL ? decodedImageSize(QString::fromStdString(*fileURL)) : std::nullopt;
  if (!loaded || !(loaded->width > 0 && loaded->height > 0)) return kSizeWithoutImage;
  const double scale = std::min(96 / loaded->width, 96 / loaded->height);
  return rounded({loaded->width * scale, loaded->height * scale});
}

}  // namespace glimra
