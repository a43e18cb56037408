#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra::PolygonOffset {
namespace {

constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
constexpr std::uint32_t kNoCrossing = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kNoPoint = std::numeric_limits<std::uint32_t>::max();

// Whether numerator / denominator can round to a value strictly between 0 and 1: never when
// they differ in sign or the numerator is at least as large, for then the quotient is at
// most 0 or at least 1 exactly.
bool mayLieInsideUnit(double numerator, double denominator) {
  return denominator > 0 ? numerator > 0 && numerator < denominator
                         : numerator < 0 && numerator > denominator;
}

// Where edge a (points[a] to points[a + 1]) strictly crosses edge b, if it does. Both
// edges' ends are excluded with a small margin, so touching edges never count. Whether two
// edges cross does not depend on which is named first; the point is computed on the first.
std::optional<Point> crossing(Point p, Point pEnd, Point q, Point qEnd) {
  const Point r = pEnd - p;
  const Point s = qEnd - q;
  const double c = cross(r, s);
  if (std::abs(c) < 1e-9) return std::nullopt;
  const double tTimesC = cross(q - p, s);
  const double uTimesC = cross(q - p, r);
  // Most edges offered are near without crossing: a quotient that cannot lie strictly
  // between 0 and 1 is told by signs and sizes alone, sparing both divisions.
  if (!mayLieInsideUnit(tTimesC, c) || !mayLieInsideUnit(uTimesC, c)) return std::nullopt;
  const double t = tTimesC / c;
  const double u = uTimesC / c;
  if (!(t > 1e-6 && t < 0.999999 && u > 1e-6 && u < 0.999999)) return std::nullopt;
  return p + r * t;
}

std::optional<Point> crossing(const std::vector<Point>& points, std::size_t a, std::size_t b) {
  const std::size_t n = points.size();
  return crossing(points[a], points[ringNext(a, n)], points[b], points[ringNext(b, n)]);
}

Rect edgeBounds(Point a, Point b) {
  const double minX = std::min(a.x, b.x);
  const double minY = std::min(a.y, b.y);
  return {minX, minY, std::max(a.x, b.x) - minX, std::max(a.y, b.y) - minY};
}

bool apart(const Rect& a, const Rect& b, double slack) {
  return a.x > b.x + b.width + slack || b.x > a.x + a.width + slack ||
         a.y > b.y + b.height + slack || b.y > a.y + a.height + slack;
}

bool allFinite(const std::vector<Point>& points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return isFinite(p); });
}

// signedArea() of a ring, give or take `error`.
struct AreaEstimate {
  double area = 0;
  double error = 0;
};

// Sums the same terms as signedArea() but in four running sums at once, which does not wait
// on each addition in turn. Any two orders of adding m terms differ by less than (m - 1)
// machine epsilons times the sum of the terms' sizes; `error` is twice that, halved as the
// area is.
AreaEstimate estimatedArea(const std::vector<Point>& ring) {
  const std::size_t m = ring.size();
  double sums[4] = {0, 0, 0, 0};
  double sizes[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  for (; i + 4 < m; i += 4) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Point p = ring[i + lane];
      const Point q = ring[i + lane + 1];
      const double term = (q.x - p.x) * (q.y + p.y);
      sums[lane] += term;
      sizes[lane] += std::abs(term);
    }
  }
  for (; i < m; ++i) {
    const Point p = ring[i];
    const Point q = ring[ringNext(i, m)];
    const double term = (q.x - p.x) * (q.y + p.y);
    sums[0] += term;
    sizes[0] += std::abs(term);
  }
  const double sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  const double size = (sizes[0] + sizes[1]) + (sizes[2] + sizes[3]);
  return {0.5 * sum, static_cast<double>(m) * std::numeric_limits<double>::epsilon() * size};
}

// Pairs are searched with the first edge rising, then the second; edges that share a point
// are never paired. So the first crossing is the pair of smallest (lower, higher) index.
bool isPairable(std::size_t a, std::size_t b, std::size_t n) {
  return b >= a + 2 && !(a == 0 && b == n - 1);
}

