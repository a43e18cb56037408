#include "ui/canvas/sheet_preview_png.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/canvas/sheet_render_view.h"

namespace glimra {
namespace {

// An export of a large custom sheet at a high scale must not exhaust memory: 100 million
// pixels (400 MB) is far beyond any real sheet at print resolution.
constexpr double kMaximumPixels = 100e6;

bool isPositiveFinite(double value) {
  return std::isfinite(value) && value > 0;
}

}  // namespace

QImage renderSheetImage(const SheetRenderView& view, double scale) {
  const Size sheet = view.scene.sheetSettings.sizePoints();
  if (!isPositiveFinite(sheet.width) || !isPositiveFinite(sheet.height)) return {};
  if (!isPositiveFinite(scale)) return {};
  const double width = std::max(1.0, std::round(sheet.width * scale));
  const double height = std::max(1.0, std::round(sheet.height * scale));
  if (!std::isfinite(width * height) || width * height > kMaximumPixels) return {};

  QImage image(static_cast<int>(width), static_cast<int>(height),
               QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The whole pixel size holds the whole sheet, so the paper reaches every edge.
  painter.scale(width / sheet.width, height / sheet.height);
  view.paint(painter);
  painter.end();
  return image;
}

std::optional<QByteArray> renderSheetPreviewPNG(const SheetRenderView& view, int maxDimension) {
  const Size sheet = view.scene.sheetSettings.sizePoints();
  if (!isPositiveFinite(sheet.width) || !isPositiveFinite(sheet.height)) return std::nullopt;
  const double scale = std::min(1.0, maxDimension / std::max(sheet.width, sheet.height));
  return pngData(renderSheetImage(view, scale));
}

}  // namespace glimra
