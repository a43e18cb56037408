#include "render/print_limits.h"

#include <cmath>

#include "platform/number_text.h"

namespace glimra::PrintJobRenderer {
namespace {

bool hasFiniteGeometry(const Placement& placement) {
  for (const double value : {placement.position.x, placement.position.y, placement.size.width,
                             placement.size.height, placement.rotation, placement.rasterScale,
                             placement.rasterOffsetX, placement.rasterOffsetY}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> printLimitsProblem(const std::vector<Placement>& placements,
                                              const SheetSettings& settings) {
  const Size inches = settings.sizeInches();
  // Written so that a side that is not a number fails too.
  if (!(inches.width <= kMaxSheetSideInches && inches.height <= kMaxSheetSideInches)) {
    return "The sheet is too large to print: a sheet can be at most " +
           formatFixed(kMaxSheetSideInches, 0) + " inches on a side.";
  }
  for (const Placement& placement : placements) {
    if (placement.quantity > kMaxPlacementQuantity) {
      return "A sticker is placed " + std::to_string(placement.quantity) +
             " times over itself: a sheet can print a placement at most " +
             std::to_string(kMaxPlacementQuantity) + " times.";
    }
    if (!hasFiniteGeometry(placement)) {
      return "A sticker on the sheet has a position or size that is not a number.";
    }
  }
  return std::nullopt;
}

}  // namespace glimra::PrintJobRenderer
