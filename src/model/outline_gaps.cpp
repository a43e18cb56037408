#include "model/outline_gaps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "model/polygon_offset.h"
#include "model/ring_union.h"
#include "model/segment_grid.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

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

// How far an edge of a united outline may lie from the edge of a ring it runs along, in
// millimetres: the union rounds its points to a hundred-thousandth of a millimetre on
// anything smaller than ten metres.
constexpr double kAlongRing = 1e-4;

// The rings' boxes filed in a uniform grid of cells, so that finding the rings that reach a
// place looks at a few.
class RingBoxes {
 public:
  explicit RingBoxes(const std::vector<const IndexedRing*>& rings) : rings_(rings) {
    Rect all = Rect::null();
    for (const IndexedRing* ring : rings) all = all.united(ring->bounds);
    origin_ = {all.minX(), all.minY()};
    // About as many cells as rings, each about the size of a ring's box.
    const double count = static_cast<double>(rings.size());
    cellSize_ = std::max(std::sqrt(all.width * all.height / count), 1e-9);
    columns_ = static_cast<int>(std::min(count, std::floor(all.width / cellSize_))) + 1;
    rows_ = static_cast<int>(std::min(count, std::floor(all.height / cellSize_))) + 1;
    cells_.resize(static_cast<std::size_t>(columns_) * rows_);
    for (std::size_t r = 0; r < rings.size(); ++r) {
      const Range range = rangeOf(rings[r]->bounds);
      for (int row = range.row0; row <= range.row1; ++row) {
        for (int column = range.column0; column <= range.column1; ++column) {
          cells_[static_cast<std::size_t>(row) * columns_ + column].push_back(r);
        }
      }
    }
  }

  // Calls visit(ring) once for every ring whose box meets `box`.
  template <class Visit>
  void forEachMeeting(const Rect& box, Visit&& visit) const {
    const Range query = rangeOf(box);
    for (int row = query.row0; row <= query.row1; ++row) {
      for (int column = query.column0; column <= query.column1; ++column) {
        for (const std::size_t r : cells_[static_cast<std::size_t>(row) * columns_ + column]) {
          const Range own = rangeOf(rings_[r]->bounds);
          // Offered only in the first cell that the ring and the query share.
          if (column != std::max(own.column0, query.column0) ||
              row != std::max(own.row0, query.row0) || !rings_[r]->bounds.meets(box)) {
            continue;
          }
          visit(r);
        }
      }
    }
  }

 private:
  struct Range {
    int column0, row0, column1, row1;
  };

  int cell(double at, double origin, int count) const {
    const double cells = (at - origin) / cellSize_;
    if (!(cells >= 0)) return 0;
    if (cells >= count - 1) return count - 1;
    return static_cast<int>(cells);
  }
  Range rangeOf(const Rect& box) const {
    return {cell(box.minX(), origin_.x, columns_), cell(box.minY(), origin_.y, rows_),
            cell(box.maxX(), origin_.x, columns_), cell(box.maxY(), origin_.y, rows_)};
  }

  const std::vector<const IndexedRing*>& rings_;
  Point origin_;
  double cellSize_ = 1;
  int columns_ = 1;
  int rows_ = 1;
  std::vector<std::vector<std::size_t>> cells_;
};

// Where an edge of a united outline runs along an edge of one of the rings united: the
// stretch of edge `edge` of ring `ring` from parameter `from` to `to` (0 at the edge's first
// point, 1 at its second).
struct AlongRing {
  std::size_t ring;
  std::size_t edge;
  double from;
  double to;
};

Rect edgeBox(Point a, Point b) {
  return Rect::enclosing(std::vector<Point>{a, b});
}