// Every crossing of a ring that is split again and again. Each point keeps an identity
// through the splits and an edge is named by its two points, so a crossing found once
// stays known while both its edges remain. Edges of the first ring are searched only when
// the hunt for the first crossing reaches them, and the few edges a split creates as it
// creates them; each edge's crossings are kept beside it. The first crossing is then the
// same as a full search would find, and a ring whose splits end early is never searched
// in full.
class CrossingIndex {
 public:
  explicit CrossingIndex(std::vector<Point> start) : grid_(start), points_(std::move(start)) {
    const std::size_t n = points_.size();
    ids_.resize(n);
    for (std::size_t i = 0; i < n; ++i) ids_[i] = i;
    nextID_ = n;
    indexPositions();
    // Edges whose boxes stay apart by more than rounding can reach cannot cross, so their
    // boxes are compared before the exact test.
    const Rect all = Rect::enclosing(points_);
    slack_ = 1e-6 * std::max(all.width, all.height);
    // An edge too large to file meets every other; there are few, so they are paired now.
    if (n > 3) {
      grid_.forEachLargeEdgePair(
          [&](std::size_t j, std::size_t k) { recordIfFirstRingEdgesCross(j, k); });
    }
  }

  const std::vector<Point>& points() const { return points_; }

  // Walks the ring from its start: the first edge with a crossing ahead of it holds the
  // first crossing, because any crossing with an edge behind it would have been met there.
  std::optional<SelfIntersection> first() {
    const std::size_t n = points_.size();
    if (n <= 3) return std::nullopt;
    for (std::size_t a = 0; a < n; ++a) {
      if (!isSearched(edgeAt(a))) searchFirstRingEdge(a);
      const std::size_t b = firstPartnerAhead(a);
      if (b != kAbsent) return SelfIntersection{a, b, *crossing(points_, a, b)};
    }
    return std::nullopt;
  }

  // Prepares, beside the current ring, the loop that starts with the new crossing point and
  // runs on over `runLength` points of the ring from `runStart`, as deduplicated() would
  // keep it; returns an estimate of its signedArea(). This does what keepLoopPositions(),
  // loopArea() and replace() do apart, for the long loop that is nearly always the one kept.
  AreaEstimate stage(Point crossingPoint, std::size_t runStart, std::size_t runLength) {
    const std::size_t n = points_.size();
    // Sized once for the whole ring, so later splits reuse the room.
    stagedPoints_.reserve(n + 1);
    stagedIDs_.reserve(n + 1);
    stagedPoints_.assign(1, crossingPoint);
    stagedIDs_.assign(1, kAbsent);
    stagedFresh_.clear();
    dropped_.clear();
    Point last = crossingPoint;
    std::size_t lastPosition = 0;
    std::size_t k = runStart;
    for (std::size_t p = 1; p <= runLength; ++p, k = ringNext(k, n)) {
      if (p >= 2 && k != 0 && lastPosition == p - 1) {
        // After a point kept, its neighbours in the ring are apart already, up to the
        // ring's closing pair: they are copied in one piece.
        const std::size_t count = std::min(runLength - p + 1, n - k);
        stagedPoints_.insert(stagedPoints_.end(), points_.begin() + k, points_.begin() + k + count);
        stagedIDs_.insert(stagedIDs_.end(), ids_.begin() + k, ids_.begin() + k + count);
        last = stagedPoints_.back();
        lastPosition = p + count - 1;
        p += count - 1;
        k += count - 1;
        continue;
      }
      const Point q = points_[k];
      if (distance(q, last) < 1e-6) {
        dropped_.push_back(ids_[k]);
        continue;
      }
      // From the crossing point or across a dropped point: an edge the ring did not have.
      if (lastPosition == 0 || lastPosition != p - 1)
        stagedFresh_.push_back(stagedPoints_.size() - 1);
      last = q;
      lastPosition = p;
      stagedPoints_.push_back(q);
      stagedIDs_.push_back(ids_[k]);
    }
    if (stagedPoints_.size() > 1 && distance(last, crossingPoint) < 1e-6) {
      dropped_.push_back(stagedIDs_.back());
      stagedPoints_.pop_back();
      stagedIDs_.pop_back();
      if (!stagedFresh_.empty() && stagedFresh_.back() == stagedPoints_.size() - 1) {
        stagedFresh_.pop_back();
      }
    }
    stagedFresh_.push_back(stagedPoints_.size() - 1);  // the closing edge, into the crossing
    // Summed in a walk of its own: beside the copying, the running sum would wait on memory.
    return estimatedArea(stagedPoints_);
  }

