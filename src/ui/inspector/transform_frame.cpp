/*
 * Converts between a placement's geometry and the inch and degree numbers shown and typed for it.
 * Showing starts from a box in the placement's unrotated space, measured on cut outlines or path
 * nodes; TransformFrame::of adds the box's corner on the sheet, and transformFieldValue reads one
 * number from the result. Typing runs the other way: typedPlacement measures the outlines and
 * solves for a new centre or size, while editedPathBox yields a target box of the kind remapPath
 * stretches a path onto. Nothing is kept between calls.
 */
#include "ui/inspector/transform_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/deferred_cut_resolver.h"
#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "model/sticker.h"

namespace glimra {

namespace {

constexpr double degreesPerRadian = 57.29577951308232;

// The origin is the placement's centre, so the minimum corner lies half a size away on both axes.
Rect fullBox(Size size) {
  return {-size.width / 2, -size.height / 2, size.width, size.height};
}

// The corner's offset from the placement centre once the box is turned by `angle`.
Point turned(Point p, double angle) {
  // A quarter turn takes (1, 0) to (0, 1); passing the negated angle undoes a turn.
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The search for a typed content side: how many sizes it measures at most, and how close
// (in sheet points) is close enough, far below what two decimals of an inch show.
constexpr int kSizeSearchSteps = 8;
constexpr double kSizeSearchTolerance = 1e-4;

// The placement's size with one side set (`byWidth`: the width), no side below 4 points; the
// other side follows the placement's aspect when locked and stays otherwise.
Size sizedBySide(bool byWidth, double length, const Placement& placement, bool lockAspect) {
  const double sw = placement.size.width, sh = placement.size.height;
  // A height under 1 point counts as 1, which avoids dividing by zero. A locked 144 by 72
  // placement has aspect 2: width 36 gives height 18, but width 6 would give 3, which is raised to
  // 4, so at that floor the aspect no longer holds.
  const double aspect = std::max(sh >= 1 ? sw / sh : sw, 0.0001);
  const double driven = std::max(length, 4.0);
  if (byWidth) return {driven, lockAspect ? std::max(driven / aspect, 4.0) : sh};
  return {lockAspect ? std::max(aspect * driven, 4.0) : sw, driven};
}

}  // namespace

TransformFrame TransformFrame::of(const Placement& placement, const Rect& box) {
  // Just the corner is turned, about the placement's centre. The box stays unrotated, so W and H
  // do not change with the rotation.
  return {box, placement.position + turned({box.x, box.y}, placement.rotation)};
}

Rect contentBounds(const Placement& placement, const Sticker* sticker) {
  const Rect full = fullBox(placement.size);
  if (!sticker) return full;
  return PlacementCutResolver::layerOutlineBounds(*sticker, placement.sizeMM(), placement.size)
      .value_or(full);
}

Rect contentBounds(const Placement& placement, const Sticker* sticker, DeferredCutResolver& cuts) {
  const Rect full = fullBox(placement.size);
  if (!sticker) return full;
  return cuts.layerOutlineBounds(CutAsker::inspector, placement, *sticker).box.value_or(full);
}

Rect pathNodeBounds(const CutPath& path, Size size) {
  std::vector<Point> points;
  const auto local = [&](Point p) {
    // Path coordinates are fractions of the size: at width 100, an x of 0, 0.5 and 1 becomes -50,
    // 0 and 50.
    points.push_back({p.x * size.width - size.width / 2, p.y * size.height - size.height / 2});
  };
  for (const Subpath& subpath : path.subpaths) {
    for (const CutNode& node : subpath.nodes) {
      local(node.point);
      // Handles count as well as nodes, so the box can reach beyond the curve itself.
      if (node.inHandle) local(*node.inHandle);
      if (node.outHandle) local(*node.outHandle);
    }
  }
  return points.empty() ? fullBox(size) : Rect::enclosing(points);
}

CutPath remapPath(const CutPath& path, Size size, const Rect& from, const Rect& to) {
  // Written as a negation so that a NaN side also returns the path unchanged; a zero side would
  // divide by zero below.
  if (!(from.width > 0 && from.height > 0)) return path;
  const auto map = [&](Point p) {
    const double lx = p.x * size.width - size.width / 2;
    const double ly = p.y * size.height - size.height / 2;
    // With size and `from` 100 wide from -50, and `to` 200 wide from -50, a point at local x 0 is
    // halfway along, lands at 50 and is stored as fraction 1. Fractions outside 0 to 1 are kept as
    // they come.
    const double mx = to.x + to.width * ((lx - from.x) / from.width);
    const double my = to.y + to.height * ((ly - from.y) / from.height);
    return Point{(mx + size.width / 2) / size.width, (my + size.height / 2) / size.height};
  };
  CutPath result = path;
  for (Subpath& subpath : result.subpaths) {
    for (CutNode& node : subpath.nodes) {
      node.point = map(node.point);
      if (node.inHandle) node.inHandle = map(*node.inHandle);
      if (node.outHandle) node.outHandle = map(*node.outHandle);
    }
  }
  return result;
}

double transformFieldValue(TransformField field, const TransformFrame& frame,
                           const Placement& placement) {
  switch (field) {
    case TransformField::x:
      return frame.corner.x / kSheetPointsPerInch;
    case TransformField::y:
      return frame.corner.y / kSheetPointsPerInch;
    case TransformField::width:
      return frame.box.width / kSheetPointsPerInch;
    case TransformField::height:
      return frame.box.height / kSheetPointsPerInch;
    // Rotation comes from the placement, since the frame holds no angle.
    case TransformField::rotation:
      return placement.rotation * degreesPerRadian;
  }
  return 0;
}

Point movedPlacementPosition(TransformField field, double value, const TransformFrame& frame,
                             const Placement& placement) {
  // The inverse of TransformFrame::of: the centre is the wanted corner less the turned box corner.
  // The coordinate not typed keeps the frame's value. Unrotated, with box.x at -36, a corner typed
  // at 144 points puts the centre at 180.
  const Point offset = turned({frame.box.x, frame.box.y}, placement.rotation);
  const Point corner{field == TransformField::x ? value * kSheetPointsPerInch : frame.corner.x,
                     field == TransformField::y ? value * kSheetPointsPerInch : frame.corner.y};
  return corner - offset;
}

Size resizedPlacementSize(TransformField field, double value, const TransformFrame& frame,
                          const Placement& placement, bool lockAspect) {
  const bool byWidth = field == TransformField::width;
  // The share of the placement's side that the content fills. Content 80 wide in a placement 100
  // wide gives 0.8, so a typed width of 160 points asks for a placement 200 wide.
  const double scale = (byWidth ? frame.box.width : frame.box.height) /
                       std::max(byWidth ? placement.size.width : placement.size.height, 1.0);
  return sizedBySide(byWidth, value * kSheetPointsPerInch / std::max(scale, 0.0001), placement,
                     lockAspect);
}

Size resizedPlacementSize(TransformField field, double value, const TransformFrame& frame,
                          const Placement& placement, bool lockAspect,
                          const std::function<Rect(Size)>& contentAt) {
  const bool byWidth = field == TransformField::width;
  const auto side = [byWidth](Size size) { return byWidth ? size.width : size.height; };
  const auto extent = [byWidth](const Rect& box) { return byWidth ? box.width : box.height; };
  const double target = value * kSheetPointsPerInch;
  // The content's side is close to a straight line in the placement's side (a scaled outline
  // plus margins of fixed length), so secant steps from the current size and the
  // proportional guess land on it at once; a few more allow for corners that round off.
  double previousSide = side(placement.size);
  double previousExtent = extent(frame.box);
  Size candidate = resizedPlacementSize(field, value, frame, placement, lockAspect);
  // The closest size measured so far is kept, because a later step can miss by more. If no
  // measurement is a number, the proportional guess is returned.
  Size best = candidate;
  double bestError = std::numeric_limits<double>::infinity();
  for (int step = 0; step < kSizeSearchSteps; ++step) {
    const double measured = extent(contentAt(candidate));
    const double error = std::abs(measured - target);
    if (error < bestError) {
      best = candidate;
      bestError = error;
    }
    // The negated test also stops the search on a NaN error.
    if (!(error > kSizeSearchTolerance)) break;
    // Sides that are equal, as when the current value is typed again, make this infinite or NaN. A
    // nearly flat slope would throw the next size far away. Either case ends the search.
    const double slope = (measured - previousExtent) / (side(candidate) - previousSide);
    if (!std::isfinite(slope) || !(std::abs(slope) > 1e-9)) break;
    const Size next =
        sizedBySide(byWidth, side(candidate) + (target - measured) / slope, placement, lockAspect);
    // The 4 point floor can return the same side again, and measuring it once more would gain
    // nothing.
    if (!std::isfinite(side(next)) || side(next) == side(candidate)) break;
    previousSide = side(candidate);
    previousExtent = measured;
    candidate = next;
  }
  return best;
}

TypedPlacement typedPlacement(TransformField field, double value, const Placement& placement,
                              const Sticker* sticker, bool lockAspect) {
  const TransformFrame frame = TransformFrame::of(placement, contentBounds(placement, sticker));
  if (field == TransformField::x || field == TransformField::y) {
    return {movedPlacementPosition(field, value, frame, placement), placement.size};
  }
  if (field == TransformField::rotation) return {placement.position, placement.size};
  // Each candidate is measured on a copy with its size replaced, up to eight times beyond the
  // measurement above. The centre is kept, so the content's corner on the sheet may shift as the
  // size changes.
  const Size size =
      resizedPlacementSize(field, value, frame, placement, lockAspect, [&](Size candidate) {
        Placement resized = placement;
        resized.size = candidate;
        return contentBounds(resized, sticker);
      });
  return {placement.position, size};
}

Rect editedPathBox(TransformField field, double value, const TransformFrame& frame, double rotation,
                   bool lockAspect) {
  Rect box = frame.box;
  // Taken before either side changes, so a locked edit follows the old proportions: an 80 by 40
  // box given width 20 gets height 10.
  const double aspect = std::max(box.height >= 1 ? box.width / box.height : box.width, 0.0001);
  switch (field) {
    case TransformField::x:
    case TransformField::y: {
      const double dx =
          field == TransformField::x ? value * kSheetPointsPerInch - frame.corner.x : 0;
      const double dy =
          field == TransformField::y ? value * kSheetPointsPerInch - frame.corner.y : 0;
      // The typed shift is along the sheet's axes but the box lives in unrotated space, so it is
      // turned back. With a quarter turn, moving X by 10 becomes a local shift of (0, -10).
      const Point local = turned({dx, dy}, -rotation);
      box.x += local.x;
      box.y += local.y;
      return box;
    }
    case TransformField::width: {
      // The box's x and y stay put, so it grows from its minimum corner, unlike a placement, which
      // is resized about its centre.
      const double width = std::max(value * kSheetPointsPerInch, 4.0);
      box.height = lockAspect ? std::max(width / aspect, 4.0) : box.height;
      box.width = width;
      return box;
    }
    case TransformField::height: {
      const double height = std::max(value * kSheetPointsPerInch, 4.0);
      box.width = lockAspect ? std::max(aspect * height, 4.0) : box.width;
      box.height = height;
      return box;
    }
    // The angle belongs to the placement, so the path's box is left as it is.
    case TransformField::rotation:
      return box;
  }
  return box;
}

}  // namespace glimra
