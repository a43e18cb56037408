#include <algorithm>
#include <cmath>

#include "model/cut_path.h"
#include "model/polygon_clipping.h"
#include "model/polygon_offset.h"
#include "model/ring_union.h"
#include "model/rounded_neighbours.h"

namespace glimra {
namespace {

// How closely a curve is followed, in millimetres, when a grown ring is held against it:
// within what the clearance tolerance leaves of the 0.05 mm a cut may give up.
constexpr double kCurveFollowingTolerance = 0.002;
// Where rounding brought a piece's cut nearer its ink than the margin, the cut goes round the
// ink itself: how closely, in millimetres, that cut follows the ink, and its arcs the margin's
// arcs (and how far it is thinned), as a knife stepping a fortieth of a millimetre follows
// them. Both together stay within what the clearance tolerance allows.
constexpr double kKnifeInkTolerance = 0.005;
constexpr double kKnifeArcTolerance = 0.02;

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

// Whether the rounding of `piece` into `rounded` took a corner that turns outwards: its
// arc lies inside the piece.
bool roundsConvexCorner(const Subpath& piece, const Subpath& rounded, Size size) {
  const std::vector<CutNode>& nodes = piece.nodes;
  const std::size_t n = nodes.size();
  if (n < 3) return false;
  const auto at = [&](std::size_t k) {
    return Point{nodes[k].point.x * size.width, nodes[k].point.y * size.height};
  };
  std::vector<Point> corners;
  corners.reserve(n);
  for (std::size_t k = 0; k < n; ++k) corners.push_back(at(k));
  // Along a ring of positive area a corner turning left turns outwards.
  const double outwards = PolygonOffset::signedArea(corners) < 0 ? 1.0 : -1.0;
  std::size_t j = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (j < rounded.nodes.size() && rounded.nodes[j] == nodes[k]) {
      ++j;
      continue;
    }
    // Rounding put two nodes in this corner's place.
    j += 2;
    const Point in = corners[k] - corners[ringPrevious(k, n)];
    const Point out = corners[ringNext(k, n)] - corners[k];
    if (cross(in, out) * outwards > 0) return true;
  }
  return false;
}

// The ink the knife keeps its margin from: the outline's curve followed to within what the
// knife itself can follow, or its polygon when it has no curve.
std::vector<Point> inkFollowedByKnife(const Subpath& piece, const Outline& outline, Size size) {
  if (outline.curve.empty()) return outline.polygon;
  const double tolerance = kKnifeInkTolerance / std::max(size.width, size.height);
  if (!(tolerance < CutPath::kOutlineFlatteningTolerance)) return outline.polygon;
  return flattenedInMillimetres(piece, tolerance, size);
}

// The rounded piece grown, `moved`, united with the piece grown round, and thinned where
// that keeps the cut clear of the ink. The two run side by side wherever the rounding left
// the piece as it was, and their union crosses from one to the other at every step there.
std::vector<Point> grownRound(std::vector<Point> moved, const std::vector<Point>& ink,
                              const std::vector<Point>& inkFollowed, double distance) {
  std::vector<std::vector<Point>> round =
      PolygonClipping::roundOffsetOutlines(inkFollowed, distance, kKnifeArcTolerance);
  if (round.empty()) return moved;
  if (moved.size() >= 3) {
    std::vector<std::vector<Point>> united =
        PolygonClipping::unitedOutlines({moved, round.front()});
    if (!united.empty()) round.front() = std::move(united.front());
  }
  std::vector<Point> thinned = PolygonOffset::simplified(round.front(), kKnifeArcTolerance);
  if (PolygonOffset::keepsClearance(thinned, ink, distance)) return thinned;
  return std::move(round.front());
}

// The rounded piece grown. An arc rounding a corner beside a thin part of the piece (a stroke
// rising from the end of a bar) can run across that part, and the rounded outline then
// crosses itself round a loop that runs the other way: grown, such a loop turns inside out
// into a spike reaching up to the mitre limit. The rounding meant to take that corner off,
// so the loop goes, and the outline left is grown round: where the arc runs into the stroke
// it makes a cusp that a mitre would spike from too. Whatever ink the loop held is kept clear
// by the piece grown round. A piece that crosses itself already (a stem traced out and back)
// has loops of ink of its own, and is grown as it is.
std::vector<Point> grownRounded(const Outline& rounded, const Outline& piece, bool unchanged,
                                double distance) {
  if (unchanged || !PolygonOffset::firstSelfIntersection(rounded.polygon) ||
      PolygonOffset::firstSelfIntersection(piece.polygon)) {
    return PolygonOffset::offset(rounded.polygon, distance, artworkOf(rounded));
  }
  std::vector<std::vector<Point>> grown = PolygonClipping::roundOffsetOutlines(
      PolygonOffset::removingSelfIntersections(rounded.polygon), distance, kKnifeArcTolerance);
  if (grown.empty()) return {};
  return std::move(grown.front());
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
    const std::optional<Outline> roundedOutline =
        piece == roundedPiece ? outline : usableOutline(roundedPiece, size, true);
    if (!outline || !roundedOutline) continue;
    std::vector<Point> moved =
        grownRounded(*roundedOutline, *outline, piece == roundedPiece, distance);
    // A rounded point lies inside the piece, so its cut may come nearer the piece than the
    // margin: there the cut keeps to the piece grown round, every point of which is the
    // margin away. Elsewhere the rounded cut lies outside that and is left as it is. A convex
    // corner rounded always comes nearer, whatever the radius, so only a piece rounded in its
    // bays alone is worth proving clear.
    const bool keepsClear = moved.size() >= 3 &&
                            (piece == roundedPiece ||
                             (!roundsConvexCorner(piece, roundedPiece, size) &&
                              PolygonOffset::keepsClearance(moved, artworkOf(*outline), distance)));
    if (keepsClear) {
      grown.add(std::move(moved), outline->polygon, piece.isClosed);
      continue;
    }
    std::vector<Point> cut = grownRound(std::move(moved), artworkOf(*outline),
                                        inkFollowedByKnife(piece, *outline, size), distance);
    if (cut.size() >= 3) grown.add(std::move(cut), outline->polygon, piece.isClosed);
  }
  return assembled(std::move(grown), distance, size);
}