  double stagedArea() const { return signedArea(stagedPoints_); }
  std::size_t stagedSize() const { return stagedPoints_.size(); }

  // Becomes the staged loop. The other loop, `otherStart` and `otherLength` in the current
  // ring, leaves.
  void commitStaged(std::size_t otherStart, std::size_t otherLength) {
    const std::size_t n = points_.size();
    for (std::size_t i = 0, k = otherStart; i < otherLength; ++i, k = ringNext(k, n)) {
      positions_[ids_[k]] = kAbsent;
    }
    for (const std::size_t id : dropped_) positions_[id] = kAbsent;
    std::swap(points_, stagedPoints_);
    std::swap(ids_, stagedIDs_);
    ids_[0] = nextID_++;
    growTables();
    for (std::size_t i = 0; i < ids_.size(); ++i) positions_[ids_[i]] = i;
    for (const std::size_t a : stagedFresh_) created_.push_back(edgeAt(a));
    for (const std::size_t a : stagedFresh_) addCrossingsOf(a);
  }

  // Becomes the loop that starts with the new crossing point and runs on over the current
  // ring from `runStart`, as far as `kept` (positions in that loop) keeps it.
  void replace(Point crossingPoint, std::size_t runStart, const std::vector<std::size_t>& kept) {
    // The previous ring stays in the spare buffers while the new one is copied out of it.
    std::swap(points_, sparePoints_);
    std::swap(ids_, spareIDs_);
    const std::size_t n = spareIDs_.size();
    const std::size_t crossingID = nextID_++;
    points_.clear();
    ids_.clear();
    for (const std::size_t position : kept) {
      if (position == 0) {
        points_.push_back(crossingPoint);
        ids_.push_back(crossingID);
        continue;
      }
      const std::size_t k = runStart + position - 1;
      const std::size_t source = k >= n ? k - n : k;
      points_.push_back(sparePoints_[source]);
      ids_.push_back(spareIDs_[source]);
    }
    for (const std::size_t id : spareIDs_) positions_[id] = kAbsent;
    growTables();
    for (std::size_t i = 0; i < ids_.size(); ++i) positions_[ids_[i]] = i;
    // An edge between two neighbours of the loop's run joined them in the previous ring
    // too. New are only the edges from and to the crossing point and those that bridge a
    // point the loop dropped.
    fresh_.clear();
    const std::size_t m = kept.size();
    for (std::size_t a = 0; a < m; ++a) {
      if (a + 1 < m && kept[a] != 0 && kept[a + 1] == kept[a] + 1) continue;
      fresh_.push_back(a);
      created_.push_back(edgeAt(a));
    }
    for (const std::size_t a : fresh_) addCrossingsOf(a);
  }

 private:
  // Named by its points' identities, in half the room of two indices: a ring whose offset
  // crosses itself thousands of times keeps a pair of these per crossing, and no ring comes
  // near 2^32 points.
  struct Edge {
    std::uint32_t from, to;

