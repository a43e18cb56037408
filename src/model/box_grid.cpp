#include "model/box_grid.h"

#include <cmath>

namespace glimra {
namespace {

bool isUsable(const Rect& box) {
  return !box.isNull() && std::isfinite(box.x) && std::isfinite(box.y) &&
         std::isfinite(box.width) && std::isfinite(box.height);
}

// The cell at `cells` cells from the grid's edge along one axis of `count` cells, clamped
// into the grid: filing and queries both go through here, so the cells they name agree.
int cellOf(double cells, int count) {
  if (!(cells >= 0)) return 0;  // also NaN
  if (cells >= count - 1) return count - 1;
  return static_cast<int>(cells);
}

}  // namespace

BoxGrid::BoxGrid(std::vector<Rect> boxes) : boxes_(std::move(boxes)), cells_(boxes_.size()) {
  std::vector<std::size_t> usable;
  Rect bounds = Rect::null();
  std::vector<double> sides;
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (!isUsable(boxes_[i])) continue;
    usable.push_back(i);
    bounds = bounds.united(boxes_[i]);
    sides.push_back(std::max(boxes_[i].width, boxes_[i].height));
  }
  cellStart_.assign(2, 0);
  if (usable.empty()) return;
  // Cells as large as the middle box: a few large boxes do not coarsen the grid for the
  // many small ones. No more cells than a few for each box, however far apart they lie.
  std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
  const double extent = std::max(bounds.width, bounds.height);
  const double fewestCells = static_cast<double>(4 * usable.size() + 16);
  double cellSize = std::max({sides[sides.size() / 2], extent / 4096, 1e-12});
  if ((bounds.width / cellSize + 1) * (bounds.height / cellSize + 1) > fewestCells) {
    cellSize = std::max(cellSize, std::sqrt(bounds.width * bounds.height / fewestCells));
    while ((bounds.width / cellSize + 1) * (bounds.height / cellSize + 1) > 2 * fewestCells)
      cellSize *= 2;
  }
  originX_ = bounds.minX();
  originY_ = bounds.minY();
  cellsPerUnit_ = 1 / cellSize;
  columns_ = static_cast<int>(bounds.width * cellsPerUnit_) + 1;
  rows_ = static_cast<int>(bounds.height * cellsPerUnit_) + 1;
  const std::size_t cellCount = static_cast<std::size_t>(columns_) * rows_;
  cellStart_.assign(cellCount + 1, 0);
  std::vector<std::size_t> filed;
  for (const std::size_t i : usable) {
    const CellRange range = rangeOf(boxes_[i]);
    cells_[i] = range;
    if (static_cast<long>(range.column1 - range.column0 + 1) * (range.row1 - range.row0 + 1) >
        kMaxCellsPerBox) {
      large_.push_back(i);
      continue;
    }
    filed.push_back(i);
    for (int row = range.row0; row <= range.row1; ++row) {
      for (int column = range.column0; column <= range.column1; ++column)
        ++cellStart_[static_cast<std::size_t>(row) * columns_ + column + 1];
    }
  }
  for (std::size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
  cellBoxes_.resize(cellStart_.back());
  std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
  for (const std::size_t i : filed) {
    const CellRange& range = cells_[i];
    for (int row = range.row0; row <= range.row1; ++row) {
      for (int column = range.column0; column <= range.column1; ++column)
        cellBoxes_[next[static_cast<std::size_t>(row) * columns_ + column]++] =
            static_cast<std::uint32_t>(i);
    }
  }
}

BoxGrid::CellRange BoxGrid::rangeOf(const Rect& box) const {
  return {cellOf((box.minX() - originX_) * cellsPerUnit_, columns_),
          cellOf((box.minY() - originY_) * cellsPerUnit_, rows_),
          cellOf((box.maxX() - originX_) * cellsPerUnit_, columns_),
          cellOf((box.maxY() - originY_) * cellsPerUnit_, rows_)};
}

}  // namespace glimra
