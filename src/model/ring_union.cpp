#include "model/ring_union.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>

#include "model/polygon_clipping.h"
#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// A ring with what the tests of a pair ask of it, made once.
struct IndexedRing {
  explicit IndexedRing(const Ring& ring)
      : bounds(Rect::enclosing(ring)),
        grid(ring),
        inwards(PolygonOffset::signedArea(ring) < 0 ? 1.0 : -1.0) {}
  Rect bounds;
  SegmentGrid grid;
  // Which side of its edges the ring's inside lies on: 1 when it runs the way (0, 0), (1, 0),
  // (1, 1), (0, 1) do, -1 the other way.
  double inwards;
};

// Whether some point of `ring` lies nearer the other ring than the knife keeps cuts apart.
bool comesNear(const Ring& ring, const IndexedRing& other) {
  const Rect near = other.bounds.grownBy(kKnifeSeparation);
  return std::any_of(ring.begin(), ring.end(), [&](Point p) {
    return near.contains(p) && other.grid.hasEdgeCloserThan(p, kKnifeSeparation);
  });
}

// How two rings stand to each other: apart, overlapping (crossing, or one inside the other),
// or apart but nearer each other than the knife keeps cuts apart. Either of the last two makes
// them one cut.
enum class Closeness { apart, overlapping, near };

// Two rings that do not meet come nearest each other at a point of one of them.
Closeness closeness(const IndexedRing& a, const IndexedRing& b) {
  if (!a.bounds.grownBy(kKnifeSeparation).meets(b.bounds)) return Closeness::apart;
  const Ring& ra = a.grid.ring();
  const Ring& rb = b.grid.ring();
  if (b.grid.containsEvenOdd(ra.front()) || a.grid.containsEvenOdd(rb.front()) ||
      b.grid.meetsRing(ra)) {
    return Closeness::overlapping;
  }
  return comesNear(ra, b) || comesNear(rb, a) ? Closeness::near : Closeness::apart;
}

constexpr double kReachSquared = kKnifeSeparation * kKnifeSeparation;

// Whether the edges from a to b and from c to d come nearer each other than the knife keeps
// cuts apart: they cross, or an end of one lies that near the other.
bool edgesNear(Point a, Point b, Point c, Point d) {
  const bool crossing = cross(b - a, c - a) * cross(b - a, d - a) < 0 &&
                        cross(d - c, a - c) * cross(d - c, b - c) < 0;
  return crossing || pointSegmentDistanceSquared(a, c, d) < kReachSquared ||
         pointSegmentDistanceSquared(b, c, d) < kReachSquared ||
         pointSegmentDistanceSquared(c, a, b) < kReachSquared ||
         pointSegmentDistanceSquared(d, a, b) < kReachSquared;
}

// The stretch of the edge from a to b that lies nearer the edge from c to d than the knife
// keeps cuts apart, as the edge's parameters (0 at a, 1 at b) where it begins and ends;
// nothing when no point does. The distance from a point moving along one edge to another
// edge falls and then rises, so the stretch is one piece, found by narrowing in on it.
std::optional<std::pair<double, double>> stretchNear(Point a, Point b, Point c, Point d) {
  constexpr int kSteps = 32;
  const auto apart = [&](double t) { return pointSegmentDistanceSquared(a + (b - a) * t, c, d); };
  double low = 0;
  double high = 1;
  for (int step = 0; step < kSteps; ++step) {
    const double third = (high - low) / 3;
    if (apart(low + third) < apart(high - third)) {
      high -= third;
    } else {
      low += third;
    }
  }
  const double nearest = (low + high) / 2;
  if (!(apart(nearest) < kReachSquared)) return std::nullopt;
  // Where the distance reaches the knife's on either side of the nearest point.
  const auto edgeOfStretch = [&](double inside, double outside) {
    if (apart(outside) < kReachSquared) return outside;
    for (int step = 0; step < kSteps; ++step) {
      const double middle = (inside + outside) / 2;
      (apart(middle) < kReachSquared ? inside : outside) = middle;
    }
    return inside;
  };
  return std::pair{edgeOfStretch(nearest, 0.0), edgeOfStretch(nearest, 1.0)};
}