    static Edge between(std::size_t from, std::size_t to) {
      return {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)};
    }
  };

  // A crossing of the edge from the point whose list holds it to `to`, with `other`.
  struct KnownCrossing {
    Edge other;
    std::uint32_t to;
    std::uint32_t next;  // the list's next entry, or kNoCrossing
  };

  Edge edgeAt(std::size_t a) const {
    return Edge::between(ids_[a], ids_[ringNext(a, ids_.size())]);
  }

  // The edge's index in the ring, or kAbsent when it is gone.
  std::size_t indexOf(const Edge& edge) const {
    const std::size_t a = edge.from < positions_.size() ? positions_[edge.from] : kAbsent;
    if (a == kAbsent || ids_[ringNext(a, ids_.size())] != edge.to) return kAbsent;
    return a;
  }

  void indexPositions() {
    positions_.assign(nextID_ + 1, kAbsent);
    for (std::size_t i = 0; i < ids_.size(); ++i) positions_[ids_[i]] = i;
    firstCrossing_.assign(nextID_ + 1, kNoCrossing);
    searchedTo_.assign(nextID_ + 1, kNoPoint);
  }

  // Makes room in the tables by point identity for the crossing point just named.
  void growTables() {
    positions_.resize(nextID_ + 1, kAbsent);
    firstCrossing_.resize(nextID_ + 1, kNoCrossing);
    searchedTo_.resize(nextID_ + 1, kNoPoint);
  }

  bool isSearched(const Edge& edge) const { return searchedTo_[edge.from] == edge.to; }

  void addCrossing(const Edge& edge, const Edge& other) {
    crossings_.push_back({other, edge.to, firstCrossing_[edge.from]});
    firstCrossing_[edge.from] = static_cast<std::uint32_t>(crossings_.size() - 1);
    crossings_.push_back({edge, other.to, firstCrossing_[other.from]});
    firstCrossing_[other.from] = static_cast<std::uint32_t>(crossings_.size() - 1);
  }

  // The lowest index beyond `a` of an edge that crosses the edge at `a`, or kAbsent. Drops
  // the crossings whose edges are gone: a point that left the ring never returns, nor do
  // two points that stopped being neighbours become neighbours again, so neither does an
  // edge.
  std::size_t firstPartnerAhead(std::size_t a) {
    const std::size_t n = points_.size();
    const Edge edge = edgeAt(a);
    std::size_t best = kAbsent;
    std::uint32_t* link = &firstCrossing_[edge.from];
    while (*link != kNoCrossing) {
      KnownCrossing& known = crossings_[*link];
      const std::size_t b = known.to == edge.to ? indexOf(known.other) : kAbsent;
      if (b == kAbsent) {
        *link = known.next;
        continue;
      }
      if (b > a && isPairable(a, b, n)) best = std::min(best, b);
      link = &known.next;
    }
    return best;
  }

  // Records the crossings of the edge at `a`, still as it was in the first ring, with the
  // edges of that ring: those met in its cells of the grid that no earlier search went
  // through, which also records the crossings of the other edges filed there. Every edge
  // created since recorded its own.
  void searchFirstRingEdge(std::size_t a) {
    const Edge edge = edgeAt(a);
    const std::size_t firstCount = grid_.ring().size();
    // Only an edge of the first ring is filed in the grid; any other was searched when made.
    if (edge.from < firstCount && edge.to == ringNext(edge.from, firstCount)) {
      grid_.forEachEdgePairInCellsOf(edge.from, pairSearch_, [&](std::size_t j, std::size_t k) {
        recordIfFirstRingEdgesCross(j, k);
      });
    }
    searchedTo_[edge.from] = edge.to;
  }

  // Records the crossing of the edges that began at points j < k of the first ring, when
  // both are still in the ring. Such edges share a point now exactly when they did then,
  // and their points have not moved, so the test runs on the first ring.
  void recordIfFirstRingEdgesCross(std::size_t j, std::size_t k) {
    const std::vector<Point>& firstRing = grid_.ring();
    const std::size_t firstCount = firstRing.size();
    if (!isPairable(j, k, firstCount)) return;
    if (apart(edgeBounds(firstRing[j], firstRing[ringNext(j, firstCount)]),
              edgeBounds(firstRing[k], firstRing[ringNext(k, firstCount)]), slack_)) {
      return;
    }
    if (!crossing(firstRing, j, k)) return;
    const Edge first = Edge::between(j, ringNext(j, firstCount));
    const Edge second = Edge::between(k, ringNext(k, firstCount));
    if (indexOf(first) != kAbsent && indexOf(second) != kAbsent) addCrossing(first, second);
  }

  // Records the crossings of the new edge at `a` with every edge of the ring: the ring's
  // edges are those of the first ring (found through its grid) and those created since.
  void addCrossingsOf(std::size_t a) {
    const std::size_t n = points_.size();
    const auto consider = [&](std::size_t b) {
      if (b == kAbsent || b == a) return;
      const std::size_t low = std::min(a, b), high = std::max(a, b);
      if (isPairable(low, high, n) && crossing(points_, low, high))
        addCrossing(edgeAt(a), edgeAt(b));
    };
    const std::size_t firstCount = grid_.ring().size();
    grid_.forEachEdgeNear(edgeBounds(points_[a], points_[ringNext(a, n)]), [&](std::size_t k) {
      consider(indexOf(Edge::between(k, ringNext(k, firstCount))));
    });
    for (const Edge& edge : created_) consider(indexOf(edge));
    const Edge edge = edgeAt(a);
    searchedTo_[edge.from] = edge.to;
  }

  SegmentGrid grid_;  // the edges of the first ring
  std::vector<Point> points_;
  std::vector<std::size_t> ids_;
  std::vector<std::size_t> positions_;  // index in the ring by point identity
  std::size_t nextID_ = 0;
  // Both edges of a known crossing list it, each in the list of the point it starts from.
  std::vector<KnownCrossing> crossings_;
  std::vector<std::uint32_t> firstCrossing_;  // by point identity: its list's head
  std::vector<std::uint32_t> searchedTo_;     // by point identity: the end of its edge searched
  std::vector<Edge> created_;
  SegmentGrid::PairSearch pairSearch_{grid_};  // the cells whose pairs are recorded
  double slack_ = 0;
  // Reused, not reallocated per split.
  std::vector<Point> sparePoints_, stagedPoints_;
  std::vector<std::size_t> spareIDs_, fresh_, stagedIDs_, stagedFresh_, dropped_;
};

