#pragma once

#include <QImage>
#include <algorithm>

#include "geometry/auto_tracer.h"
#include "model/cut_path.h"

namespace glimra::testing {

// The outline the import's own trace finds round an image's ink; empty when it has none.
inline CutPath traced(const QImage& image) {
  const auto mask = AutoTracer::foregroundMask(image, AutoTracer::kImportMaskThreshold);
  if (!mask) return {};
  return AutoTracer::contourPath(*mask, AutoTracer::kImportMaximumImageDimension,
                                 AutoTracer::kImportMinimumArea, AutoTracer::kImportRelativeArea);
}

// The image's box at `longerSide` millimetres, as a placement of it starts.
inline Size placedSize(const QImage& image, double longerSide) {
  const double scale = longerSide / std::max(image.width(), image.height());
  return {image.width() * scale, image.height() * scale};
}

}  // namespace glimra::testing
