#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/placement.h"
#include "model/sheet_settings.h"

namespace glimra::PrintJobRenderer {

// The largest sheet and repeat count the renderers take. A 48-inch side is already a
// bitmap of 14,400 pixels; beyond it, or beyond 999 copies of one placement, a document
// could make the print JPEG allocate gigabytes or the cut SVG grow for hours.
inline constexpr double kMaxSheetSideInches = 48;
inline constexpr std::int64_t kMaxPlacementQuantity = 999;
// Every copy is drawn in full, so the copies of all placements together are bounded too:
// far more than the stickers of any real sheet, yet drawn within seconds.
inline constexpr std::int64_t kMaxSheetCopies = 100'000;

// Why the placements cannot be printed on this sheet at all: a sheet side beyond the limit
// or not a number, a placement repeated more often than the limit, more copies of all
// placements together than the limit, or a placement whose
// position, size, turn or image framing is not a finite number. Nothing when the sheet
// may be drawn. Every renderer asks this before it draws or writes anything.
std::optional<std::string> printLimitsProblem(const std::vector<Placement>& placements,
                                              const SheetSettings& settings);

}  // namespace glimra::PrintJobRenderer
