#pragma once

#include <cstdint>
#include <optional>

#include "model/geometry_types.h"
#include "model/peel_tab.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

// One sticker on the sheet: its box (centre, size, rotation in sheet points, 96 per inch,
// y down), visibility, repeat count, peel tab and how the image is framed in the box.
struct Placement {
  Uuid id;
  Uuid stickerID;
  Point position;             // centre of the box
  Size size;                  // before rotation
  double rotation = 0;        // radians; positive turns clockwise on the sheet
  std::int64_t quantity = 1;  // the print side counts values below 1 as 1
  bool visible = true;
  std::optional<PeelTab> peelTab;
  std::optional<Uuid> peelTabLayerID;
  double rasterScale = 1;    // 1: the image exactly covers the box
  double rasterOffsetX = 0;  // fraction of the box's width
  double rasterOffsetY = 0;  // fraction of the box's height

  // A point of the sticker's normalised box (0...1, y down) on the sheet, and back.
  Point sheetPoint(Point normalized) const;
  Point normalizedPoint(Point sheet) const;
  // The box's size in millimetres, the size cut geometry is worked out at.
  Size sizeMM() const;

  static Placement fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const Placement&, const Placement&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::Placement> {
  std::size_t operator()(const glimra::Placement& p) const noexcept;
};
