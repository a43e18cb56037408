#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// A uniform grid over the edges of a closed ring (edge k runs from point k to point k + 1,
// the last back to point 0), so that questions about "edges near here" look at a few
// cells instead of every edge. Answers are supersets: callers still run their exact test
// on each edge offered, so results never depend on the grid's layout.
class SegmentGrid {
 public:
  // The points must be finite.
  explicit SegmentGrid(const std::vector<Point>& ring);

  // Calls visit(edgeIndex) once for every edge whose box may overlap `box` (inclusive).
  template <class Visit>
  void forEachEdgeNear(const Rect& box, Visit&& visit) const;

  // Even-odd containment of `p` in the ring; a point on the ring's boundary may go either
  // way.
  bool containsEvenOdd(Point p) const;

  // Whether some edge passes closer than `radius` to `p`.
  bool hasEdgeCloserThan(Point p, double radius) const;

  const std::vector<Point>& ring() const { return ring_; }

 private:
  struct CellRange {
    int column0, row0, column1, row1;
  };

  // Calls test(edgeIndex) for the edges forEachEdgeNear() offers until one gives true.
  template <class Test>
  bool anyEdgeNear(const Rect& box, Test&& test) const;

  bool isLarge(std::size_t edge) const;
  int columnOf(double x) const;
  int rowOf(double y) const;
  CellRange rangeOf(const Rect& box) const;

  std::vector<Point> ring_;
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

}  // namespace glimra
