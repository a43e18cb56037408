#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// A uniform grid over the edges of a closed ring (edge k runs from point k to point k + 1,
// the last back to point 0), so that questions about "edges near here" look at a few
// cells instead of every edge. Answers are supersets: callers still run their exact test
// on each edge offered, so results never depend on the grid's layout.
class SegmentGrid {
 public:
  // A ring of no more edges than this is filed in one cell and asked edge by edge, and its
  // pairs of edges are best tried in turn too: a grown ring is often a few long edges that a
  // large radius reaches in cells all round.
  static constexpr std::size_t kEdgesTriedInTurn = 16;

  // The points must be finite.
  explicit SegmentGrid(const std::vector<Point>& ring);

  // Calls visit(edgeIndex) once for every edge whose box may overlap `box` (inclusive).
  template <class Visit>
  void forEachEdgeNear(const Rect& box, Visit&& visit) const;

  // How far a search for pairs of edges that goes through the grid piece by piece has
  // come: the cells it went through.
  class PairSearch {
   public:
    explicit PairSearch(const SegmentGrid& grid) : cellsDone_(grid.cellStart_.size() - 1) {}

   private:
    friend class SegmentGrid;
    std::vector<bool> cellsDone_;
    std::vector<std::pair<double, std::size_t>> byLeft_;  // (left end, edge), reused per cell
  };

  // Calls visit(a, b) with a < b for the pairs of edges whose boxes may overlap that are
  // filed in a cell of `edge` that `search` has not been through yet. A pair is offered
  // only in the first cell its edges share, so once this has run for an edge every pair of
  // it with another filed edge has been offered, and no pair is offered twice in one
  // search. Edges too large to file are paired by forEachLargeEdgePair() instead.
  template <class Visit>
  void forEachEdgePairInCellsOf(std::size_t edge, PairSearch& search, Visit&& visit) const;

  // Calls visit(a, b) with a < b once for every pair of an edge too large to file with any
  // other edge.
  template <class Visit>
  void forEachLargeEdgePair(Visit&& visit) const;

  // Even-odd containment of `p` in the ring; a point on the ring's boundary may go either
  // way.
  bool containsEvenOdd(Point p) const;

  // Whether some edge passes closer than `radius` to `p`: never for a radius of nothing or
  // less.
  bool hasEdgeCloserThan(Point p, double radius) const;

  // Whether some edge of the closed ring `other` touches or crosses some edge of this one.
  bool meetsRing(const std::vector<Point>& other) const;

  // Every such pair: (edge of `other`, edge of this ring), the edges of `other` rising.
  std::vector<std::pair<std::size_t, std::size_t>> edgesMeetingRing(
      const std::vector<Point>& other) const;

  const std::vector<Point>& ring() const { return ring_; }

 private:
  struct CellRange {
    int column0, row0, column1, row1;
  };

  // Calls test(edgeIndex) for the edges forEachEdgeNear() offers until one gives true.
  template <class Test>
  bool anyEdgeNear(const Rect& box, Test&& test) const;

  // Calls test(edge of `other`, edge of this ring) for the pairs that meet until one gives
  // true.
  template <class Test>
  bool anyEdgeMeetingRing(const std::vector<Point>& other, Test&& test) const;

  // An edge over more cells than this is cheaper to offer to every query than to file.
  static constexpr long kMaxCellsPerEdge = 64;

  bool isLarge(std::size_t edge) const {
    const CellRange& range = edgeCells_[edge];
    return static_cast<long>(range.column1 - range.column0 + 1) * (range.row1 - range.row0 + 1) >
           kMaxCellsPerEdge;
  }
  int columnOf(double x) const;
  int rowOf(double y) const;
  CellRange rangeOf(const Rect& box) const;