// The convex hull of the points, none of them repeated.
Ring convexHull(std::vector<Point> points) {
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  Ring hull;
  // The lower chain from left to right, then the upper one back.
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = hull.size();
    for (const Point& p : points) {
      while (hull.size() >= start + 2 &&
             cross(hull.back() - hull[hull.size() - 2], p - hull.back()) <= 0) {
        hull.pop_back();
      }
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  return hull;
}

// How far the filling of a gap reaches into the rings on either side of it, in millimetres:
// far enough that the union takes it for an overlap however the rings' points are rounded.
constexpr double kGapOverlap = 0.001;

// The ends of the stretch from t.first to t.second of edge k of the ring, moved a hair inside.
void addStretch(const IndexedRing& indexed, std::size_t k, std::pair<double, double> t,
                std::vector<Point>& out) {
  const Ring& ring = indexed.grid.ring();
  const Point a = ring[k];
  const Point b = ring[ringNext(k, ring.size())];
  const double edgeLength = distance(a, b);
  const Point inside =
      edgeLength > 0 ? Point{a.y - b.y, b.x - a.x} * (indexed.inwards * kGapOverlap / edgeLength)
                     : Point{};
  for (const double along : {t.first, t.second}) out.push_back(a + (b - a) * along + inside);
}

// How far from parallel, as the sine of the angle between them, two edges of overlapping
// rings that come nearer each other than the knife keeps cuts apart may run and still leave a
// sliver between them: where they part at a wider angle, the gap is narrower than that for
// less than its own width, a notch the knife cuts as it is.
constexpr double kSliverSine = 0.7;

// What lies between two joined rings where they come nearer each other than the knife keeps
// cuts apart: for every two edges that do (and, where the rings overlap and so are one
// outline already, run along each other), the hull of their near stretches, which covers
// each short way across from one to the other, taken a hair inside either ring. Cut round
// together with the rings, it leaves no sliver between them for the knife to cut free. Every
// point of it lies that near both rings, outside them or inside one: no nearer any ink than
// the rings themselves, and never inside a ring that is not joined to them.
void addGapBetween(const IndexedRing& first, const IndexedRing& second, Closeness closeness,
                   std::vector<Ring>& out) {
  const Ring& ring = first.grid.ring();
  const std::size_t n = ring.size();
  const Rect reach = second.bounds.grownBy(kKnifeSeparation);
  const Ring& other = second.grid.ring();
  const std::size_t m = other.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = ring[i];
    const Point b = ring[ringNext(i, n)];
    const Rect edgeBox = Rect::enclosing(std::vector<Point>{a, b});
    if (!edgeBox.meets(reach)) continue;
    second.grid.forEachEdgeNear(edgeBox.grownBy(kKnifeSeparation), [&](std::size_t k) {
      const Point c = other[k];
      const Point d = other[ringNext(k, m)];
      const bool wide =
          std::abs(cross(b - a, d - c)) > kSliverSine * distance(a, b) * distance(c, d);
      if ((wide && closeness == Closeness::overlapping) || !edgesNear(a, b, c, d)) {
        return;
      }
      const auto onFirst = stretchNear(a, b, c, d);
      if (!onFirst) return;
      const auto onSecond = stretchNear(c, d, a, b);
      if (!onSecond) return;
      std::vector<Point> ends;
      addStretch(first, i, *onFirst, ends);
      addStretch(second, k, *onSecond, ends);
      // A stretch inside the other ring leaves no gap outside both.
      const auto inside = [](const IndexedRing& ring, Point p, Point q) {
        return ring.grid.containsEvenOdd(p) && ring.grid.containsEvenOdd(q);
      };
      if (inside(second, ends[0], ends[1]) || inside(first, ends[2], ends[3])) return;
      out.push_back(convexHull(std::move(ends)));
    });
  }
}

std::size_t root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// A region no knife can cut out cleanly, in square millimetres: about a 0.7 mm square.
constexpr double kSmallestCuttableArea = 0.5;

// Whether a united outline stands for a piece: each piece lies wholly in one region of the
// union, so its first point tells which. One that holds none and is too small to cut is a
// speck the union parted off where a ring touched itself.
bool isStraySpeck(const Ring& outline, const std::vector<std::size_t>& members,
                  const std::vector<Ring>& pieces) {
  if (std::abs(PolygonOffset::signedArea(outline)) >= kSmallestCuttableArea) return false;
  const SegmentGrid grid(outline);
  return std::none_of(members.begin(), members.end(), [&](std::size_t i) {
    return i < pieces.size() && !pieces[i].empty() && grid.containsEvenOdd(pieces[i].front());
  });
}

}  // namespace

std::vector<UnitedRing> unitingOverlaps(std::vector<Ring> rings, const std::vector<Ring>& pieces) {
  const std::size_t count = rings.size();
  std::vector<std::size_t> parent(count);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  // Every pair that is one cut, not only those that first join their groups: each leaves a
  // gap of its own to fill.
  struct Pair {
    std::size_t first;
    std::size_t second;
    Closeness closeness;
  };
  std::vector<Pair> pairs;
  std::vector<std::unique_ptr<IndexedRing>> indexed;
  if (count > 1) {
    indexed.reserve(count);
    for (const Ring& ring : rings) indexed.push_back(std::make_unique<IndexedRing>(ring));
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        const Closeness between = closeness(*indexed[i], *indexed[j]);
        if (between == Closeness::apart) continue;
        pairs.push_back({i, j, between});
        parent[root(parent, j)] = root(parent, i);
      }
    }
  }
  std::vector<UnitedRing> result;
  std::vector<bool> done(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t groupRoot = root(parent, i);
    if (done[groupRoot]) continue;
    done[groupRoot] = true;
    // The first ring met of a group is its lowest.
    std::vector<std::size_t> members;
    for (std::size_t j = i; j < count; ++j) {
      if (root(parent, j) == groupRoot) members.push_back(j);
    }
    if (members.size() == 1) {
      result.push_back({std::move(rings[i]), std::move(members)});
      continue;
    }
    std::vector<Ring> group;
    for (const std::size_t j : members) group.push_back(std::move(rings[j]));
    for (const Pair& pair : pairs) {
      if (root(parent, pair.first) != groupRoot) continue;
      addGapBetween(*indexed[pair.first], *indexed[pair.second], pair.closeness, group);
    }
    for (Ring& outline : PolygonClipping::unitedOutlines(group)) {
      if (isStraySpeck(outline, members, pieces)) continue;
      result.push_back({PolygonOffset::alignedTo(std::move(outline), group.front()), members});
    }
  }
  return result;
}

}  // namespace glimra
