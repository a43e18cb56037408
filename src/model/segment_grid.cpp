#include "model/segment_grid.h"

#include <cmath>

namespace glimra {
namespace {

Rect edgeBox(Point a, Point b, double margin) {
  const double minX = std::min(a.x, b.x) - margin;
  const double minY = std::min(a.y, b.y) - margin;
  return {minX, minY, std::max(a.x, b.x) + margin - minX, std::max(a.y, b.y) + margin - minY};
}

// The cell at `cells` cells from the grid's edge along one axis of `count` cells, clamped
// into the grid. Filing and queries both go through here, so the cells they name agree.
int cellOf(double cells, int count) {
  if (!(cells >= 0)) return 0;  // also NaN
  if (cells >= count - 1) return count - 1;
  return static_cast<int>(cells);  // rounds down, as the value is not negative
}

// Whether the segments a-b and c-d share a point.
bool segmentsMeet(Point a, Point b, Point c, Point d) {
  const double d1 = cross(b - a, c - a);
  const double d2 = cross(b - a, d - a);
  const double d3 = cross(d - c, a - c);
  const double d4 = cross(d - c, b - c);
  return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) &&
         ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

// The box with room for the rounding of its far sides, so that it holds every point it was
// made of.
Rect widened(const Rect& box) {
  const double slack = 1e-6 * std::max({std::abs(box.minX()), std::abs(box.maxX()),
                                        std::abs(box.minY()), std::abs(box.maxY()), 1.0});
  return {box.x - slack, box.y - slack, box.width + 2 * slack, box.height + 2 * slack};
}

}  // namespace

SegmentGrid::SegmentGrid(const std::vector<Point>& ring) : ring_(ring) {
  const std::size_t n = ring_.size();
  if (n == 0) {
    cellStart_.assign(2, 0);
    return;
  }
  const Rect bounds = Rect::enclosing(ring_);
  const double width = bounds.width;
  const double height = bounds.height;
  // Points the callers promised finite are not trusted to size the grid, and a few edges are
  // found sooner by trying each than through cells: one cell then.
  if (!std::isfinite(width) || !std::isfinite(height) || n <= kEdgesTriedInTurn) {
    edgeCells_.assign(n, CellRange{0, 0, 0, 0});
    cellStart_ = {0, static_cast<std::uint32_t>(n)};
    cellEdges_.resize(n);
    for (std::size_t k = 0; k < n; ++k) cellEdges_[k] = static_cast<std::uint32_t>(k);
    if (std::isfinite(width) && std::isfinite(height)) {
      bounds_ = widened(bounds);
      margin_ = 1e-6 * std::max({width, height, 1e-9});
    }
    return;
  }
  bounds_ = widened(bounds);
  const double extent = std::max({width, height, 1e-9});
  // About one cell per edge; a thin ring is cut into at most n cells along its length.
  const double count = static_cast<double>(n);
  cellSize_ = std::max({std::sqrt(width * height / count), extent / count, 1e-9});
  cellsPerUnit_ = 1 / cellSize_;
  margin_ = 1e-6 * extent;
  originX_ = bounds.minX() - margin_;
  originY_ = bounds.minY() - margin_;
  columns_ = static_cast<int>(std::min(count, std::floor((width + 2 * margin_) / cellSize_))) + 1;
  rows_ = static_cast<int>(std::min(count, std::floor((height + 2 * margin_) / cellSize_))) + 1;

  const std::size_t cells = static_cast<std::size_t>(columns_) * rows_;
  edgeCells_.resize(n);
  // Counted first, each cell's count one place on, and summed into the starts.
  cellStart_.assign(cells + 1, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const CellRange range = rangeOf(edgeBox(ring_[k], ring_[ringNext(k, n)], margin_));
    edgeCells_[k] = range;
    if (isLarge(k)) {
      largeEdges_.push_back(k);
      continue;
    }
    for (int row = range.row0; row <= range.row1; ++row) {
      for (int column = range.column0; column <= range.column1; ++column) {
        ++cellStart_[static_cast<std::size_t>(row) * columns_ + column + 1];
      }
    }
  }
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellEdges_.resize(cellStart_[cells]);
  std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t k = 0; k < n; ++k) {
    if (isLarge(k)) continue;
    const CellRange& range = edgeCells_[k];
    for (int row = range.row0; row <= range.row1; ++row) {
      for (int column = range.column0; column <= range.column1; ++column) {
        cellEdges_[fill[static_cast<std::size_t>(row) * columns_ + column]++] =
            static_cast<std::uint32_t>(k);
      }
    }
  }
}

