#include "model/ring_union.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
// nothing when no point does. The points that near the edge from c to d make a convex shape,
// the discs round its ends and the band along it, so the stretch is one piece: from the
// first parameter that enters any of the three to the last.
std::optional<std::pair<double, double>> stretchNear(Point a, Point b, Point c, Point d) {
  const Point along = b - a;
  double first = 1;
  double last = 0;
  const auto include = [&](double from, double to) {
    from = std::max(from, 0.0);
    to = std::min(to, 1.0);
    if (from > to) return;
    first = std::min(first, from);
    last = std::max(last, to);
  };
  // The discs: |a + t (b - a) - centre| < reach, a quadratic in t.
  const double aa = dot(along, along);
  for (const Point centre : {c, d}) {
    const Point offset = a - centre;
    const double bb = dot(along, offset);
    const double cc = dot(offset, offset) - kReachSquared;
    if (!(aa > 0)) {
      if (cc < 0) include(0, 1);
      continue;
    }
    const double discriminant = bb * bb - aa * cc;
    if (discriminant < 0) continue;
    const double root = std::sqrt(discriminant);
    include((-bb - root) / aa, (-bb + root) / aa);
  }
  // The band: along the edge from c to d between its ends, and less than the reach across it.
  const double length = distance(c, d);
  if (length > 0) {
    const Point unit = (d - c) * (1 / length);
    const Point normal{-unit.y, unit.x};
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
    bool never = false;
    // Narrows [from, to] to where low < (a + t (b - a) - c) . axis < high.
    const auto within = [&](Point axis, double low, double high) {
      const double start = dot(a - c, axis);
      const double rate = dot(along, axis);
      if (rate == 0) {
        never = never || !(start > low && start < high);
        return;
      }
      const double t0 = (low - start) / rate;
      const double t1 = (high - start) / rate;
      from = std::max(from, std::min(t0, t1));
      to = std::min(to, std::max(t0, t1));
    };
    within(unit, 0, length);
    within(normal, -kKnifeSeparation, kKnifeSeparation);
    if (!never && from < to) include(from, to);
  }
  if (first > last) return std::nullopt;
  return std::pair{first, last};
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

// Whether a united outline stands for no piece: each piece lies wholly in one region of the
// union, so its first point tells which. One that holds none is waste the union parted off,
// where a ring touched itself or ran back along its own edge: cut round, it would only cut
// a scrap of blank backing free. Without every piece to tell by, every outline stands.
bool holdsNoPiece(const Ring& outline, const std::vector<std::size_t>& members,
                  const std::vector<Ring>& pieces) {
  const auto known = [&](std::size_t i) { return i < pieces.size() && !pieces[i].empty(); };
  if (!std::all_of(members.begin(), members.end(), known)) return false;
  const SegmentGrid grid(outline);
  return std::none_of(members.begin(), members.end(),
                      [&](std::size_t i) { return grid.containsEvenOdd(pieces[i].front()); });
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
      if (holdsNoPiece(outline, members, pieces)) continue;
      result.push_back({PolygonOffset::alignedTo(std::move(outline), group.front()), members});
    }
  }
  return result;
}

}  // namespace glimra
