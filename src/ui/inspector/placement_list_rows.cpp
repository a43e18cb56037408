/*
 * Turns the placements into list rows and does the integer arithmetic between heights, points and
 * row numbers.
 */
#include "ui/inspector/placement_list_rows.h"

#include <algorithm>
#include <cmath>

#include "state/app_state.h"

namespace glimra {

// The last row has no gap below it: 3 rows give 34 * 3 - 4 = 98.
int PlacementListGeometry::listHeight(std::size_t rows) {
  return rows == 0 ? 0 : rowPitch * int(rows) - (rowPitch - rowHeight);
}

std::optional<std::size_t> PlacementListGeometry::rowAt(int y, std::size_t rows) {
  // Division truncates toward zero, so without this -1 would hit row 0.
  if (y < 0) return std::nullopt;
  const auto row = std::size_t(y / rowPitch);
  if (row >= rows || y % rowPitch >= rowHeight) return std::nullopt;
  return row;
}

// Adding half a pitch rounds to the nearest boundary: y 50 gives 1, y 51 gives 2.
std::size_t PlacementListGeometry::insertIndex(double y, std::size_t rows) {
  const double gap = std::trunc((y + rowPitch / 2.0) / rowPitch);
  return std::size_t(std::clamp(gap, 0.0, double(rows)));
}

std::vector<PlacementListRow> placementListRows(const AppState& state) {
  const std::vector<Placement>& placements = state.placements();
  const QString fallback = state.itemNoun();
  std::vector<PlacementListRow> rows;
  rows.reserve(placements.size());
  // Walked backwards, as the last placement is the topmost.
  for (auto it = placements.rbegin(); it != placements.rend(); ++it) {
    const Sticker* sticker = state.sticker(it->stickerID);
    rows.push_back(
        PlacementListRow{it->id, sticker ? QString::fromStdString(sticker->name) : fallback,
                         it->visible, state.selection().contains(it->id), sticker != nullptr,
                         sticker != nullptr && sticker->fileURL.has_value()});
  }
  return rows;
}

}  // namespace glimra