// The gaps narrower than the knife keeps cuts apart along the outlines of a group of rings
// united. A gap lies outside every ring, so only the outlines' edges bound it, and each of
// those runs along an edge of a ring: between the stretches of two rings that face each other
// across it and come that near each other (and, where the rings overlap, run along each
// other), the hull of their near parts covers each short way across from one to the other,
// taken a hair inside either ring. Cut round together with the rings, it leaves no sliver
// between them for the knife to cut free. Every point of it lies that near both rings,
// outside them or inside one: no nearer any ink than the rings themselves, and never inside a
// ring that is not joined to them.
class GapsAlongOutlines {
 public:
  GapsAlongOutlines(std::vector<const IndexedRing*> rings, const std::vector<Ring>& outlines)
      : rings_(std::move(rings)), boxes_(rings_), outlines_(outlines) {
    grids_.reserve(outlines.size());
    for (const Ring& outline : outlines) {
      grids_.emplace_back(outline);
      bounds_.push_back(Rect::enclosing(outline));
      along_.emplace_back(outline.size());
    }
  }

  // The hull of every gap, each a ring of its own.
  std::vector<Ring> fillings() {
    std::vector<Ring> out;
    for (std::size_t o = 0; o < outlines_.size(); ++o) {
      const Ring& outline = outlines_[o];
      const std::size_t n = outline.size();
      const double inwards = PolygonOffset::signedArea(outline) < 0 ? 1.0 : -1.0;
      for (std::size_t e = 0; e < n; ++e) {
        const Point a = outline[e];
        const Point b = outline[ringNext(e, n)];
        const Rect reach = edgeBox(a, b).grownBy(kKnifeSeparation);
        for (std::size_t o2 = o; o2 < outlines_.size(); ++o2) {
          if (!bounds_[o2].meets(reach)) continue;
          const Ring& other = outlines_[o2];
          const std::size_t m = other.size();
          grids_[o2].forEachEdgeNear(reach, [&](std::size_t f) {
            if (o2 == o && f <= e) return;
            const Point c = other[f];
            const Point d = other[ringNext(f, m)];
            if (o2 == o && (f == ringNext(e, n) || e == ringNext(f, n))) {
              // Edges that follow each other meet where two overlapping rings cross, and
              // leave a sliver only where the outline turns sharply back into itself.
              const bool first = f == ringNext(e, n);
              const Point in = first ? b - a : d - c;
              const Point on = first ? d - c : b - a;
              const double turn = cross(in, on);
              if (!(dot(in, on) < 0) || !(turn * inwards < 0) ||
                  std::abs(turn) > kSliverSine * length(in) * length(on)) {
                return;
              }
            } else if (!(dot(b - a, d - c) < 0) || !edgesNear(a, b, c, d)) {
              // The walls of a gap face each other across it, so the outline runs along them
              // against each other. Edges it runs along the same way meet in a notch open
              // to the outside, as where two rings cross or one's corner reaches another's
              // side, whatever short edges the union left between them there.
              return;
            }
            addGapsBetween(o, e, o2, f, out);
          });
        }
      }
    }
    return out;
  }

 private:
  // The hulls between the stretches of rings along edge e of outline o and edge f of outline
  // o2.
  void addGapsBetween(std::size_t o, std::size_t e, std::size_t o2, std::size_t f,
                      std::vector<Ring>& out) {
    for (const AlongRing& first : alongRings(o, e)) {
      for (const AlongRing& second : alongRings(o2, f)) {
        if (first.ring == second.ring) continue;
        const auto [a, b] = stretchEnds(first);
        const auto [c, d] = stretchEnds(second);
        const bool wide =
            std::abs(cross(b - a, d - c)) > kSliverSine * distance(a, b) * distance(c, d);
        if (wide && overlap(first.ring, second.ring)) continue;
        if (!edgesNear(a, b, c, d)) continue;
        const auto onFirst = stretchNear(a, b, c, d);
        if (!onFirst) continue;
        const auto onSecond = stretchNear(c, d, a, b);
        if (!onSecond) continue;
        std::vector<Point> ends;
        addStretch(*rings_[first.ring], first.edge, onRingEdge(first, *onFirst), ends);
        addStretch(*rings_[second.ring], second.edge, onRingEdge(second, *onSecond), ends);
        Ring filling = convexHull(std::move(ends));
        if (reachesOutside(filling)) out.push_back(std::move(filling));
      }
    }
  }