CutPath CutPath::roundedAlongInk(const CutPath& rounded, Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return rounded;
  const double tolerance =
      std::min(kOutlineFlatteningTolerance, kKnifeInkTolerance / std::max(size.width, size.height));
  CutPath result = rounded;
  for (std::size_t s = 0; s < subpaths.size() && s < rounded.subpaths.size(); ++s) {
    const Subpath& piece = subpaths[s];
    const Subpath& roundedPiece = rounded.subpaths[s];
    if (!piece.isClosed || piece == roundedPiece) continue;
    const std::optional<Outline> outline = usableOutline(piece, size, false);
    const std::optional<Outline> roundedOutline = usableOutline(roundedPiece, size, false);
    if (!outline || !roundedOutline || PolygonOffset::firstSelfIntersection(outline->polygon))
      continue;
    // A convex corner's arc runs inside the ink from one of the corner's edges to the other,
    // a bay's outside it; one that crosses the outline runs across another part of the piece.
    // That is told on the outlines as the offset flattens them, and only a piece it finds is
    // followed as closely as a knife follows it.
    if (!PolygonOffset::crossesRing(roundedOutline->polygon, outline->polygon) &&
        !PolygonOffset::firstSelfIntersection(roundedOutline->polygon))
      continue;
    const std::vector<Point> ink = flattenedInMillimetres(piece, tolerance, size);
    std::vector<Point> cut = flattenedInMillimetres(roundedPiece, tolerance, size);
    // As at a margin, the crossed loop goes; the piece itself, grown by nothing, takes back
    // the ink the arc ran across, so the cut goes round it rather than through it.
    std::vector<std::vector<Point>> united = PolygonClipping::unitedOutlines(
        {PolygonOffset::removingSelfIntersections(std::move(cut)), ink});
    if (united.empty() || united.front().size() < 3) continue;
    for (Point& p : united.front()) p = {p.x / size.width, p.y / size.height};
    result.subpaths[s] = Subpath::fromPoints(united.front(), true);
  }
  // A piece's arc can as well reach another piece, or a hole of the drawing.
  return RoundedNeighbours::joined(*this, std::move(result), size, tolerance);
}

}  // namespace glimra
