/*
 * Maps cut outlines from a unit box onto a rectangle as one painter path, or gives back the plain
 * rectangle when there is no outline list or no cover to divide by.
 */
#include "ui/canvas/raster_cover_clip_shape.h"

namespace glimra {

QPainterPath RasterCoverClipShape::path(const QRectF& rect) const {
  QPainterPath result;
  // Written as negated comparisons so that a NaN cover size also takes this exit; `<= 0` would let
  // it through to the divisions below.
  if (!paths || !(cover.width > 0) || !(cover.height > 0)) {
    result.addRect(rect);
    return result;
  }
  // With a cover that starts at 0.25 and is 0.5 wide, x = 0.5 maps to (0.5 - 0.25) / 0.5, halfway
  // across the rectangle.
  const auto mapped = [&](Point p) {
    return QPointF((p.x - cover.minX()) / cover.width * rect.width(),
                   (p.y - cover.minY()) / cover.height * rect.height());
  };
  for (const CutPath& cutPath : *paths) {
    for (const Subpath& subpath : cutPath.subpaths) {
      const std::size_t count = subpath.segmentCount();
      if (count == 0) continue;
      QPainterPath outline;
      outline.moveTo(mapped(subpath.nodes.front().point));
      for (std::size_t i = 0; i < count; ++i) {
        const CubicSegment segment = subpath.segment(i);
        outline.cubicTo(mapped(segment.control1), mapped(segment.control2), mapped(segment.end));
      }
      if (subpath.isClosed) outline.closeSubpath();
      result.addPath(outline);
    }
  }
  return result;
}

}  // namespace glimra
