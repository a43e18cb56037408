#pragma once

#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <vector>

#include "model/cut_path.h"
#include "model/geometry_types.h"

namespace glimra {

// The window artwork shows through: the box, or the sticker's cut outlines when it is
// cropped to them. Outlines are in the sticker's unit box; `cover` is the part of that box
// that maps onto the rectangle being filled.
struct RasterCoverClipShape {
  std::optional<std::vector<CutPath>> paths;
  Rect cover{0, 0, 1, 1};

  // The rectangle itself without outlines or with an empty cover; otherwise every subpath
  // of two or more nodes, mapped into a rectangle whose origin is taken as (0, 0) (the
  // clip is laid on the box's own frame). Outlines are added, not merged: whoever fills
  // the shape decides overlaps by its fill rule.
  QPainterPath path(const QRectF& rect) const;

  friend bool operator==(const RasterCoverClipShape&, const RasterCoverClipShape&) = default;
};

}  // namespace glimra
