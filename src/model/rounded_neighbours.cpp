#include "model/rounded_neighbours.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "model/box_grid.h"
#include "model/polygon_clipping.h"
#include "model/polygon_offset.h"
#include "model/ring_extent.h"
#include "model/segment_grid.h"

namespace glimra::RoundedNeighbours {
namespace {

using Ring = std::vector<Point>;

// The box of a subpath's anchors and handles, which holds its curves, in millimetres; the
// null rectangle for a subpath that is not a closed piece.
Rect boxOf(const Subpath& subpath, Size size) {
  if (!subpath.isClosed || subpath.nodes.size() < 3) return Rect::null();
  Point least = subpath.nodes.front().point;
  Point most = least;
  const auto take = [&](Point p) {
    least = {std::min(least.x, p.x), std::min(least.y, p.y)};
    most = {std::max(most.x, p.x), std::max(most.y, p.y)};
  };
  for (const CutNode& node : subpath.nodes) {
    take(node.point);
    if (node.inHandle) take(*node.inHandle);
    if (node.outHandle) take(*node.outHandle);
  }
  return {least.x * size.width, least.y * size.height, (most.x - least.x) * size.width,
          (most.y - least.y) * size.height};
}

// The subpaths of a path flattened in millimetres, each once and only when asked for, and
// filed for asking what they hold.
class FlattenedRings {
 public:
  FlattenedRings(const CutPath& path, Size size, double tolerance)
      : path_(path),
        size_(size),
        tolerance_(tolerance),
        rings_(path.subpaths.size()),
        grids_(path.subpaths.size()),
        extents_(path.subpaths.size()),
        points_(path.subpaths.size()) {}

  const Ring& at(std::size_t i) {
    if (!rings_[i]) {
      Ring ring = path_.subpaths[i].flattened(tolerance_);
      for (Point& p : ring) p = {p.x * size_.width, p.y * size_.height};
      rings_[i] = std::move(ring);
    }
    return *rings_[i];
  }

  // Whether ring i holds ring j of `other`, where the two do not cross. Most pieces met lie
  // side by side, and are told apart by their extents alone.
  bool holds(std::size_t i, FlattenedRings& other, std::size_t j) {
    if (!extent(i).mayHold(other.extent(j))) return false;
    if (!grids_[i]) grids_[i].emplace(at(i));
    return grids_[i]->containsEvenOdd(other.pointInside(j));
  }

 private:
  const RingExtent& extent(std::size_t i) {
    if (!extents_[i]) extents_[i].emplace(at(i));
    return *extents_[i];
  }

  Point pointInside(std::size_t i) {
    if (!points_[i]) points_[i] = pointWellInside(at(i));
    return *points_[i];
  }

  const CutPath& path_;
  Size size_;
  double tolerance_;
  std::vector<std::optional<Ring>> rings_;
  std::vector<std::optional<SegmentGrid>> grids_;
  std::vector<std::optional<RingExtent>> extents_;
  std::vector<std::optional<Point>> points_;
};

std::size_t root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

class Neighbours {
 public:
  Neighbours(const CutPath& ink, const CutPath& cut, Size size, double tolerance)
      : inkRings_(ink, size, tolerance),
        cutRings_(cut, size, tolerance),
        changed_(ink.subpaths.size()),
        inkBoxes_(ink.subpaths.size()),
        boxes_(boxesOf(ink, cut, size)) {
    for (std::size_t i = 0; i < ink.subpaths.size(); ++i) {
      inkBoxes_[i] = boxOf(ink.subpaths[i], size);
      changed_[i] = !inkBoxes_[i].isNull() && ink.subpaths[i] != cut.subpaths[i];
    }
  }

  bool anyChanged() const {
    return std::find(changed_.begin(), changed_.end(), true) != changed_.end();
  }

  // For each subpath, the first of the pieces it is cut as one with (itself when none).
  std::vector<std::size_t> groups() {
    const std::size_t n = changed_.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    // Only pieces whose boxes meet can meet, and only where rounding changed one of them.
    boxes_.forEachMeetingPair([&](std::size_t s, std::size_t t) {
      if (!changed_[s] && !changed_[t]) return;
      if (root(parent, s) == root(parent, t) || !meetNewly(s, t)) return;
      parent[root(parent, t)] = root(parent, s);
    });
    std::vector<std::size_t> first(n);
    for (std::size_t i = 0; i < n; ++i) first[i] = n;
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t& f = first[root(parent, i)];
      if (f == n) f = i;
    }
    for (std::size_t i = 0; i < n; ++i) first[i] = first[root(parent, i)];
    return first;
  }

  // The boundaries of the region the pieces of a group make, in millimetres; nothing when no
  // region is left, or when what would be taken out as a hole crosses another outline of the
  // drawing: a shape drawn over others, which no nesting tells from a hole.
  std::vector<Ring> regionOf(const std::vector<std::size_t>& members) {
    std::vector<std::size_t> depths;
    for (const std::size_t t : members) depths.push_back(depth(t));
    const std::size_t least = *std::min_element(depths.begin(), depths.end());
    std::vector<std::vector<Ring>> levels;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const std::size_t level = depths[m] - least;
      if (level % 2 == 1 && crossesAnother(members[m])) return {};
      if (levels.size() <= level) levels.resize(level + 1);
      levels[level].push_back(cutRing(members[m]));
    }
    return PolygonClipping::nestedBoundaries(levels);
  }

