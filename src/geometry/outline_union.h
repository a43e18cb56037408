#pragma once

#include <optional>
#include <vector>

#include "model/cut_path.h"

namespace glimra {

// Re-outlines cut paths through a raster: fills them all (holes included) into a grey
// raster at the aspect `width` : `height` (values below 1 count as 1), and with a `factor`
// above 0 bridges the gaps between the separate shapes at distance factor x the raster's
// larger side and rounds the result; then traces the filled area again and maps the
// outline back into the paths' unit box. With a factor above 0 only the largest outline is
// returned; with 0 every separate region of the union is its own subpath, largest first.
// When nothing is traced, the result is the rectangle of the whole raster region.
//
// Nothing when no path has a node, or a number is not finite, or the raster cannot be
// made. A pure function of its arguments; it takes tens of milliseconds, so callers run it
// off the main thread.
std::optional<CutPath> traceOutline(const std::vector<CutPath>& paths, double width, double height,
                                    double factor);

// The subpath of largest polygon area (anchors only, handles ignored) alone, the first of
// equal ones; paths of fewer than two subpaths unchanged.
CutPath largestSubpath(const CutPath& path);

}  // namespace glimra
