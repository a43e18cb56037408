#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "platform/uuid.h"

namespace glimra {

// Automatic layout of stickers on a sheet: rectangular footprints laid out without overlap
// by the maximal-rectangles method (best short side fit), optionally turned a quarter.
// Lengths are sheet points (96 per inch), x to the right and y down from the top-left
// corner; angles are radians, as on placements.

// One item to lay out.
struct PackInput {
  std::optional<Uuid> placementID;  // an existing placement; absent for a new one
  Uuid stickerID;
  Size footprintSize;         // the cut outline's bounding box at `rotation`
  Size placementSize;         // the sticker box
  Rect cutBounds;             // the cut outline within the sticker box, from its top-left corner
  std::int64_t quantity = 1;  // values below 1 count as 1
  double rotation = 0;

  friend bool operator==(const PackInput&, const PackInput&) = default;
};

// One placed item.
struct PackOutput {
  std::optional<Uuid> placementID;
  Uuid stickerID;
  Point origin;  // top-left corner of the footprint on the sheet
  Size size;     // the footprint as placed: width and height swapped when turned
  Size placementSize;
  Rect cutBounds;
  double rotation = 0;  // in [0, 2 pi)

  friend bool operator==(const PackOutput&, const PackOutput&) = default;
};

// The items laid out from an empty sheet, in the order they were placed. Each footprint is
// followed by `gap` on its right and lower side; `margin` stays free on all four sides.
// With `keepOrder` the items go in the given order, else the largest footprints first.
// Items that fit nowhere are left out.
std::vector<PackOutput> packStickers(const std::vector<PackInput>& inputs, bool allowRotation,
                                     bool keepOrder, double sheetWidth, double sheetHeight,
                                     double gap, double margin);

// The box of `rect`'s corners turned by `angle` about the centre of a box of `size`,
// relative to that centre.
Rect rotatedBoundsRect(Rect rect, Size size, double angle);
// Its width and height: the footprint of a cut outline turned with its placement.
Size rotatedBounds(Rect rect, Size size, double angle);

// New placements for the packed items: each keeps its placement's ID (or gets a new one),
// is centred so that its turned cut outline starts at the item's origin, and starts plain
// (one copy, visible, no peel tab, image unscaled).
std::vector<Placement> placementsFromPackOutputs(const std::vector<PackOutput>& outputs);

}  // namespace glimra
