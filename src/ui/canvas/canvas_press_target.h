#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "platform/uuid.h"

namespace glimra {

// Whether a sheet point lies on the placement's turned box.
bool placementContains(const Placement& placement, Point sheetPoint);

// What takes a press on the canvas, from the top: a placement, the sheet, or the canvas
// behind the sheet. The chrome over the sheet (rulers, cut lines, guides) takes nothing.
struct CanvasPressTarget {
  enum class Kind { placement, sheet, canvas };

  Kind kind = Kind::canvas;
  std::optional<Uuid> placementID;

  using PlacementHit = std::function<bool(const Placement&, Point)>;

  // `sheetPoint` is the press in sheet points. Placements take presses only while
  // `placementsTakeInput` (no path is edited and no pan is armed); a hidden placement never
  // does, and the last placement drawn is on top. `hits` tells whether a point lies on a
  // placement.
  static CanvasPressTarget at(const std::vector<Placement>& placements, Size sheetSize,
                              Point sheetPoint, bool placementsTakeInput,
                              const PlacementHit& hits = placementContains);

  friend bool operator==(const CanvasPressTarget&, const CanvasPressTarget&) = default;
};

}  // namespace glimra
