/*
 * Strokes the rings of a cut path one at a time while keeping a translucent pen even where rings
 * overlap. strokeRings drops the rings that cannot be seen and gathers the bounds of the rest;
 * strokeRingPaths then either draws them directly or collects them on an opaque image that is laid
 * down once at the pen's opacity. The painter's state is saved around the whole, so the caller
 * gets it back unchanged.
 */
#include "ui/canvas/ring_stroke.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <optional>
#include <vector>

namespace glimra {
namespace {

// A layer larger than any tile drawn is not worth its memory: such rings are stroked as they are.
constexpr qint64 kLargestLayerPixels = qint64(4096) * 4096;

void strokeRingPaths(QPainter& painter, const std::vector<QPainterPath>& rings,
                     const QRectF& reached, const QPen& pen) {
  if (rings.empty()) return;
  painter.setPen(pen);
  const double opacity = pen.color().alphaF();
  const QTransform toDevice = painter.deviceTransform();
  QRect area = toDevice.mapRect(reached).toAlignedRect();
  // The clip's bounds come in the painter's logical coordinates, so they go through the same
  // transform before they can be compared with device pixels.
  if (painter.hasClipping()) {
    area &= toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
  }
  QPaintDevice* device = painter.device();
  // A layer is pointless for a single ring, or for an opaque pen, whose overlaps cannot darken.
  // The area is multiplied in 64 bits, as a far zoomed ring could overflow an int.
  if (rings.size() == 1 || opacity >= 1 || !device ||
      qint64(area.width()) * area.height() > kLargestLayerPixels) {
    for (const QPainterPath& ring : rings) painter.drawPath(ring);
    return;
  }
  if (area.isEmpty()) return;
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the finished image is drawn.
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::Antialiasing);
    layerPainter.setBrush(Qt::NoBrush);
    // After the usual device transform, the area's top-left corner is shifted to the layer's pixel
    // (0, 0).
    layerPainter.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
    QPen opaque = pen;
    QColor color = pen.color();
    color.setAlphaF(1);
    opaque.setColor(color);
    layerPainter.setPen(opaque);
    for (const QPainterPath& ring : rings) layerPainter.drawPath(ring);
  }
  const double ratio = device->devicePixelRatioF();
  // The layer holds device pixels but drawImage takes logical ones, hence the divisions: at a
  // ratio of 2, an area starting at pixel 300 is drawn at 150 and keeps its resolution.
  layer.setDevicePixelRatio(ratio);
  painter.save();
  painter.resetTransform();
  painter.setOpacity(painter.opacity() * opacity);
  painter.drawImage(QPointF(area.x() / ratio, area.y() / ratio), layer);
  painter.restore();
}

}  // namespace

void strokeRings(QPainter& painter, const CutPath& path, const Placement& placement,
                 const QPen& pen) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Without a clip there are no bounds to test against, so every ring is kept.
  const std::optional<QRectF> painted =
      painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt;
  // A mitred corner reaches this far past its ring's points.
  const double reach = pen.widthF() * std::max(1.0, pen.miterLimit());
  std::vector<QPainterPath> rings;
  QRectF reached;
  for (QPainterPath& ring : path.subpathPainterPaths(placement)) {
    // A curve stays within the bounds of its control points, so this rectangle may be too large
    // but does not cut off a visible part.
    const QRectF ringReach = ring.controlPointRect().adjusted(-reach, -reach, reach, reach);
    if (painted && !painted->intersects(ringReach)) continue;
    reached |= ringReach;
    rings.push_back(std::move(ring));
  }
  strokeRingPaths(painter, rings, reached, pen);
  painter.restore();
}

}  // namespace glimra
