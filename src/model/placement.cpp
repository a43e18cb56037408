/*
 * Maps points between a sticker's normalised box and the sheet, and carries the placement to and
 * from JSON and into a hash. The two point mappings undo each other and must change together.
 * Rotation is held in radians but stored in degrees, so it is converted on both the read and the
 * write.
 */
#include "model/placement.h"

#include <cmath>

#include "model/sheet_units.h"
#include "platform/hashing.h"

namespace glimra {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

// Scales the offset from the box's centre, turns it, then moves it to the position. For a 40 by 20
// box at (100, 100) turned 90 degrees, (1, 0.5) gives dx 20 and dy 0, and lands on (100, 120).
Point Placement::sheetPoint(Point normalized) const {
  const double dx = (normalized.x - 0.5) * size.width;
  const double dy = (normalized.y - 0.5) * size.height;
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  return {position.x + c * dx - s * dy, position.y + s * dx + c * dy};
}

// Turns the offset back by the opposite angle before dividing by the size, so width and height
// must not be zero. In the same box (100, 120) returns to (1, 0.5).
Point Placement::normalizedPoint(Point sheet) const {
  const double ex = sheet.x - position.x;
  const double ey = sheet.y - position.y;
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  return {(c * ex + s * ey + size.width / 2) / size.width,
          (-s * ex + c * ey + size.height / 2) / size.height};
}

Size Placement::sizeMM() const {
  return {size.width * kMMPerSheetPoint, size.height * kMMPerSheetPoint};
}

Placement Placement::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  Placement p;
  p.id = object.required<Uuid>("id");
  p.stickerID = object.required<Uuid>("stickerID");
  p.position = {object.required<double>("positionX"), object.required<double>("positionY")};
  p.size = {object.required<double>("sizeWidth"), object.required<double>("sizeHeight")};
  p.rotation = object.required<double>("rotationDegrees") * kRadiansPerDegree;
  // From here on a missing key falls back to the value the struct's own initialiser gives.
  p.quantity = object.optionalOr<std::int64_t>("quantity", 1);
  p.visible = object.optionalOr<bool>("visible", true);
  p.peelTab = object.optional<PeelTab>("peelTab");
  p.peelTabLayerID = object.optional<Uuid>("peelTabLayerID");
  p.rasterScale = object.optionalOr<double>("rasterScale", 1);
  p.rasterOffsetX = object.optionalOr<double>("rasterOffsetX", 0);
  p.rasterOffsetY = object.optionalOr<double>("rasterOffsetY", 0);
  return p;
}

json::Ordered Placement::toJson() const {
  json::Ordered out;
  out["id"] = id.text();
  out["stickerID"] = stickerID.text();
  out["positionX"] = position.x;
  out["positionY"] = position.y;
  out["sizeWidth"] = size.width;
  out["sizeHeight"] = size.height;
  out["rotationDegrees"] = rotation * kDegreesPerRadian;
  out["quantity"] = quantity;
  out["visible"] = visible;
  // An absent tab or layer leaves its key out, which reads back as absent.
  if (peelTab) out["peelTab"] = peelTab->toJson();
  if (peelTabLayerID) out["peelTabLayerID"] = peelTabLayerID->text();
  out["rasterScale"] = rasterScale;
  out["rasterOffsetX"] = rasterOffsetX;
  out["rasterOffsetY"] = rasterOffsetY;
  return out;
}

}  // namespace glimra

std::size_t std::hash<glimra::Placement>::operator()(const glimra::Placement& p) const noexcept {
  // An absent tab counts as 0 and an absent layer as a default Uuid; equality still tells these
  // apart from present values.
  const std::size_t tab = p.peelTab ? std::hash<glimra::PeelTab>{}(*p.peelTab) : 0;
  return glimra::hashValues(p.id, p.stickerID, p.position.x, p.position.y, p.size.width,
                            p.size.height, p.rotation, p.quantity, p.visible, tab,
                            p.peelTabLayerID.value_or(glimra::Uuid()), p.rasterScale,
                            p.rasterOffsetX, p.rasterOffsetY);
}
