/*
 * Carries sticker cuts from the unit box into sheet millimetres and tests them against the
 * cutter's reach, stopping at the first one outside. Hidden placements are dropped first, then the
 * print limits are tested, and only then are the cuts resolved and walked node by node. The
 * outcome is a message for the user, or nothing when the sheet passes.
 */
#include "render/cut_margin_check.h"

#include <algorithm>
#include <iterator>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "render/print_limits.h"

namespace glimra::PrintJobRenderer {

namespace {

constexpr double kSideInsetMM = 2;

// The cutter's reach in millimetres from the sheet's top-left corner.
struct CuttableArea {
  // The full sheet size; the side inset is taken off in contains, not here.
  double width = 0;
  double height = 0;

  bool contains(Point sheetPoint) const {
    const double x = sheetPoint.x * kMMPerSheetPoint;
    const double y = sheetPoint.y * kMMPerSheetPoint;
    // The left bound is inclusive and the right one exclusive: on a sheet 101.6 mm wide, x may run
    // from 2 up to but not including 99.6.
    return x >= kSideInsetMM && x < width - kSideInsetMM && y >= 0 && y < height;
  }
};

bool fits(const ResolvedPlacementCut& cut, const Placement& placement, const CuttableArea& area) {
  const auto inside = [&](Point normalized) {
    return area.contains(placement.sheetPoint(normalized));
  };
  // A Bezier curve stays within the hull of its anchors and handles, and the area is a rectangle,
  // so testing these points covers the whole curve. The test is stricter than the curve needs: a
  // handle outside fails even when the ink of the curve stays inside.
  for (const CutNode& node : cut.path.allNodes()) {
    if (!inside(node.point)) return false;
    if (node.outHandle && !inside(*node.outHandle)) return false;
    if (node.inHandle && !inside(*node.inHandle)) return false;
  }
  return true;
}

// The sheet's nominal height in inches as the user knows it: 7 for the tall sheets, 6 for
// the rest.
std::string heightDigit(const SheetSettings& settings) {
  switch (settings.mediaType) {
    case MediaType::printAndCut:
      return "7";
    case MediaType::printOnly:
      return "6";
    case MediaType::custom:
      return settings.customHeightInches == 7 ? "7" : "6";
  }
  return "6";
}

}  // namespace

std::optional<std::string> validateCutMargins(const std::vector<Placement>& placements,
                                              const SheetSettings& settings,
                                              const std::unordered_map<Uuid, Sticker>& stickers) {
  std::vector<Placement> visible;
  std::copy_if(placements.begin(), placements.end(), std::back_inserter(visible),
               [](const Placement& placement) { return placement.visible; });
  // A sheet the renderers would refuse fails the job here, with a message the user can act on.
  if (auto problem = printLimitsProblem(visible, settings)) return problem;
  if (stickers.empty()) return std::nullopt;
  const Size sheetMM = settings.sizeMM();
  const CuttableArea area{sheetMM.width, sheetMM.height};
  for (const Placement& placement : visible) {
    const auto found = stickers.find(placement.stickerID);
    // An unknown sticker has no cuts to test, so its placement does not fail the job.
    if (found == stickers.end()) continue;
    const Sticker& sticker = found->second;
    for (const ResolvedPlacementCut& cut : PlacementCutResolver::resolvedCuts(placement, sticker)) {
      if (fits(cut, placement, area)) continue;
      return "Cut path for \"" + sticker.name +
             "\" is too close to the edge of the sheet. Move or resize the sticker so cuts fit "
             "within 2mm of the 4x" +
             heightDigit(settings) + " sheet border.";
    }
  }
  return std::nullopt;
}

}  // namespace glimra::PrintJobRenderer
