/*
 * Checks a sheet against the print limits and gives a message for the first problem found, or
 * nothing. The sheet size comes first, then each placement in order. renderSheetJPEG asks before
 * it creates its bitmap, so an oversized sheet costs no memory there.
 */
#include "render/print_limits.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"

namespace glimra::PrintJobRenderer {
namespace {

bool hasFiniteGeometry(const Placement& placement) {
  for (const double value : {placement.position.x, placement.position.y, placement.size.width,
                             placement.size.height, placement.rotation, placement.rasterScale,
                             placement.rasterOffsetX, placement.rasterOffsetY}) {
    // Catches infinities as well as NaN.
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
  std::int64_t copies = 0;
  for (const Placement& placement : placements) {
    // Comes before the sum below, so a huge quantity is never added to the total.
    if (placement.quantity > kMaxPlacementQuantity) {
      return "A sticker is placed " + std::to_string(placement.quantity) +
             " times over itself: a sheet can print a placement at most " +
             std::to_string(kMaxPlacementQuantity) + " times.";
    }
    if (!hasFiniteGeometry(placement)) {
      return "A sticker on the sheet has a position or size that is not a number.";
    }
    // Zero and negative quantities count as one, as drawPlacement draws them: 0, 3 and 1 make 5.
    copies += std::max<std::int64_t>(1, placement.quantity);
    if (copies > kMaxSheetCopies) {
      return "The sheet holds more than " + std::to_string(kMaxSheetCopies) +
             " stickers counting their copies, more than can be printed at once.";
    }
  }
  return std::nullopt;
}

}  // namespace glimra::PrintJobRenderer
