#include "ui/kit/soft_shadow.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>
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

// The shadow of `path` over `area`, in device pixels at `ratio`.
QImage blurredShadow(const QPainterPath& path, const QRectF& area, const QColor& color,
                     qreal blurRadius, qreal ratio) {
  QImage mask((area.size() * ratio).toSize(), QImage::Format_Alpha8);
  if (mask.isNull()) return {};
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
  return shadow;
}

// What makes one shadow image: the path's elements from the area's corner, so the same shape
// anywhere gives the same key; empty off the GUI thread, where Qt's pixmap cache does not
// serve.
QString shadowKey(const QPainterPath& path, QPointF origin, const QColor& color, qreal blurRadius,
                  qreal ratio) {
  if (QCoreApplication::instance() == nullptr ||
      QThread::currentThread() != QCoreApplication::instance()->thread()) {
    return {};
  }
  QCryptographicHash hash(QCryptographicHash::Sha1);
  const auto add = [&hash](auto value) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
  };
  add(color.rgba64());
  add(blurRadius);
  add(ratio);
  add(path.fillRule());
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element element = path.elementAt(i);
    add(element.type);
    add(element.x - origin.x());
    add(element.y - origin.y());
  }
  return QStringLiteral("glimra-soft-shadow-") + QString::fromLatin1(hash.result().toHex());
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
  // Thumbs, knobs and segments repaint the same shadow again and again, often only moved:
  // the blur is made once per shape, colour and scale.
  const QString key = shadowKey(path, area.topLeft(), color, blurRadius, ratio);
  QPixmap cached;
  if (!key.isEmpty() && QPixmapCache::find(key, &cached)) {
    painter.drawPixmap(area.topLeft() + offset, cached);
    return;
  }
  const QImage shadow = blurredShadow(path, area, color, blurRadius, ratio);
  if (shadow.isNull()) return;
  if (key.isEmpty()) {
    painter.drawImage(area.topLeft() + offset, shadow);
    return;
  }
  cached = QPixmap::fromImage(shadow);
  QPixmapCache::insert(key, cached);
  painter.drawPixmap(area.topLeft() + offset, cached);
}

}  // namespace glimra
