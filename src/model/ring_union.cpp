#include "model/ring_union.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

#include "model/polygon_clipping.h"
#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

bool boxesMeet(const Rect& a, const Rect& b) {
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() &&
         b.minY() <= a.maxY();
}

// A ring with what the overlap test asks of it, made once.
struct IndexedRing {
  explicit IndexedRing(const Ring& ring) : bounds(Rect::enclosing(ring)), grid(ring) {}
  Rect bounds;
  SegmentGrid grid;
};

bool overlap(const IndexedRing& a, const IndexedRing& b) {
  if (!boxesMeet(a.bounds, b.bounds)) return false;
  const Ring& ra = a.grid.ring();
  const Ring& rb = b.grid.ring();
  return b.grid.containsEvenOdd(ra.front()) || a.grid.containsEvenOdd(rb.front()) ||
         b.grid.meetsRing(ra);
}

std::size_t root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

std::vector<UnitedRing> unitingOverlaps(std::vector<Ring> rings) {
  const std::size_t count = rings.size();
  std::vector<std::size_t> parent(count);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  if (count > 1) {
    std::vector<std::unique_ptr<IndexedRing>> indexed;
    indexed.reserve(count);
    for (const Ring& ring : rings) indexed.push_back(std::make_unique<IndexedRing>(ring));
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        if (root(parent, i) == root(parent, j)) continue;
        if (overlap(*indexed[i], *indexed[j])) parent[root(parent, j)] = root(parent, i);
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
    std::vector<Ring> group;
    for (std::size_t j = i; j < count; ++j) {
      if (root(parent, j) == groupRoot) group.push_back(std::move(rings[j]));
    }
    if (group.size() == 1) {
      result.push_back({std::move(group.front()), i});
      continue;
    }
    for (Ring& outline : PolygonClipping::unitedOutlines(group)) {
      result.push_back({PolygonOffset::alignedTo(std::move(outline), group.front()), i});
    }
  }
  return result;
}

}  // namespace glimra
