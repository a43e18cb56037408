/*
 * Builds a badge for each visible placement of a sticker whose background removal is under way,
 * giving the box it covers, its text and a cancel action. Placements are matched by sticker ID, so
 * two placements of one sticker give two badges that cancel the same work.
 */
#include "ui/canvas/background_removal_spots.h"

#include <QPointer>
#include <cmath>

#include "library/library_manager.h"
#include "ui/canvas/screen_placement.h"

namespace glimra {

std::vector<WorkBadges::Spot> backgroundRemovalSpots(const std::vector<Placement>& placements,
                                                     LibraryManager& library,
                                                     const CanvasViewGeometry& view) {
  std::vector<WorkBadges::Spot> spots;
  // The cancel action can outlive this call. A QPointer becomes null when the library is
  // destroyed, and the action then does nothing.
  const QPointer<LibraryManager> guard(&library);
  for (const Uuid& stickerID : library.stickersRemovingBackground()) {
    const auto step = library.backgroundRemovalStep(stickerID);
    for (const Placement& placement : placements) {
      if (placement.stickerID != stickerID || !placement.visible) continue;
      const Placement shown = screenPlacement(placement, view.sheetOrigin(), view.zoom);
      // The box turned with the placement, as an upright rectangle round it.
      const double c = std::abs(std::cos(shown.rotation));
      const double s = std::abs(std::sin(shown.rotation));
      // A 100 by 50 box turned a quarter has c = 0 and s = 1, so its upright rectangle is 50 by
      // 100.
      const double width = shown.size.width * c + shown.size.height * s;
      const double height = shown.size.width * s + shown.size.height * c;
      spots.push_back(
          {QString::fromStdString(placement.id.text()),
           QRectF(shown.position.x - width / 2, shown.position.y - height / 2, width, height),
           LibraryManager::backgroundRemovalText(*step), [guard, stickerID] {
             if (guard) guard->cancelBackgroundRemoval(stickerID);
           }});
    }
  }
  return spots;
}

}  // namespace glimra
