/*
 * Decides whether a click lands on a placement: first the turned box, then, for a sticker cropped
 * to its own cut line, the clip in the box's frame. The two placementHit overloads differ only in
 * where the clip comes from.
 */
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

namespace {

bool insideClip(const Placement& placement, const QPainterPath& clip, Point sheetPoint) {
  // The normalized point times the size is the box's frame: (0.5, 0.25) on a 200 by 100 box is
  // (100, 25).
  const Point normalized = placement.normalizedPoint(sheetPoint);
  return clip.contains(
      QPointF(normalized.x * placement.size.width, normalized.y * placement.size.height));
}

}  // namespace

bool placementHit(const Placement& placement, const Sticker* sticker, Point sheetPoint) {
  // Artwork that shows beyond the box takes no clicks there.
  if (!placementContains(placement, sheetPoint)) return false;
  const auto paths = hitCropPaths(placement, sticker);
  if (!paths) return true;
  QPainterPath clip =
      RasterCoverClipShape{*paths}.path(QRectF(0, 0, placement.size.width, placement.size.height));
  // Under Qt's default odd-even rule, the overlap of two outlines would be a hole.
  clip.setFillRule(Qt::WindingFill);
  return insideClip(placement, clip, sheetPoint);
}

bool placementHit(const Placement& placement, const Sticker* sticker, Point sheetPoint,
                  const std::optional<QPainterPath>& knownClip) {
  if (!placementContains(placement, sheetPoint)) return false;
  // The crop conditions match those in hitCropPaths; change them together.
  if (!sticker || !sticker->cropRasterToCutLine || !sticker->hasCustomCutPath() || !knownClip) {
    return true;
  }
  return insideClip(placement, *knownClip, sheetPoint);
}

}  // namespace glimra
