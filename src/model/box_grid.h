#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// Boxes filed in a uniform grid about as fine as a typical box, so that the boxes meeting
// one, or every pair that meets, are found by looking at a few cells rather than at every
// box, however the boxes lie (in a row, a column or a block).
class BoxGrid {
 public:
  // Null and non-finite boxes are filed nowhere and meet nothing.
  explicit BoxGrid(std::vector<Rect> boxes);

  // Calls visit(i) once for every filed box i that meets `box`, edges included.
  template <class Visit>
  void forEachMeeting(const Rect& box, Visit&& visit) const;

  // Calls visit(i, j) with i < j once for every pair of filed boxes that meet.
  template <class Visit>
  void forEachMeetingPair(Visit&& visit) const;

 private:
  struct CellRange {
    int column0, row0, column1, row1;
  };

  // A box over more cells than this is cheaper to try against every query than to file.
  static constexpr long kMaxCellsPerBox = 64;

  CellRange rangeOf(const Rect& box) const;

  std::vector<Rect> boxes_;
  std::vector<CellRange> cells_;
  double originX_ = 0;
  double originY_ = 0;
  double cellsPerUnit_ = 1;
  int columns_ = 1;
  int rows_ = 1;
  // Boxes of cell c: cellBoxes_[cellStart_[c], cellStart_[c + 1]), rising.
  std::vector<std::uint32_t> cellStart_;
  std::vector<std::uint32_t> cellBoxes_;
  std::vector<std::size_t> large_;  // rising
};

template <class Visit>
void BoxGrid::forEachMeeting(const Rect& box, Visit&& visit) const {
  if (box.isNull()) return;
  for (const std::size_t i : large_) {
    if (boxes_[i].meets(box)) visit(i);
  }
  const CellRange query = rangeOf(box);
  for (int row = query.row0; row <= query.row1; ++row) {
    for (int column = query.column0; column <= query.column1; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row) * columns_ + column;
      for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const std::size_t i = cellBoxes_[k];
        const CellRange& own = cells_[i];
        // Offered only in the first cell that the box and the query share.
        if (column != std::max(own.column0, query.column0) ||
            row != std::max(own.row0, query.row0)) {
          continue;
        }
        if (boxes_[i].meets(box)) visit(i);
      }
    }
  }
}

template <class Visit>
void BoxGrid::forEachMeetingPair(Visit&& visit) const {
  const std::size_t cellCount = cellStart_.size() - 1;
  for (std::size_t cell = 0; cell < cellCount; ++cell) {
    const int column = static_cast<int>(cell % columns_);
    const int row = static_cast<int>(cell / columns_);
    for (std::uint32_t a = cellStart_[cell]; a < cellStart_[cell + 1]; ++a) {
      const std::size_t i = cellBoxes_[a];
      for (std::uint32_t b = a + 1; b < cellStart_[cell + 1]; ++b) {
        const std::size_t j = cellBoxes_[b];
        // Offered only in the first cell the two share.
        if (column != std::max(cells_[i].column0, cells_[j].column0) ||
            row != std::max(cells_[i].row0, cells_[j].row0)) {
          continue;
        }
        if (boxes_[i].meets(boxes_[j])) visit(i, j);
      }
    }
  }
  // A large box meets another large one once, from the lower of the two.
  for (const std::size_t i : large_) {
    forEachMeeting(boxes_[i], [&](std::size_t j) {
      if (j == i) return;
      const bool jLarge = std::binary_search(large_.begin(), large_.end(), j);
      if (jLarge && j < i) return;
      visit(std::min(i, j), std::max(i, j));
    });
  }
}

}  // namespace glimra
