#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/uuid.h"

namespace glimra {

class AppState;

// One row of the sheet's placement list, as it is drawn.
struct PlacementListRow {
  Uuid placementID;
  QString name;
  bool visible = true;
  bool selected = false;
  bool stickerFound = false;
  bool stickerHasFile = false;

  bool operator==(const PlacementListRow&) const = default;
};

// The list's geometry and drag arithmetic: rows 30 points tall, 34 apart.
struct PlacementListGeometry {
  static constexpr int rowHeight = 30;
  static constexpr int rowPitch = 34;

  static int listHeight(std::size_t rows);
  // The row under `y`, when it lies on a row and not in a gap.
  static std::optional<std::size_t> rowAt(int y, std::size_t rows);
  // The row boundary nearest to `y`, clamped to 0...rows.
  static std::size_t insertIndex(double y, std::size_t rows);
  // Dropping row `from` into gap `insert` changes the order.
  static bool dropMoves(std::size_t from, std::size_t insert) {
    return insert != from && insert != from + 1;
  }
  // The top of the 2-point insertion marker for a gap.
  static int markerTop(std::size_t insert) { return insert == 0 ? -1 : rowPitch * int(insert) - 3; }
};

// The rows for the state's placements, topmost first; stickers are looked up by ID.
std::vector<PlacementListRow> placementListRows(const AppState& state);

}  // namespace glimra
