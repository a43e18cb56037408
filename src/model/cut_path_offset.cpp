#include <algorithm>
#include <cmath>

#include "model/cut_path.h"
#include "model/polygon_offset.h"
#include "model/ring_union.h"

namespace glimra {
namespace {

// How closely a curve is followed, in millimetres, when a grown ring is held against it:
// within what the clearance tolerance leaves of the 0.05 mm a cut may give up.
constexpr double kCurveFollowingTolerance = 0.002;
// How far, in millimetres, a knife's arc round a convex corner may stray outside the true
// arc: well within what the knife itself can follow.
constexpr double kKnifeArcTolerance = 0.02;
// How far round its convex corners, in millimetres, a rounded piece is held out before it is
// grown: little enough to change no cut, enough to give every step of the fan an edge.
constexpr double kCornerFanRadius = 0.001;

// The subpath as the polygon the offset works on, and, for a curved one, as the curve
// followed closely, which a grown ring must keep clear of: between the polygon's points a
// curve bulges past it by up to a tenth of a millimetre on a large sticker.
struct Outline {
  std::vector<Point> polygon;
  std::vector<Point> curve;  // empty when the polygon is the outline itself
};

std::vector<Point> flattenedInMillimetres(const Subpath& subpath, double tolerance, Size size) {
  std::vector<Point> points = subpath.flattened(tolerance);
  for (Point& p : points) p = {p.x * size.width, p.y * size.height};
  return points;
}

Outline outlineOf(const Subpath& subpath, Size size, bool grows) {
  Outline outline{flattenedInMillimetres(subpath, CutPath::kOutlineFlatteningTolerance, size), {}};
  const bool curved =
      std::any_of(subpath.nodes.begin(), subpath.nodes.end(),
                  [](const CutNode& node) { return node.inHandle || node.outHandle; });
  const double tolerance = kCurveFollowingTolerance / std::max(size.width, size.height);
  if (grows && curved && tolerance < CutPath::kOutlineFlatteningTolerance) {
    outline.curve = flattenedInMillimetres(subpath, tolerance, size);
  }
  return outline;
}

// The grown rings of a path's pieces, in millimetres, with what each was grown around.
struct GrownPieces {
  std::vector<std::vector<Point>> rings;
  std::vector<std::vector<Point>> pieces;  // the polygon of the piece ring i keeps clear of
  std::vector<bool> closed;

  void add(std::vector<Point> ring, const std::vector<Point>& piece, bool isClosed) {
    rings.push_back(std::move(ring));
    pieces.push_back(piece);
    closed.push_back(isClosed);
  }
};

const std::vector<Point>& artworkOf(const Outline& outline) {
  return outline.curve.empty() ? outline.polygon : outline.curve;
}

// Pieces grown into each other are cut as one outline, or each cut would run through the
// other's piece. Shrunk pieces only part further.
std::optional<CutPath> assembled(GrownPieces grown, double distance, Size size) {
  if (grown.rings.empty()) return std::nullopt;
  std::vector<UnitedRing> cuts;
  if (distance > 0) {
    cuts = unitingOverlaps(std::move(grown.rings), grown.pieces);
  } else {
    for (std::size_t i = 0; i < grown.rings.size(); ++i)
      cuts.push_back({std::move(grown.rings[i]), {i}});
  }
  CutPath result;
  for (UnitedRing& cut : cuts) {
    for (Point& p : cut.points) p = {p.x / size.width, p.y / size.height};
    // An outline round a closed piece is cut closed, whichever of its pieces comes first:
    // left open, the knife would skip its last edge and the sticker would not come free.
    const bool isClosed = std::any_of(cut.members.begin(), cut.members.end(),
                                      [&](std::size_t i) { return grown.closed[i]; });
    result.subpaths.push_back(Subpath::fromPoints(cut.points, isClosed));
  }
  return result;
}

bool isUsable(const std::optional<Outline>& outline) {
  return outline && outline->polygon.size() >= 3;
}

std::optional<Outline> usableOutline(const Subpath& subpath, Size size, bool grows) {
  if (subpath.nodes.size() < 2) return std::nullopt;
  std::optional<Outline> outline = outlineOf(subpath, size, grows);
  if (!isUsable(outline)) return std::nullopt;
  return outline;
}

Point inMillimetres(Point p, Size size) {
  return {p.x * size.width, p.y * size.height};
}

// Whether nodes j and j + 1 of `rounded` are the arc that replaced a corner.
bool isArc(const std::vector<CutNode>& rounded, std::size_t j) {
  return j + 1 < rounded.size() && rounded[j].outHandle && !rounded[j].inHandle &&
         rounded[j + 1].inHandle && !rounded[j + 1].outHandle;
}

// Corner nodes round the corner `at` (in millimetres) from the outward normal of the edge
// arriving along `in` to that of the edge leaving along `out`, a hair from it, each step
// turned so little that the edges grown `distance` from them stray at most the knife's arc
// tolerance outside the arc of `distance` round the corner.
void addCornerFan(Point at, Point in, Point out, double outwards, double distance, Size size,
                  std::vector<CutNode>& nodes) {
  const auto normal = [&](Point e) { return Point{e.y, -e.x} / length(e) * outwards; };
  const Point from = normal(in);
  const Point to = normal(out);
  const double turn = std::atan2(cross(from, to), dot(from, to));
  const double step = 2 * std::acos(distance / (distance + kKnifeArcTolerance));
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(turn) / step)));
  for (int i = 0; i <= steps; ++i) {
    const double angle = turn * i / steps;
    const Point direction{from.x * std::cos(angle) - from.y * std::sin(angle),
                          from.x * std::sin(angle) + from.y * std::cos(angle)};
    const Point p = at + direction * kCornerFanRadius;
    nodes.push_back({{p.x / size.width, p.y / size.height}, std::nullopt, std::nullopt});
  }
}