// The positions that deduplicated() keeps of a loop: position 0 is `crossingPoint`, position
// p the ring's point p - 1 after `runStart`. Neighbours in a ring are already apart (it was
// deduplicated), except maybe across its closing pair, so only the points after the
// crossing point, after a dropped point or after the ring's closing need measuring.
void keepLoopPositions(const std::vector<Point>& ring, Point crossingPoint, std::size_t runStart,
                       std::size_t runLength, std::vector<std::size_t>& kept) {
  const std::size_t n = ring.size();
  kept.assign(1, 0);
  Point last = crossingPoint;
  std::size_t k = runStart;
  for (std::size_t p = 1; p <= runLength; ++p, k = ringNext(k, n)) {
    const bool apartAlready = p >= 2 && k != 0 && kept.back() == p - 1;
    if (apartAlready || !(distance(ring[k], last) < 1e-6)) {
      kept.push_back(p);
      last = ring[k];
    }
  }
  if (kept.size() > 1 && distance(last, crossingPoint) < 1e-6) kept.pop_back();
}

// signedArea() of the kept loop, summed in the same order.
double loopArea(const std::vector<Point>& ring, Point crossingPoint, std::size_t runStart,
                const std::vector<std::size_t>& kept) {
  const std::size_t n = ring.size();
  const auto at = [&](std::size_t position) {
    if (position == 0) return crossingPoint;
    const std::size_t k = runStart + position - 1;
    return ring[k >= n ? k - n : k];
  };
  const std::size_t m = kept.size();
  double sum = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const Point p = at(kept[i]);
    const Point q = at(kept[ringNext(i, m)]);
    sum += (q.x - p.x) * (q.y + p.y);
  }
  return 0.5 * sum;
}

}  // namespace

