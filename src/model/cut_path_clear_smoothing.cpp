#include <algorithm>
#include <cmath>
#include <optional>

#include "model/cut_path.h"
#include "model/polygon_offset.h"
#include "model/ring_union.h"
#include "model/segment_grid.h"

namespace glimra {
namespace {

// How closely curves are followed, in millimetres, when they are held against the artwork:
// within what the clearance tolerance leaves of the 0.05 mm a cut may give up.
constexpr double kFollowingTolerance = 0.002;

Point inMillimetres(Point p, Size size) {
  return {p.x * size.width, p.y * size.height};
}

// One piece of the artwork, followed closely, in millimetres.
struct Piece {
  explicit Piece(std::vector<Point> ring) : bounds(Rect::enclosing(ring)), grid(ring) {}
  Rect bounds;
  SegmentGrid grid;
};

std::vector<Piece> piecesOf(const CutPath& artwork, Size size) {
  const double tolerance = kFollowingTolerance / std::max(size.width, size.height);
  std::vector<Piece> pieces;
  for (const Subpath& subpath : artwork.subpaths) {
    std::vector<Point> ring = subpath.flattened(tolerance);
    if (ring.size() < 3) continue;
    for (Point& p : ring) p = inMillimetres(p, size);
    pieces.emplace_back(std::move(ring));
  }
  return pieces;
}

// The subpath followed closely in millimetres, with the segment each edge of the polyline
// belongs to: each segment is flattened as an open subpath of its own two nodes.
struct TracedSubpath {
  std::vector<Point> points;
  std::vector<std::size_t> segmentOf;  // of the edge from points[k] to the next point
};

TracedSubpath traced(const Subpath& subpath, Size size) {
  const double tolerance = kFollowingTolerance / std::max(size.width, size.height);
  TracedSubpath out;
  const std::size_t n = subpath.nodes.size();
  for (std::size_t i = 0; i < subpath.segmentCount(); ++i) {
    const Subpath one{{subpath.nodes[i], subpath.nodes[ringNext(i, n)]}, false};
    std::vector<Point> polyline = one.flattened(tolerance);
    polyline.pop_back();  // the next segment's start
    for (const Point& p : polyline) {
      out.points.push_back(inMillimetres(p, size));
      out.segmentOf.push_back(i);
    }
  }
  return out;
}

// The curved segments that come nearer the artwork than `clearance`, or into it, or across
// another part of the outline. Straight segments are the offset's own edges, which keep
// clear and never cross.
std::vector<bool> stragglingCurves(const Subpath& subpath, const std::vector<Piece>& pieces,
                                   double clearance, Size size) {
  const std::size_t count = subpath.segmentCount();
  std::vector<bool> straggles(count, false);
  std::vector<bool> curved(count);
  for (std::size_t i = 0; i < count; ++i) curved[i] = !subpath.segment(i).isStraight;
  const TracedSubpath ring = traced(subpath, size);
  if (ring.points.size() < 3) return straggles;

  const Rect ringBounds = Rect::enclosing(ring.points);
  // No distance is less than a clearance of nothing or less.
  const double clearanceSquared = clearance > 0 ? clearance * clearance : 0;
  const SegmentGrid ringGrid(ring.points);
  for (const Piece& piece : pieces) {
    const Rect near = piece.bounds.grownBy(clearance);
    if (!near.meets(ringBounds)) continue;
    for (std::size_t k = 0; k < ring.points.size(); ++k) {
      const std::size_t segment = ring.segmentOf[k];
      if (!curved[segment] || straggles[segment] || !near.contains(ring.points[k])) continue;
      straggles[segment] = piece.grid.containsEvenOdd(ring.points[k]) ||
                           piece.grid.hasEdgeCloserThan(ring.points[k], clearance);
    }
    // A point of the artwork can come near the middle of a long flat stretch of curve.
    const std::size_t n = ring.points.size();
    for (const Point& q : piece.grid.ring()) {
      if (!ringBounds.grownBy(clearance).contains(q)) continue;
      ringGrid.forEachEdgeNear(Rect{q.x, q.y, 0, 0}.grownBy(clearance), [&](std::size_t edge) {
        const std::size_t segment = ring.segmentOf[edge];
        if (!curved[segment] || straggles[segment]) return;
        const Point a = ring.points[edge];
        const Point b = ring.points[ringNext(edge, n)];
        if (pointSegmentDistanceSquared(q, a, b) < clearanceSquared) straggles[segment] = true;
      });
    }
  }
  if (const auto crossing = PolygonOffset::firstSelfIntersection(ring.points)) {
    for (const std::size_t edge : {crossing->first, crossing->second}) {
      const std::size_t segment = ring.segmentOf[edge];
      if (curved[segment]) straggles[segment] = true;
    }
  }
  return straggles;
}

// The curved segments of each subpath whose curve touches, crosses or comes nearer another
// subpath's outline than the knife keeps cuts apart. The offset's rings lie that far apart,
// so where two come nearer at least one of them is a curve.
std::vector<std::vector<bool>> curvesNearOtherRings(const std::vector<Subpath>& subpaths,
                                                    Size size) {
  std::vector<std::vector<bool>> near;
  std::vector<TracedSubpath> rings;
  std::vector<Rect> bounds;
  for (const Subpath& subpath : subpaths) {
    near.emplace_back(subpath.segmentCount(), false);
    rings.push_back(traced(subpath, size));
    bounds.push_back(Rect::enclosing(rings.back().points));
  }
  const auto mark = [&](std::size_t ring, std::size_t edge) {
    const std::size_t segment = rings[ring].segmentOf[edge];
    if (!subpaths[ring].segment(segment).isStraight) near[ring][segment] = true;
  };
  constexpr double kSeparationSquared = kKnifeSeparation * kKnifeSeparation;
  // Each point of `ring` nearer an edge of `other` than the knife keeps cuts apart marks the
  // edges on either side of it and that edge. Two outlines that do not meet come nearest
  // each other at a point of one of them.
  const auto markNear = [&](std::size_t ring, std::size_t other, const SegmentGrid& grid) {
    const std::vector<Point>& points = rings[ring].points;
    const std::vector<Point>& edges = rings[other].points;
    const Rect reach = bounds[other].grownBy(kKnifeSeparation);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Point p = points[k];
      if (!reach.contains(p)) continue;
      grid.forEachEdgeNear(Rect{p.x, p.y, 0, 0}.grownBy(kKnifeSeparation), [&](std::size_t e) {
        if (!(pointSegmentDistanceSquared(p, edges[e], edges[ringNext(e, edges.size())]) <
              kSeparationSquared)) {
          return;
        }
        mark(ring, k);
        mark(ring, ringPrevious(k, points.size()));
        mark(other, e);
      });
    }
  };
  std::vector<std::optional<SegmentGrid>> grids(rings.size());
  const auto gridOf = [&](std::size_t ring) -> const SegmentGrid& {
    if (!grids[ring]) grids[ring].emplace(rings[ring].points);
    return *grids[ring];
  };
  for (std::size_t j = 1; j < rings.size(); ++j) {
    if (rings[j].points.size() < 3) continue;
    for (std::size_t i = 0; i < j; ++i) {
      if (rings[i].points.size() < 3 || !bounds[i].grownBy(kKnifeSeparation).meets(bounds[j])) {
        continue;
      }
      for (const auto& [edgeOfI, edgeOfJ] : gridOf(j).edgesMeetingRing(rings[i].points)) {
        mark(i, edgeOfI);
        mark(j, edgeOfJ);
      }
      markNear(i, j, gridOf(j));
      markNear(j, i, gridOf(i));
    }
  }
  return near;
}

// Straightens the curves marked; whether there were any.
bool straighten(Subpath& subpath, const std::vector<bool>& curves) {
  const std::size_t n = subpath.nodes.size();
  bool any = false;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!curves[i]) continue;
    subpath.nodes[i].outHandle.reset();
    subpath.nodes[ringNext(i, n)].inHandle.reset();
    any = true;
  }
  return any;
}

}  // namespace

