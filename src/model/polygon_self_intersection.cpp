#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra::PolygonOffset {
namespace {

constexpr int kMaxSplits = 64;
constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

// Where edge a (points[a] to points[a + 1]) strictly crosses edge b, if it does. Both
// edges' ends are excluded with a small margin, so touching edges never count. Whether two
// edges cross does not depend on which is named first; the point is computed on the first.
std::optional<Point> crossing(const std::vector<Point>& points, std::size_t a, std::size_t b) {
  const std::size_t n = points.size();
  const Point p = points[a];
  const Point r = points[ringNext(a, n)] - p;
  const Point q = points[b];
  const Point s = points[ringNext(b, n)] - q;
  const double c = cross(r, s);
  if (std::abs(c) < 1e-9) return std::nullopt;
  const double t = cross(q - p, s) / c;
  const double u = cross(q - p, r) / c;
  if (!(t > 1e-6 && t < 0.999999 && u > 1e-6 && u < 0.999999)) return std::nullopt;
  return p + r * t;
}

Rect edgeBounds(Point a, Point b) {
  const double minX = std::min(a.x, b.x);
  const double minY = std::min(a.y, b.y);
  return {minX, minY, std::max(a.x, b.x) - minX, std::max(a.y, b.y) - minY};
}

bool allFinite(const std::vector<Point>& points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return isFinite(p); });
}

// Pairs are searched with the first edge rising, then the second; edges that share a point
// are never paired. So the first crossing is the pair of smallest (lower, higher) index.
bool isPairable(std::size_t a, std::size_t b, std::size_t n) {
  return b >= a + 2 && !(a == 0 && b == n - 1);
}

// Every crossing of a ring that is split again and again. Each point keeps an identity
// through the splits and an edge is named by its two points, so a crossing found once
// stays known while both its edges remain; only the few edges a split creates are
// searched anew. The first crossing is then the same as a full search would find.
class CrossingIndex {
 public:
  explicit CrossingIndex(const std::vector<Point>& ring) : grid_(ring), points_(ring) {
    for (std::size_t i = 0; i < ring.size(); ++i) ids_.push_back(i);
    nextID_ = ring.size();
    indexPositions();
    const std::size_t n = ring.size();
    if (n <= 3) return;
    for (std::size_t a = 0; a < n; ++a) {
      grid_.forEachEdgeNear(edgeBounds(ring[a], ring[ringNext(a, n)]), [&](std::size_t b) {
        if (b > a && isPairable(a, b, n) && crossing(ring, a, b))
          pairs_.push_back({edgeAt(a), edgeAt(b)});
      });
    }
  }

  const std::vector<Point>& points() const { return points_; }

  // Also forgets crossings whose edges are gone: a point that left the ring never returns,
  // so neither do its edges.
  std::optional<SelfIntersection> first() {
    const std::size_t n = points_.size();
    if (n <= 3) return std::nullopt;
    std::size_t bestA = kAbsent, bestB = kAbsent;
    std::size_t alive = 0;
    for (const auto& pair : pairs_) {
      const std::size_t i = indexOf(pair.first);
      const std::size_t j = indexOf(pair.second);
      if (i == kAbsent || j == kAbsent) continue;
      pairs_[alive++] = pair;
      const std::size_t a = std::min(i, j), b = std::max(i, j);
      if (isPairable(a, b, n) && (a < bestA || (a == bestA && b < bestB))) {
        bestA = a;
        bestB = b;
      }
    }
    pairs_.resize(alive);
    if (bestA == kAbsent) return std::nullopt;
    return SelfIntersection{bestA, bestB, *crossing(points_, bestA, bestB)};
  }

  // Becomes the ring `keptIndices` of `loop`, whose first point is the new crossing point
  // and whose other points are `loopSources` (indices into the current ring).
  void replace(const std::vector<Point>& loop, const std::vector<std::size_t>& loopSources,
               const std::vector<std::size_t>& keptIndices) {
    // The previous ring stays in the spare buffers until its edges have been compared.
    std::swap(ids_, spareIDs_);
    std::swap(positions_, sparePositions_);
    const auto existedBefore = [&](const Edge& edge) {
      const std::size_t a =
          edge.from < sparePositions_.size() ? sparePositions_[edge.from] : kAbsent;
      return a != kAbsent && spareIDs_[ringNext(a, spareIDs_.size())] == edge.to;
    };
    const std::size_t crossingID = nextID_++;
    points_.clear();
    ids_.clear();
    for (const std::size_t k : keptIndices) {
      points_.push_back(loop[k]);
      ids_.push_back(k == 0 ? crossingID : spareIDs_[loopSources[k]]);
    }
    indexPositions();
    fresh_.clear();
    for (std::size_t a = 0; a < ids_.size(); ++a) {
      if (existedBefore(edgeAt(a))) continue;
      fresh_.push_back(a);
      created_.push_back(edgeAt(a));
    }
    for (const std::size_t a : fresh_) addCrossingsOf(a);
  }