  const Ring& cutRing(std::size_t i) { return cutRings(i).at(i); }

 private:
  // A piece's cut is its outline where rounding changed nothing.
  FlattenedRings& cutRings(std::size_t i) { return changed_[i] ? cutRings_ : inkRings_; }

  // Whether the piece's outline crosses another outline of the drawing.
  bool crossesAnother(std::size_t t) {
    bool cross = false;
    boxes_.forEachMeeting(inkBoxes_[t], [&](std::size_t u) {
      if (cross || u == t || inkBoxes_[u].isNull() || !inkBoxes_[u].meets(inkBoxes_[t])) return;
      cross = PolygonOffset::crossesRing(inkRings_.at(t), inkRings_.at(u));
    });
    return cross;
  }

  // The boxes of each subpath's ink and cut together, filed.
  static BoxGrid boxesOf(const CutPath& ink, const CutPath& cut, Size size) {
    std::vector<Rect> boxes;
    boxes.reserve(ink.subpaths.size());
    for (std::size_t i = 0; i < ink.subpaths.size(); ++i) {
      boxes.push_back(boxOf(ink.subpaths[i], size).united(boxOf(cut.subpaths[i], size)));
    }
    return BoxGrid(std::move(boxes));
  }

  // Whether rounding made the cuts of two pieces cross, or one hold the other, where their
  // outlines did not. Touching outlines (a shared corner, a circle on a corner, a shadow
  // drawn against its piece) neither cross nor hold each other.
  bool meetNewly(std::size_t s, std::size_t t) {
    const Ring& cutS = cutRing(s);
    const Ring& cutT = cutRing(t);
    const Ring& inkS = inkRings_.at(s);
    const Ring& inkT = inkRings_.at(t);
    if (cutS.size() < 3 || cutT.size() < 3 || inkS.size() < 3 || inkT.size() < 3) return false;
    const bool meet = PolygonOffset::crossesRing(cutS, cutT) ||
                      cutRings(s).holds(s, cutRings(t), t) != inkRings_.holds(s, inkRings_, t) ||
                      cutRings(t).holds(t, cutRings(s), s) != inkRings_.holds(t, inkRings_, s);
    return meet && !PolygonOffset::crossesRing(inkS, inkT);
  }

  // How many other outlines of the drawing hold the piece: even for a piece, odd for a hole.
  std::size_t depth(std::size_t t) {
    std::size_t holding = 0;
    if (inkRings_.at(t).size() < 3) return 0;
    boxes_.forEachMeeting(inkBoxes_[t], [&](std::size_t u) {
      if (u == t || inkBoxes_[u].isNull() || !inkBoxes_[u].meets(inkBoxes_[t])) return;
      if (inkRings_.at(u).size() >= 3 && inkRings_.holds(u, inkRings_, t)) ++holding;
    });
    return holding;
  }

  FlattenedRings inkRings_;
  FlattenedRings cutRings_;
  std::vector<bool> changed_;
  std::vector<Rect> inkBoxes_;
  BoxGrid boxes_;  // of the ink and the cut together
};

}  // namespace

CutPath joined(const CutPath& ink, CutPath cut, Size size, double tolerance) {
  const std::size_t n = ink.subpaths.size();
  if (n < 2 || cut.subpaths.size() != n) return cut;
  Neighbours neighbours(ink, cut, size, tolerance);
  if (!neighbours.anyChanged()) return cut;
  const std::vector<std::size_t> first = neighbours.groups();
  std::vector<std::vector<std::size_t>> members(n);
  for (std::size_t s = 0; s < n; ++s) members[first[s]].push_back(s);
  // The cuts of a group in place of its first piece's: no more of its pieces are cut alone.
  std::vector<std::optional<std::vector<Subpath>>> joinedCuts(n);
  for (std::size_t s = 0; s < n; ++s) {
    if (members[s].size() < 2) continue;
    const std::vector<Ring> region = neighbours.regionOf(members[s]);
    if (region.empty()) continue;
    std::vector<Subpath>& cuts = joinedCuts[s].emplace();
    for (Ring ring : region) {
      ring = PolygonOffset::alignedTo(std::move(ring), neighbours.cutRing(s));
      for (Point& p : ring) p = {p.x / size.width, p.y / size.height};
      cuts.push_back(Subpath::fromPoints(ring, true));
    }
  }
  CutPath result;
  result.subpaths.reserve(n);
  for (std::size_t s = 0; s < n; ++s) {
    if (const auto& cuts = joinedCuts[first[s]]) {
      if (s == first[s]) result.subpaths.insert(result.subpaths.end(), cuts->begin(), cuts->end());
      continue;
    }
    result.subpaths.push_back(std::move(cut.subpaths[s]));
  }
  return result;
}

}  // namespace glimra::RoundedNeighbours
