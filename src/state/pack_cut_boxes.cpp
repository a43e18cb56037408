/*
 * Answers from the boxes measured so far and otherwise measures on the spot or queues the request.
 * After a plan, the caller checks lacksNone(), runs measureWanted() if needed and plans again with
 * the same object, which keeps its boxes between plans.
 */
#include "state/pack_cut_boxes.h"

#include <algorithm>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"

namespace glimra {

std::optional<Rect> PackCutBoxes::outlineUnion(const Sticker& sticker, const Placement& placement) {
  // A placement's own ID does not shape its cut: a sticker measured for one plan is known to
  // the next, whose provisional placements have IDs of their own.
  Placement keyed = placement;
  keyed.id = Uuid();
  Key key = PlacementCutResolver::cacheKey(keyed, sticker);
  // A known box may itself be nothing, for a cut without extent; it is kept as an answer so that
  // it is not queued again.
  if (const auto found = known_.find(key); found != known_.end()) return found->second;
  if (measuresAtOnce_)
    return known_.emplace(std::move(key), measured(sticker, placement)).first->second;
  // Copies of one sticker share a key within a plan, and are measured once.
  const bool asked = std::any_of(wanted_.begin(), wanted_.end(),
                                 [&key](const Wanted& wanted) { return wanted.key == key; });
  if (!asked) wanted_.push_back({std::move(key), sticker, placement});
  return std::nullopt;
}

void PackCutBoxes::measureWanted() {
  for (Wanted& wanted : wanted_) {
    known_.insert_or_assign(std::move(wanted.key), measured(wanted.sticker, wanted.placement));
  }
  wanted_.clear();
}

std::optional<Rect> PackCutBoxes::measured(const Sticker& sticker, const Placement& placement) {
  const Size size = placement.size;
  std::vector<CutPath> paths;
  if (placement.peelTab && placement.peelTab->enabled) {
    for (auto& cut : PlacementCutResolver::resolvedCuts(placement, sticker)) {
      paths.push_back(std::move(cut.path));
    }
  } else {
    // The layers are resolved for a size in millimetres, while bounds() below takes it in sheet
    // points.
    paths = sticker.resolvedVisibleLayerPaths(
        {size.width * kMMPerSheetPoint, size.height * kMMPerSheetPoint});
  }
  std::optional<Rect> united;
  for (const CutPath& path : paths) {
    const Rect box = path.bounds(size);
    // Written as "not greater than zero" so that a NaN extent is skipped too.
    if (box.isNull() || !(box.width > 0) || !(box.height > 0)) continue;
    united = united ? united->united(box) : box;
  }
  if (!united || united->isNull() || !(united->width > 0) || !(united->height > 0)) {
    return std::nullopt;
  }
  return united;
}

}  // namespace glimra