std::optional<SelfIntersection> firstSelfIntersection(const std::vector<Point>& points) {
  const std::size_t n = points.size();
  if (n <= 3 || !allFinite(points)) return std::nullopt;
  if (n > SegmentGrid::kEdgesTriedInTurn) return CrossingIndex(points).first();
  // A grown ring of a small piece is a dozen points: every pair is tried, in the order the
  // index would find them, before the index is built.
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 2; b < n; ++b) {
      if (!isPairable(a, b, n)) continue;
      if (const std::optional<Point> point = crossing(points, a, b)) {
        return SelfIntersection{a, b, *point};
      }
    }
  }
  return std::nullopt;
}

bool crossesRing(const std::vector<Point>& ring, const std::vector<Point>& other) {
  const std::size_t n = ring.size();
  const std::size_t m = other.size();
  if (n < 2 || m < 2 || !allFinite(ring) || !allFinite(other)) return false;
  if (!Rect::enclosing(ring).meets(Rect::enclosing(other))) return false;
  const SegmentGrid grid(other);
  for (std::size_t a = 0; a < n; ++a) {
    const Point p = ring[a];
    const Point pEnd = ring[ringNext(a, n)];
    bool crosses = false;
    grid.forEachEdgeNear(edgeBounds(p, pEnd), [&](std::size_t b) {
      crosses = crosses || crossing(p, pEnd, other[b], other[ringNext(b, m)]).has_value();
    });
    if (crosses) return true;
  }
  return false;
}

std::vector<Point> removingSelfIntersections(std::vector<Point> points) {
  return *removingSelfIntersections(std::move(points), std::numeric_limits<std::size_t>::max());
}

std::optional<std::vector<Point>> removingSelfIntersections(std::vector<Point> points,
                                                            std::size_t maxSplits) {
  std::vector<Point> start = deduplicated(std::exchange(points, {}));
  if (start.size() < 3) return std::vector<Point>{};
  if (!allFinite(start)) return start;
  CrossingIndex index(std::move(start));
  // Loop 1 runs from the crossing over the points after the first edge up to the second
  // edge; loop 2 from the crossing over the rest. Each starts with the crossing point.
  // A ring of thousands of points may be split hundreds of times, so the loops are not
  // copied: each is measured where it lies in the ring, and only the kept one becomes the
  // new ring. Every split leaves fewer points, so the splitting ends.
  std::vector<std::size_t> kept;
  for (std::size_t splits = 0;; ++splits) {
    const auto hit = index.first();
    const std::vector<Point>& current = index.points();
    if (!hit) return current;
    if (splits == maxSplits) return std::nullopt;
    const std::size_t n = current.size();
    const std::size_t runStarts[2] = {hit->first + 1, ringNext(hit->second, n)};
    const std::size_t runLengths[2] = {hit->second - hit->first, n - hit->second + hit->first};
    // The longer loop is staged as the next ring while it is measured; the shorter one is
    // only measured, and copied in the rare case that it wins.
    const int longer = runLengths[0] > runLengths[1] ? 0 : 1;
    const int shorter = 1 - longer;
    keepLoopPositions(current, hit->point, runStarts[shorter], runLengths[shorter], kept);
    double areas[2];
    areas[shorter] = std::abs(loopArea(current, hit->point, runStarts[shorter], kept));
    const AreaEstimate estimate = index.stage(hit->point, runStarts[longer], runLengths[longer]);
    // Only when the estimate cannot tell which loop is larger is the long one summed in
    // signedArea()'s own order, so the choice is always the one that order makes.
    areas[longer] = std::abs(std::abs(estimate.area) - areas[shorter]) > estimate.error
                        ? std::abs(estimate.area)
                        : std::abs(index.stagedArea());
    const int choice = areas[0] >= areas[1] ? 0 : 1;  // loop 1 on a tie
    const std::size_t keptSize = choice == longer ? index.stagedSize() : kept.size();
    if (keptSize < 3 || keptSize >= n) return current;
    if (choice == longer) {
      index.commitStaged(runStarts[shorter], runLengths[shorter]);
    } else {
      index.replace(hit->point, runStarts[shorter], kept);
    }
  }
}

}  // namespace glimra::PolygonOffset
