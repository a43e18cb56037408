#include "model/ring_union.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numeric>
#include <utility>

#include "model/indexed_ring.h"
#include "model/outline_gaps.h"
#include "model/polygon_clipping.h"
#include "model/polygon_offset.h"
#include "model/segment_grid.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// Whether some point of `ring` lies nearer the other ring than the knife keeps cuts apart.
bool comesNear(const Ring& ring, const IndexedRing& other) {
  const Rect near = other.bounds.grownBy(kKnifeSeparation);
  return std::any_of(ring.begin(), ring.end(), [&](Point p) {
    return near.contains(p) && other.grid.hasEdgeCloserThan(p, kKnifeSeparation);
  });
}

// Whether two rings are one cut: they overlap, or come nearer each other than the knife keeps
// cuts apart. Two rings that do not meet come nearest each other at a point of one of them.
bool oneCut(const IndexedRing& a, const IndexedRing& b) {
  if (!a.bounds.grownBy(kKnifeSeparation).meets(b.bounds)) return false;
  return overlapping(a, b) || comesNear(a.grid.ring(), b) || comesNear(b.grid.ring(), a);
}

// Whether an outline of a union passes a point of its own twice, where the union leaves two
// parts of it touching.
bool touchesItself(const Ring& outline) {
  Ring points = outline;
  const auto before = [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  std::sort(points.begin(), points.end(), before);
  return std::adjacent_find(points.begin(), points.end()) != points.end();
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
  std::vector<std::unique_ptr<IndexedRing>> indexed;
  if (count > 1) {
    indexed.reserve(count);
    for (const Ring& ring : rings) indexed.push_back(std::make_unique<IndexedRing>(ring));
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        if (root(parent, i) == root(parent, j)) continue;
        if (oneCut(*indexed[i], *indexed[j])) parent[root(parent, j)] = root(parent, i);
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
    std::vector<const IndexedRing*> groupIndexed;
    for (const std::size_t j : members) {
      group.push_back(std::move(rings[j]));
      groupIndexed.push_back(indexed[j].get());
    }
    // The gaps too narrow for the knife along the union are filled, and what they join
    // united again, which also parts the outlines where they touch themselves.
    std::vector<Ring> outlines = PolygonClipping::unitedOutlinesTouching(group);
    std::vector<Ring> fillings = gapFillings(outlines, std::move(groupIndexed));
    if (!fillings.empty() || std::any_of(outlines.begin(), outlines.end(), touchesItself)) {
      std::move(fillings.begin(), fillings.end(), std::back_inserter(outlines));
      outlines = PolygonClipping::unitedOutlines(outlines);
    }
    // A lone outline holds every piece.
    for (Ring& outline : outlines) {
      if (outlines.size() > 1 && holdsNoPiece(outline, members, pieces)) continue;
      result.push_back({PolygonOffset::alignedTo(std::move(outline), group.front()), members});
    }
  }
  return result;
}

}  // namespace glimra
