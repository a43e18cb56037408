#include "ui/kit/soft_shadow.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace glimra {
namespace {

// One box pass of half-width `radius` along rows (`horizontal`) or columns of the alpha plane.
void boxPass(std::vector<float>& alpha, int width, int height, int radius, bool horizontal) {
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  std::vector<float> line(static_cast<std::size_t>(length));
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> float& {
      const int x = horizontal ? i : l;
      const int y = horizontal ? l : i;
      return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    };
    auto clamped = [&](int i) { return i < 0 || i >= length ? 0.0f : at(i); };
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += clamped(i);
    for (int i = 0; i < length; ++i) {
      line[static_cast<std::size_t>(i)] = sum * scale;
      sum += clamped(i + radius + 1) - clamped(i - radius);
    }
    for (int i = 0; i < length; ++i) at(i) = line[static_cast<std::size_t>(i)];
  }
}

}  // namespace

void blurAlpha(QImage& mask, qreal sigma) {
  if (sigma < 0.25 || mask.isNull() || mask.format() != QImage::Format_Alpha8) return;
  const int width = mask.width();
  const int height = mask.height();
  // Three boxes of width w = 2r + 1 have the variance of a Gaussian with sigma² = (w² − 1) / 4.
  const int radius =
      std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  std::vector<float> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uchar* row = mask.constScanLine(y);
    for (int x = 0; x < width; ++x) alpha[static_cast<std::size_t>(y * width + x)] = row[x];
  }
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(alpha, width, height, radius, true);
    boxPass(alpha, width, height, radius, false);
  }
  for (int y = 0; y < height; ++y) {
    uchar* row = mask.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const float a = alpha[static_cast<std::size_t>(y * width + x)];
      row[x] = static_cast<uchar>(std::clamp(std::lround(a), 0L, 255L));
    }
  }
}

void paintSoftShadow(QPainter& painter, const QPainterPath& path, const QColor& color,
                     qreal blurRadius, QPointF offset) {
  if (path.isEmpty() || color.alpha() == 0) return;
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const qreal margin = std::ceil(blurRadius * 2 + 1);
  const QRectF area = path.boundingRect().adjusted(-margin, -margin, margin, margin);
  QImage mask((area.size() * ratio).toSize(), QImage::Format_Alpha8);
  if (mask.isNull()) return;
  mask.fill(0);
  {
    QPainter silhouette(&mask);
    silhouette.setRenderHint(QPainter::Antialiasing);
    silhouette.scale(ratio, ratio);
    silhouette.translate(-area.topLeft());
    silhouette.fillPath(path, Qt::black);
  }
  // A shadow radius reads as about two standard deviations of its blur.
  blurAlpha(mask, blurRadius / 2 * ratio);
  QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(color);
  {
    QPainter tint(&shadow);
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tint.drawImage(0, 0, mask);
  }
  shadow.setDevicePixelRatio(ratio);
  painter.drawImage(area.topLeft() + offset, shadow);
}

}  // namespace glimra