  // Whether the filling covers anything the outlines do not: its corners lie a hair inside
  // the rings along two outlines' edges, so one that no outline's edge meets, and that holds no
  // outline whole, lies within an outline already. Where rings lie nearly on top of one
  // another and cross at every step, nearly every filling is so, many thousands of them, and
  // the union with the outlines would only work through their edges.
  bool reachesOutside(const Ring& filling) const {
    const Rect box = Rect::enclosing(filling);
    bool within = false;
    for (std::size_t o = 0; o < outlines_.size(); ++o) {
      const Rect& bounds = bounds_[o];
      if (!bounds.meets(box)) continue;
      if (box.contains({bounds.minX(), bounds.minY()}) &&
          box.contains({bounds.maxX(), bounds.maxY()})) {
        return true;
      }
      if (grids_[o].meetsRing(filling)) return true;
      within = within || grids_[o].containsEvenOdd(filling.front());
    }
    return !within;
  }

  std::pair<Point, Point> stretchEnds(const AlongRing& along) const {
    const Ring& ring = rings_[along.ring]->grid.ring();
    const Point a = ring[along.edge];
    const Point b = ring[ringNext(along.edge, ring.size())];
    return {a + (b - a) * along.from, a + (b - a) * along.to};
  }

  // Parameters along a stretch as parameters along the ring's edge.
  static std::pair<double, double> onRingEdge(const AlongRing& along, std::pair<double, double> t) {
    const double span = along.to - along.from;
    return {along.from + span * t.first, along.from + span * t.second};
  }

  // The stretches of rings that edge e of outline o runs along, found once.
  const std::vector<AlongRing>& alongRings(std::size_t o, std::size_t e) {
    std::optional<std::vector<AlongRing>>& known = along_[o][e];
    if (known) return *known;
    std::vector<AlongRing>& found = known.emplace();
    const Ring& outline = outlines_[o];
    const Point p = outline[e];
    const Point q = outline[ringNext(e, outline.size())];
    const Rect box = edgeBox(p, q).grownBy(kAlongRing);
    boxes_.forEachMeeting(box, [&](std::size_t r) {
      const Ring& ring = rings_[r]->grid.ring();
      rings_[r]->grid.forEachEdgeNear(box, [&](std::size_t k) {
        const Point a = ring[k];
        const Point b = ring[ringNext(k, ring.size())];
        const Point along = b - a;
        const double lengthSquared = dot(along, along);
        if (!(lengthSquared > kAlongRing * kAlongRing)) return;
        const double edgeLength = std::sqrt(lengthSquared);
        if (std::abs(cross(along, p - a)) > kAlongRing * edgeLength ||
            std::abs(cross(along, q - a)) > kAlongRing * edgeLength) {
          return;
        }
        const double tp = dot(p - a, along) / lengthSquared;
        const double tq = dot(q - a, along) / lengthSquared;
        const double from = std::max(std::min(tp, tq), 0.0);
        const double to = std::min(std::max(tp, tq), 1.0);
        if ((to - from) * edgeLength > kAlongRing) found.push_back({r, k, from, to});
      });
    });
    return found;
  }

  bool overlap(std::size_t first, std::size_t second) {
    const auto key = std::minmax(first, second);
    const auto known = overlapping_.find(key);
    if (known != overlapping_.end()) return known->second;
    const bool result = overlapping(*rings_[key.first], *rings_[key.second]);
    overlapping_.emplace(key, result);
    return result;
  }

  std::vector<const IndexedRing*> rings_;
  RingBoxes boxes_;
  const std::vector<Ring>& outlines_;
  std::vector<SegmentGrid> grids_;
  std::vector<Rect> bounds_;
  // For each edge of each outline, the stretches of rings it runs along, once looked for.
  std::vector<std::vector<std::optional<std::vector<AlongRing>>>> along_;
  std::map<std::pair<std::size_t, std::size_t>, bool> overlapping_;
};

}  // namespace

std::vector<Ring> gapFillings(const std::vector<Ring>& outlines,
                              std::vector<const IndexedRing*> rings) {
  return GapsAlongOutlines(std::move(rings), outlines).fillings();
}

}  // namespace glimra
