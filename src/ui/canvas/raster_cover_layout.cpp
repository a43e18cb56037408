/*
 * Works out where a sticker's image lands in its placement's box and draws it there through a
 * clip. The image rectangle and the clip are computed separately from the same box, so scaling or
 * shifting the artwork moves the picture and leaves its window still. The short paint builds the
 * clip and passes it to the longer one, which draws in whatever frame the painter already has;
 * placementBoxTransform supplies the frame that puts the box on the sheet.
 */
#include "ui/canvas/raster_cover_layout.h"

#include <algorithm>

#include "render/artwork_fill.h"
#include "ui/canvas/raster_cover_clip_shape.h"

namespace glimra {
namespace {

// Below this the artwork would vanish; a scale of zero or less is taken as this.
constexpr double kMinimumRasterScale = 0.05;

}  // namespace

bool RasterCoverLayout::cropsToCutLines() const {
  return sticker.cropRasterToCutLine && sticker.hasCustomCutPath();
}

std::optional<std::vector<CutPath>> RasterCoverLayout::clipOutlines() const {
  if (!cropsToCutLines()) return std::nullopt;
  return sticker.rasterClipPaths(placement.sizeMM());
}

QPainterPath RasterCoverLayout::clipPath() const {
  const QRectF box(0, 0, placement.size.width, placement.size.height);
  QPainterPath path = RasterCoverClipShape{clipOutlines(), {0, 0, 1, 1}}.path(box);
  path.setFillRule(Qt::WindingFill);
  return path;
}

QRectF RasterCoverLayout::imageRect(QSizeF imageSize) const {
  const double w = placement.size.width;
  const double h = placement.size.height;
  // An image without area gives an empty rectangle, which paint takes as nothing to draw.
  if (!(imageSize.width() > 0) || !(imageSize.height() > 0)) return {};
  const QSizeF drawn = artworkFillSize(sticker, imageSize, QSizeF(w, h)) *
                       std::max(placement.rasterScale, kMinimumRasterScale);
  // Offsets are fractions of the box, not points: in a box 200 wide, an offset of 0.1 puts the
  // image's centre at 100 + 20 = 120.
  const QPointF centre(w / 2 + w * placement.rasterOffsetX, h / 2 + h * placement.rasterOffsetY);
  return {centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn};
}

void RasterCoverLayout::paint(QPainter& painter, const QImage& image) const {
  // Tested before clipPath() runs, so a null image does not pay for the outlines.
  if (image.isNull()) return;
  paint(painter, image, clipPath());
}

void RasterCoverLayout::paint(QPainter& painter, const QImage& image,
                              const QPainterPath& clip) const {
  if (image.isNull()) return;
  const QRectF target = imageRect(QSizeF(image.size()));
  if (target.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Intersecting keeps a clip the caller has already set; the default operation would replace it.
  painter.setClipPath(clip, Qt::IntersectClip);
  painter.drawImage(target, image);
  painter.restore();
}

QTransform placementBoxTransform(const Placement& placement) {
  QTransform transform;
  // Each call applies before the ones already made, so a point is first moved to put the box's
  // centre at the origin, then rotated, then carried to the position. Reordering the calls would
  // turn the box about another point.
  transform.translate(placement.position.x, placement.position.y);
  transform.rotateRadians(placement.rotation);
  transform.translate(-placement.size.width / 2, -placement.size.height / 2);
  return transform;
}

}  // namespace glimra