CutPath CutPath::smoothedKeepingClearOf(const CutPath& artwork, double distance, Size size) const {
  CutPath result = smoothed();
  if (!(distance > 0) || !(size.width > 0) || !(size.height > 0)) return result;
  const std::vector<Piece> pieces = piecesOf(artwork, size);
  const double clearance = distance - PolygonOffset::kClearanceTolerance;
  std::vector<bool> unsettled(result.subpaths.size(), true);
  // Each pass straightens at least one curve back to the offset's straight edge, whose rings
  // keep clear, neither cross themselves nor each other and keep as far apart as the knife
  // needs, so the passes end.
  while (std::find(unsettled.begin(), unsettled.end(), true) != unsettled.end()) {
    for (std::size_t s = 0; s < result.subpaths.size(); ++s) {
      if (!unsettled[s]) continue;
      unsettled[s] = false;
      Subpath& subpath = result.subpaths[s];
      // A crossing of its own is found one at a time.
      for (std::size_t round = 0; round <= subpath.segmentCount(); ++round) {
        if (!straighten(subpath, stragglingCurves(subpath, pieces, clearance, size))) break;
      }
    }
    if (result.subpaths.size() < 2) break;
    const std::vector<std::vector<bool>> near = curvesNearOtherRings(result.subpaths, size);
    for (std::size_t s = 0; s < result.subpaths.size(); ++s) {
      unsettled[s] = straighten(result.subpaths[s], near[s]);
    }
  }
  return result;
}

}  // namespace glimra
