#include "ui/canvas/cut_stroke_style.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <optional>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_scene.h"
#include "ui/kit/color.h"

namespace glimra {
namespace {

constexpr double kPerfOpacity = 0.9;
constexpr double kKissOpacity = 0.85;
constexpr double kMiterLimit = 10;
constexpr qint64 kLargestLayerPixels = qint64(4096) * 4096;

bool isHighlighted(const SheetScene& scene, const Placement& placement,
                   const ResolvedPlacementCut& cut) {
  if (!scene.selection.contains(placement.id)) return false;
  const auto& selectedLayer = scene.selectedCutLayerID;
  return !cut.sourceLayerID || !selectedLayer || *cut.sourceLayerID == *selectedLayer;
}

QPen cutPen(const ResolvedPlacementCut& cut, bool highlighted, const CutStrokeStyle& style) {
  // The cut colours are fixed: the same in either look.
  const Color& color = cut.perfCut ? Color::perfCutStroke() : Color::kissCutStroke();
  const double opacity = cut.perfCut ? kPerfOpacity : kKissOpacity;
  const double width = cut.perfCut ? (highlighted ? style.perfHighlightedWidth : style.perfWidth)
                                   : (highlighted ? style.kissHighlightedWidth : style.kissWidth);
  QPen pen(color.withOpacity(opacity).resolved(Appearance::light), width, Qt::SolidLine,
           Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(kMiterLimit);
  if (cut.perfCut && width > 0) {
    // Qt measures dashes in line widths.
    pen.setDashPattern({style.dashLength / width, style.dashGap / width});
    pen.setDashOffset(0);
  }
  return pen;
}

// Rings that lie on one another (a blend drawn as dozens of copies of one shape) must not
// darken where they overlap, as one stroke of them all would not: rings of one cut are stroked
// opaque onto a layer of their own, which is then laid on at the pen's opacity.
void strokeRings(QPainter& painter, const std::vector<QPainterPath>& rings, const QRectF& reached,
                 const QPen& pen) {
  if (rings.empty()) return;
  painter.setPen(pen);
  const double opacity = pen.color().alphaF();
  const QTransform toDevice = painter.deviceTransform();
  QRect area = toDevice.mapRect(reached).toAlignedRect();
  if (painter.hasClipping()) {
    area &= toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
  }
  QPaintDevice* device = painter.device();
  // A layer larger than any tile drawn is not worth its memory: such a cut is stroked as it is.
  if (rings.size() == 1 || opacity >= 1 || !device ||
      qint64(area.width()) * area.height() > kLargestLayerPixels) {
    for (const QPainterPath& ring : rings) painter.drawPath(ring);
    return;
  }
  if (area.isEmpty()) return;
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::Antialiasing);
    layerPainter.setBrush(Qt::NoBrush);
    layerPainter.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
    QPen opaque = pen;
    QColor color = pen.color();
    color.setAlphaF(1);
    opaque.setColor(color);
    layerPainter.setPen(opaque);
    for (const QPainterPath& ring : rings) layerPainter.drawPath(ring);
  }
  const double ratio = device->devicePixelRatioF();
  layer.setDevicePixelRatio(ratio);
  painter.save();
  painter.resetTransform();
  painter.setOpacity(painter.opacity() * opacity);
  painter.drawImage(QPointF(area.x() / ratio, area.y() / ratio), layer);
  painter.restore();
}

}  // namespace

CutStrokeStyle CutStrokeStyle::dividedBy(double factor) const {
  return {kissWidth / factor,  kissHighlightedWidth / factor,
          perfWidth / factor,  perfHighlightedWidth / factor,
          dashLength / factor, dashGap / factor};
}

void strokePlacementCuts(QPainter& painter, const SheetScene& scene, const Placement& placement,
                         const Placement& drawnThrough, const CutStrokeStyle& style,
                         const std::vector<ResolvedPlacementCut>* cuts) {
  if (!placement.visible) return;
  const Sticker* sticker = scene.sticker(placement.stickerID);
  if (!sticker) return;
  // The path editor draws the edited sticker's outline itself.
  if (scene.pathEditStickerID == sticker->id) return;
  const std::vector<ResolvedPlacementCut> resolved =
      cuts ? std::vector<ResolvedPlacementCut>()
           : PlacementCutResolver::resolvedCuts(placement, *sticker);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Rings wholly outside what is painted are not stroked at all: zoomed in on a detailed
  // drawing, most of them are.
  const std::optional<QRectF> painted =
      painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt;
  for (const ResolvedPlacementCut& cut : cuts ? *cuts : resolved) {
    if (cut.path.nodeCount() < 2) continue;
    const QPen pen = cutPen(cut, isHighlighted(scene, placement, cut), style);
    const double reach = pen.widthF() * kMiterLimit;
    // Ring by ring: the stroke of one path of hundreds of rings costs many times more.
    std::vector<QPainterPath> rings;
    QRectF reached;
    for (QPainterPath& ring : cut.path.subpathPainterPaths(drawnThrough)) {
      const QRectF ringReach = ring.controlPointRect().adjusted(-reach, -reach, reach, reach);
      if (painted && !painted->intersects(ringReach)) continue;
      reached |= ringReach;
      rings.push_back(std::move(ring));
    }
    strokeRings(painter, rings, reached, pen);
  }
  painter.restore();
}

}  // namespace glimra