// The piece as its rounded cut is grown from: the rounding's arcs in its bays, which take the
// cut further out, and at each convex corner a fan a hair round the corner instead of the
// arc, which would take the cut nearer the ink than the margin. Grown by the margin, a fan
// makes the arc of the margin round the corner, every point of it the margin away, and the
// piece's growth is the growth of the rounded piece and of the piece itself together.
// Nothing when `rounded` is not `piece` with corners rounded.
std::optional<Subpath> fannedCorners(const Subpath& piece, const Subpath& rounded, double distance,
                                     Size size) {
  const std::vector<CutNode>& nodes = piece.nodes;
  const std::size_t n = nodes.size();
  std::vector<Point> points;
  points.reserve(n);
  for (const CutNode& node : nodes) points.push_back(inMillimetres(node.point, size));
  // Along the working order of the offset, (e.y, -e.x) points out of a negative area.
  const double outwards = PolygonOffset::signedArea(points) < 0 ? 1 : -1;
  Subpath fanned{{}, piece.isClosed};
  std::size_t j = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (j < rounded.nodes.size() && rounded.nodes[j] == nodes[k]) {
      fanned.nodes.push_back(rounded.nodes[j++]);
      continue;
    }
    if (!isArc(rounded.nodes, j)) return std::nullopt;
    const Point in = points[k] - points[ringPrevious(k, n)];
    const Point out = points[ringNext(k, n)] - points[k];
    if (cross(in, out) * outwards > 0) {
      addCornerFan(points[k], in, out, outwards, distance, size, fanned.nodes);
    } else {
      fanned.nodes.push_back(rounded.nodes[j]);
      fanned.nodes.push_back(rounded.nodes[j + 1]);
    }
    j += 2;
  }
  if (j != rounded.nodes.size()) return std::nullopt;
  return fanned;
}

bool isOffsetNoOp(double distance, Size size) {
  return !(std::abs(distance) > CutPath::kNegligibleLength) || !(size.width > 0) ||
         !(size.height > 0);
}

}  // namespace

std::optional<CutPath> CutPath::offset(double distance, Size size) const {
  if (isOffsetNoOp(distance, size)) return *this;
  GrownPieces grown;
  for (const Subpath& subpath : subpaths) {
    const std::optional<Outline> outline = usableOutline(subpath, size, distance > 0);
    if (!outline) continue;
    std::vector<Point> moved =
        PolygonOffset::offset(outline->polygon, distance, artworkOf(*outline));
    if (moved.size() < 3) continue;
    grown.add(std::move(moved), outline->polygon, subpath.isClosed);
  }
  return assembled(std::move(grown), distance, size);
}

std::optional<CutPath> CutPath::roundedOffset(const CutPath& rounded, double distance,
                                              Size size) const {
  if (!(distance > kNegligibleLength) || isOffsetNoOp(distance, size))
    return rounded.offset(distance, size);
  GrownPieces grown;
  for (std::size_t s = 0; s < subpaths.size(); ++s) {
    const Subpath& piece = subpaths[s];
    const Subpath& roundedPiece = rounded.subpaths[s];
    const std::optional<Outline> outline = usableOutline(piece, size, true);
    if (!outline) continue;
    // The fanned piece holds the piece, so a cut that keeps clear of it keeps clear of the
    // piece; a piece that was not rounded is grown as it is.
    const std::optional<Subpath> fanned =
        piece == roundedPiece ? std::nullopt : fannedCorners(piece, roundedPiece, distance, size);
    const std::optional<Outline> grownFrom = fanned ? usableOutline(*fanned, size, true) : outline;
    if (!grownFrom) continue;
    std::vector<Point> moved =
        PolygonOffset::offset(grownFrom->polygon, distance, artworkOf(*grownFrom));
    if (moved.size() >= 3) grown.add(std::move(moved), outline->polygon, piece.isClosed);
  }
  return assembled(std::move(grown), distance, size);
}

}  // namespace glimra
