/*
 * Turns cut paths into a grey picture of the area they cover. The layout comes first: the bounds
 * of all points and handles, widened by a margin, are multiplied by the box's pixel scale to give
 * a raster size. The fill then uses that same layout to move each point from unit-box coordinates
 * to pixels, so both steps must be given the same paths, or shapes outside the region are cut off.
 * Nothing is shared between calls.
 */
#include "geometry/outline_raster.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace glimra {
namespace {

// Rounded half away from zero, 2 below 3, and never above `cap` (which also keeps huge or
// infinite products away from the integer conversion).
int pixelCount(double value, int cap) {
  const double rounded = std::round(value);
  // Negated so that a NaN, for which each comparison is false, also gives the cap instead of
  // reaching the cast.
  if (!(rounded < cap)) return cap;
  return rounded < 3 ? 2 : static_cast<int>(rounded);
}

QPainterPath painterSubpath(const Subpath& subpath) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  const auto& nodes = subpath.nodes;
  const auto toQt = [](Point p) { return QPointF(p.x, p.y); };
  path.moveTo(toQt(nodes.front().point));
  const auto curve = [&](const CutNode& from, const CutNode& to) {
    // A missing handle falls back to its own anchor, so a segment without handles is a straight
    // line.
    path.cubicTo(toQt(from.outHandle.value_or(from.point)), toQt(to.inHandle.value_or(to.point)),
                 toQt(to.point));
  };
  for (std::size_t i = 1; i < nodes.size(); ++i) curve(nodes[i - 1], nodes[i]);
  if (subpath.isClosed) {
    // The closing segment is drawn with its handles first; closeSubpath alone would join the ends
    // with a straight line.
    curve(nodes.back(), nodes.front());
    path.closeSubpath();
  }
  return path;
}

}  // namespace

PixelSize pixelScale(double width, double height, int maximumSide) {
  const double w = std::max(width, 1.0);
  const double h = std::max(height, 1.0);
  // A 200 x 100 box at 3072 gives a scale of 15.36 and so 3072 x 1536 pixels.
  const double scale = maximumSide / std::max(w, h);
  constexpr int kNoCap = std::numeric_limits<int>::max();
  return {pixelCount(w * scale, kNoCap), pixelCount(h * scale, kNoCap)};
}

std::optional<RasterLayout> rasterLayout(const std::vector<CutPath>& paths, double width,
                                         double height, int maximumSide) {
  if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  Point low{0, 0};
  Point high{1, 1};
  bool anyNode = false;
  bool allFinite = true;
  const auto include = [&](Point p) {
    // Tracked apart from the bounds, because std::min and std::max as called here keep the old
    // bound when the coordinate is NaN.
    allFinite = allFinite && isFinite(p);
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  };
  for (const CutPath& path : paths) {
    for (const Subpath& subpath : path.subpaths) {
      for (const CutNode& node : subpath.nodes) {
        anyNode = true;
        include(node.point);
        if (node.inHandle) include(*node.inHandle);
        if (node.outHandle) include(*node.outHandle);
      }
    }
  }
  if (!anyNode || !allFinite) return std::nullopt;

  const Point span = high - low;
  const Point margin = span * 0.02;
  const Point origin = low - margin;
  const Size extent{span.x + 2 * margin.x, span.y + 2 * margin.y};
  // Finite coordinates can still overflow when subtracted or widened.
  if (!isFinite(origin) || !std::isfinite(extent.width) || !std::isfinite(extent.height)) {
    return std::nullopt;
  }
  const PixelSize scale = pixelScale(width, height, maximumSide);
  const int cap = std::max(kOutlineRasterMaximumSide, 2 * maximumSide);
  // Paths inside the unit square have extent 1.04, so a scale of 3072 x 1536 gives 3195 x 1597
  // pixels. Each side is capped on its own, so a capped raster may have another aspect.
  return RasterLayout{pixelCount(extent.width * scale.width, cap),
                      pixelCount(extent.height * scale.height, cap), origin, extent};
}

cv::Mat fillOutlineRaster(const std::vector<CutPath>& paths, const RasterLayout& layout) {
  // The painter draws straight into the matrix; its rows are padded to the 4-byte
  // alignment the image needs.
  const int stride = (layout.pixelWidth + 3) / 4 * 4;
  cv::Mat padded(layout.pixelHeight, stride, CV_8UC1, cv::Scalar(0));
  // The image borrows the matrix's memory, so the matrix must outlive it and the painter.
  QImage image(padded.data, layout.pixelWidth, layout.pixelHeight, stride,
               QImage::Format_Grayscale8);
  if (image.isNull()) return {};
  QPainter painter(&image);
  if (!painter.isActive()) return {};
  painter.setRenderHint(QPainter::Antialiasing);
  // Unit box to pixels, rows from the top: the box's top edge is the raster's top row.
  painter.scale(layout.pixelWidth / layout.extent.width, layout.pixelHeight / layout.extent.height);
  // Qt applies the later transform to points first: the origin is subtracted, then the result is
  // scaled.
  painter.translate(-layout.origin.x, -layout.origin.y);
  for (const CutPath& path : paths) {
    for (const Subpath& subpath : path.subpaths) {
      // This also keeps empty subpaths from painterSubpath, which reads the first node unchecked.
      if (subpath.nodes.size() < 2) continue;
      painter.fillPath(painterSubpath(subpath), Qt::white);
    }
  }
  painter.end();
  // Cuts off the padding without copying; the returned header shares the buffer and keeps it
  // alive.
  return padded.colRange(0, layout.pixelWidth);
}

}  // namespace glimra