  std::vector<Point> ring_;
  // The ring's box, a little widened; none when the ring is empty or not finite, and then no
  // point is ruled out by it.
  std::optional<Rect> bounds_;
  double originX_ = 0;
  double originY_ = 0;
  double cellSize_ = 1;
  double cellsPerUnit_ = 1;  // 1 / cellSize_, so that finding a cell needs no division
  int columns_ = 1;
  int rows_ = 1;
  double margin_ = 0;  // added round every edge's box, for rounding in the callers' tests
  std::vector<CellRange> edgeCells_;
  // Edges of cell c: cellEdges_[cellStart_[c], cellStart_[c + 1]). An edge is filed in at
  // most 64 cells, so 32 bits hold every ring short of 60 million points, in half the room.
  std::vector<std::uint32_t> cellStart_;
  std::vector<std::uint32_t> cellEdges_;
  std::vector<std::size_t> largeEdges_;  // edges over many cells, offered to every query
};

template <class Visit>
void SegmentGrid::forEachEdgeNear(const Rect& box, Visit&& visit) const {
  anyEdgeNear(box, [&](std::size_t edge) {
    visit(edge);
    return false;
  });
}

template <class Test>
bool SegmentGrid::anyEdgeNear(const Rect& box, Test&& test) const {
  for (const std::size_t edge : largeEdges_) {
    if (test(edge)) return true;
  }
  const CellRange query = rangeOf(box);
  for (int row = query.row0; row <= query.row1; ++row) {
    for (int column = query.column0; column <= query.column1; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row) * columns_ + column;
      for (std::size_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const std::size_t edge = cellEdges_[k];
        const CellRange& own = edgeCells_[edge];
        // Offered only in the first cell that the edge and the query share.
        if (column != std::max(own.column0, query.column0) ||
            row != std::max(own.row0, query.row0)) {
          continue;
        }
        if (test(edge)) return true;
      }
    }
  }
  return false;
}

template <class Visit>
void SegmentGrid::forEachEdgePairInCellsOf(std::size_t edge, PairSearch& search,
                                           Visit&& visit) const {
  if (isLarge(edge)) return;
  const std::size_t n = ring_.size();
  const CellRange& range = edgeCells_[edge];
  // A cell holds a run of neighbours along the ring, so its edges, taken from left to
  // right, meet only those that begin before they end.
  std::vector<std::pair<double, std::size_t>>& byLeft = search.byLeft_;
  for (int row = range.row0; row <= range.row1; ++row) {
    for (int column = range.column0; column <= range.column1; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row) * columns_ + column;
      if (search.cellsDone_[cell]) continue;
      search.cellsDone_[cell] = true;
      byLeft.clear();
      for (std::size_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const std::size_t filed = cellEdges_[i];
        byLeft.push_back({std::min(ring_[filed].x, ring_[ringNext(filed, n)].x), filed});
      }
      std::sort(byLeft.begin(), byLeft.end());
      for (std::size_t i = 0; i < byLeft.size(); ++i) {
        const std::size_t a = byLeft[i].second;
        const CellRange& ownA = edgeCells_[a];
        const double right = std::max(ring_[a].x, ring_[ringNext(a, n)].x) + 2 * margin_;
        for (std::size_t j = i + 1; j < byLeft.size() && byLeft[j].first <= right; ++j) {
          const std::size_t b = byLeft[j].second;
          const CellRange& ownB = edgeCells_[b];
          if (column != std::max(ownA.column0, ownB.column0) ||
              row != std::max(ownA.row0, ownB.row0)) {
            continue;
          }
          visit(std::min(a, b), std::max(a, b));
        }
      }
    }
  }
}

template <class Visit>
void SegmentGrid::forEachLargeEdgePair(Visit&& visit) const {
  const std::size_t n = ring_.size();
  // Two large edges meet once.
  for (const std::size_t large : largeEdges_) {
    for (std::size_t edge = 0; edge < n; ++edge) {
      if (edge == large || (edge < large && isLarge(edge))) continue;
      visit(std::min(edge, large), std::max(edge, large));
    }
  }
}

}  // namespace glimra