int SegmentGrid::columnOf(double x) const {
  return cellOf((x - originX_) * cellsPerUnit_, columns_);
}

int SegmentGrid::rowOf(double y) const {
  return cellOf((y - originY_) * cellsPerUnit_, rows_);
}

SegmentGrid::CellRange SegmentGrid::rangeOf(const Rect& box) const {
  return {columnOf(box.minX()), rowOf(box.minY()), columnOf(box.maxX()), rowOf(box.maxY())};
}

bool SegmentGrid::containsEvenOdd(Point p) const {
  const std::size_t n = ring_.size();
  bool inside = false;
  // Every edge that can cross the horizontal line through p to the right of p lies in p's
  // row of cells, from p's column on: one column more to the left keeps the rounding of
  // the crossing's x clear of that boundary.
  const double from = std::max(originX_, p.x - cellSize_);
  const Rect row{from, p.y, originX_ + columns_ * cellSize_ - from, 0};
  forEachEdgeNear(row, [&](std::size_t k) {
    const Point a = ring_[ringNext(k, n)];
    const Point b = ring_[k];
    if ((p.y < a.y) != (p.y < b.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  });
  return inside;
}

bool SegmentGrid::hasEdgeCloserThan(Point p, double radius) const {
  // No distance is less than a radius of nothing, and squared a negative radius would count
  // every nearby edge: a clearance less its tolerance falls below nothing at small margins.
  if (!(radius > 0)) return false;
  const std::size_t n = ring_.size();
  // Asked of every point of a grown ring against every edge near it: the comparison is made
  // on squares, so it needs no root.
  const double radiusSquared = radius * radius;
  // A point as far as the radius from the ring's box is as far from every edge: asked for
  // the points of a grown ring against its piece, most of them end here.
  if (bounds_) {
    const double outsideX = std::max({bounds_->minX() - p.x, p.x - bounds_->maxX(), 0.0});
    const double outsideY = std::max({bounds_->minY() - p.y, p.y - bounds_->maxY(), 0.0});
    if (!(outsideX * outsideX + outsideY * outsideY < radiusSquared)) return false;
  }
  const auto closer = [&](std::size_t k) {
    return pointSegmentDistanceSquared(p, ring_[k], ring_[ringNext(k, n)]) < radiusSquared;
  };
  if (n <= kEdgesTriedInTurn) {
    for (std::size_t k = 0; k < n; ++k) {
      if (closer(k)) return true;
    }
    return false;
  }
  return anyEdgeNear({p.x - radius, p.y - radius, 2 * radius, 2 * radius}, closer);
}

template <class Test>
bool SegmentGrid::anyEdgeMeetingRing(const std::vector<Point>& other, Test&& test) const {
  const std::size_t n = ring_.size();
  const std::size_t m = other.size();
  for (std::size_t k = 0; k < m; ++k) {
    const Point a = other[k];
    const Point b = other[ringNext(k, m)];
    const bool stop = anyEdgeNear(edgeBox(a, b, 0), [&](std::size_t j) {
      return segmentsMeet(a, b, ring_[j], ring_[ringNext(j, n)]) && test(k, j);
    });
    if (stop) return true;
  }
  return false;
}

bool SegmentGrid::meetsRing(const std::vector<Point>& other) const {
  return anyEdgeMeetingRing(other, [](std::size_t, std::size_t) { return true; });
}

std::vector<std::pair<std::size_t, std::size_t>> SegmentGrid::edgesMeetingRing(
    const std::vector<Point>& other) const {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  anyEdgeMeetingRing(other, [&](std::size_t k, std::size_t j) {
    pairs.emplace_back(k, j);
    return false;
  });
  return pairs;
}

}  // namespace glimra