 private:
  struct Edge {
    std::size_t from, to;
  };

  Edge edgeAt(std::size_t a) const { return {ids_[a], ids_[ringNext(a, ids_.size())]}; }

  std::size_t indexOf(const Edge& edge) const {
    const std::size_t a = edge.from < positions_.size() ? positions_[edge.from] : kAbsent;
    if (a == kAbsent || ids_[ringNext(a, ids_.size())] != edge.to) return kAbsent;
    return a;
  }

  void indexPositions() {
    positions_.assign(nextID_ + 1, kAbsent);
    for (std::size_t i = 0; i < ids_.size(); ++i) positions_[ids_[i]] = i;
  }

  // Records the crossings of the new edge at `a` with every edge of the ring: the ring's
  // edges are those of the first ring (found through its grid) and those created since.
  void addCrossingsOf(std::size_t a) {
    const std::size_t n = points_.size();
    const auto consider = [&](std::size_t b) {
      if (b == kAbsent || b == a) return;
      const std::size_t low = std::min(a, b), high = std::max(a, b);
      if (isPairable(low, high, n) && crossing(points_, low, high))
        pairs_.push_back({edgeAt(a), edgeAt(b)});
    };
    const std::size_t firstCount = grid_.ring().size();
    grid_.forEachEdgeNear(edgeBounds(points_[a], points_[ringNext(a, n)]), [&](std::size_t k) {
      consider(indexOf({k, ringNext(k, firstCount)}));
    });
    for (const Edge& edge : created_) consider(indexOf(edge));
  }

  SegmentGrid grid_;  // the edges of the first ring
  std::vector<Point> points_;
  std::vector<std::size_t> ids_;
  std::vector<std::size_t> positions_;  // index in the ring by point identity
  std::size_t nextID_ = 0;
  std::vector<std::pair<Edge, Edge>> pairs_;
  std::vector<Edge> created_;
  std::vector<std::size_t> spareIDs_, sparePositions_, fresh_;  // reused, not reallocated per split
};

}  // namespace

std::optional<SelfIntersection> firstSelfIntersection(const std::vector<Point>& points) {
  if (points.size() <= 3 || !allFinite(points)) return std::nullopt;
  return CrossingIndex(points).first();
}

std::vector<Point> removingSelfIntersections(const std::vector<Point>& points) {
  const std::vector<Point> start = deduplicated(points);
  if (start.size() < 3) return {};
  if (!allFinite(start)) return start;
  CrossingIndex index(start);
  // Loop 1 runs from the crossing over the points after the first edge up to the second
  // edge; loop 2 from the crossing over the rest. Each starts with the crossing point.
  // The buffers live across splits: a ring of thousands of points is split up to 64 times.
  std::vector<Point> loops[2], kept;
  std::vector<std::size_t> sources[2];
  for (int split = 0; split < kMaxSplits; ++split) {
    const auto hit = index.first();
    const std::vector<Point>& current = index.points();
    if (!hit) return current;
    const std::size_t n = current.size();
    for (int i = 0; i < 2; ++i) {
      loops[i].assign(1, hit->point);
      sources[i].assign(1, kAbsent);
    }
    for (std::size_t k = hit->first + 1; k <= hit->second; ++k) {
      loops[0].push_back(current[k]);
      sources[0].push_back(k);
    }
    for (std::size_t k = ringNext(hit->second, n);; k = ringNext(k, n)) {
      loops[1].push_back(current[k]);
      sources[1].push_back(k);
      if (k == hit->first) break;
    }
    const std::vector<std::size_t> keptIndices[2] = {deduplicatedIndices(loops[0]),
                                                     deduplicatedIndices(loops[1])};
    double areas[2];
    for (int i = 0; i < 2; ++i) {
      kept.clear();
      for (const std::size_t k : keptIndices[i]) kept.push_back(loops[i][k]);
      areas[i] = std::abs(signedArea(kept));
    }
    const int choice = areas[0] >= areas[1] ? 0 : 1;  // loop 1 on a tie
    const std::size_t keptSize = keptIndices[choice].size();
    if (keptSize < 3 || keptSize == n) return current;
    // Deduplicating a deduplicated ring changes nothing, so the kept loop is the new ring.
    index.replace(loops[choice], sources[choice], keptIndices[choice]);
  }
  return index.points();
}

}  // namespace glimra::PolygonOffset
