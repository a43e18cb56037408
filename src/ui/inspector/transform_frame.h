#pragma once

#include <functional>
#include <optional>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/placement.h"

namespace glimra {

class DeferredCutResolver;
struct Sticker;

// The box the Transform fields show and edit: `box` in the placement's own unrotated space
// (centre at the origin), `corner` its minimum corner turned with the placement and placed
// on the sheet, in sheet points.
struct TransformFrame {
  Rect box;
  Point corner;

  bool operator==(const TransformFrame&) const = default;

  static TransformFrame of(const Placement& placement, const Rect& box);
};

// The fields of the Transform section.
enum class TransformField { x, y, width, height, rotation };

// The union of the sticker's visible cut outlines at the placement's size, or the whole box
// when there are none to measure.
Rect contentBounds(const Placement& placement, const Sticker* sticker);
// The same from `cuts`, which answers at once: around what stands in for the cut outlines
// while they are on their way.
Rect contentBounds(const Placement& placement, const Sticker* sticker, DeferredCutResolver& cuts);
// The smallest box holding every node and handle of the path at `size`; the whole box for a
// path without nodes.
Rect pathNodeBounds(const CutPath& path, Size size);
// The path mapped linearly so that box `from` becomes box `to` (both placement-local);
// unchanged when `from` is flat.
CutPath remapPath(const CutPath& path, Size size, const Rect& from, const Rect& to);

// What a field shows for a frame, in inches or degrees.
double transformFieldValue(TransformField field, const TransformFrame& frame,
                           const Placement& placement);

// The placement's new centre when X or Y of the placement frame is typed.
Point movedPlacementPosition(TransformField field, double value, const TransformFrame& frame,
                             const Placement& placement);
// The placement's new size when W or H of the placement frame is typed, if the content grew
// in proportion with the placement: the frame's side is scaled to the typed value.
Size resizedPlacementSize(TransformField field, double value, const TransformFrame& frame,
                          const Placement& placement, bool lockAspect);
// The placement's new size at which the content, as `contentAt` measures it at a placement
// size, has the typed side. Margins and corner radii are millimetres that do not grow with
// the placement, so the proportional size above only starts the search.
Size resizedPlacementSize(TransformField field, double value, const TransformFrame& frame,
                          const Placement& placement, bool lockAspect,
                          const std::function<Rect(Size)>& contentAt);
// What typing `value` into X, Y, W or H of the placement frame makes of the placement: its
// centre and size, measured on the cut outlines it resolves (seconds for a detailed drawing),
// so it runs where the window does not wait for it.
struct TypedPlacement {
  Point position;
  Size size;
};
TypedPlacement typedPlacement(TransformField field, double value, const Placement& placement,
                              const Sticker* sticker, bool lockAspect);
// The path box after X, Y, W or H is typed while the path is edited.
Rect editedPathBox(TransformField field, double value, const TransformFrame& frame, double rotation,
                   bool lockAspect);

}  // namespace glimra
