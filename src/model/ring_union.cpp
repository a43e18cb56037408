#include "model/ring_union.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <utility>

#include "model/polygon_clipping.h"
#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// A ring with what the overlap test asks of it, made once.
struct IndexedRing {
  explicit IndexedRing(const Ring& ring) : bounds(Rect::enclosing(ring)), grid(ring) {}
  Rect bounds;
  SegmentGrid grid;
};

bool overlap(const IndexedRing& a, const IndexedRing& b) {
  if (!a.bounds.meets(b.bounds)) return false;
  const Ring& ra = a.grid.ring();
  const Ring& rb = b.grid.ring();
  return b.grid.containsEvenOdd(ra.front()) || a.grid.containsEvenOdd(rb.front()) ||
         b.grid.meetsRing(ra);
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
    std::vector<std::size_t> members;
    for (std::size_t j = i; j < count; ++j) {
      if (root(parent, j) != groupRoot) continue;
      group.push_back(std::move(rings[j]));
      members.push_back(j);
    }
    if (group.size() == 1) {
      result.push_back({std::move(group.front()), std::move(members)});
      continue;
    }
    for (Ring& outline : PolygonClipping::unitedOutlines(group)) {
      if (isStraySpeck(outline, members, pieces)) continue;
      result.push_back({PolygonOffset::alignedTo(std::move(outline), group.front()), members});
    }
  }
  return result;
}

}  // namespace glimra
