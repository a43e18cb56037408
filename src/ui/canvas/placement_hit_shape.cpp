#include "ui/canvas/placement_hit_shape.h"

#include <QPainterPath>

#include "ui/canvas/canvas_press_target.h"
#include "ui/canvas/raster_cover_clip_shape.h"

namespace glimra {
std::optional<std::vector<CutPath>> hitCropPaths(const Placement& placement,
                                                 const Sticker* sticker) {
  if (!sticker || !sticker->cropRasterToCutLine || !sticker->hasCustomCutPath()) {
    return std::nullopt;
  }
  return sticker->rasterClipPaths(placement.sizeMM());
}

bool placementHit(const Placement& placement, const Sticker* sticker, Point sheetPoint) {
  if (!placementContains(placement, sheetPoint)) return false;
  const auto paths = hitCropPaths(placement, sticker);
  if (!paths) return true;
  const double w = placement.size.width, h = placement.size.height;
  QPainterPath shape = RasterCoverClipShape{*paths}.path(QRectF(0, 0, w, h));
  shape.setFillRule(Qt::WindingFill);
  const Point normalized = placement.normalizedPoint(sheetPoint);
  return shape.contains(QPointF(normalized.x * w, normalized.y * h));
}

}  // namespace glimra
