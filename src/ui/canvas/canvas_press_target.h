#pragma once

#include <optional>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "platform/uuid.h"

namespace glimra {

// What takes a press on the canvas, from the top: a placement, the sheet, or the canvas
// behind the sheet. The chrome over the sheet (rulers, cut lines, guides) takes nothing.
struct CanvasPressTarget {
  enum class Kind { placement, sheet, canvas };

  Kind kind = Kind::canvas;
  std::optional<Uuid> placementID;

  // `sheetPoint` is the press in sheet points. Placements take presses only while
  // `placementsTakeInput` (no path is edited and no pan is armed); a hidden placement never
  // does, and the last placement drawn is on top.
  static CanvasPressTarget at(const std::vector<Placement>& placements, Size sheetSize,
                              Point sheetPoint, bool placementsTakeInput);

  friend bool operator==(const CanvasPressTarget&, const CanvasPressTarget&) = default;
};

// Whether a sheet point lies on the placement's turned box.
bool placementContains(const Placement& placement, Point sheetPoint);

}  // namespace glimra
