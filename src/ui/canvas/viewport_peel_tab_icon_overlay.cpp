#include "ui/canvas/viewport_peel_tab_icon_overlay.h"

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_scene.h"
#include "ui/canvas/peel_tab_icon_overlay.h"
#include "ui/canvas/screen_placement.h"

namespace glimra {

void ViewportPeelTabIconOverlay::draw(QPainter& painter) const {
  for (const Placement& placement : placements) {
    if (!placement.visible) continue;
    const Sticker* sticker = scene.sticker(placement.stickerID);
    if (!sticker) continue;
    // The tab is resolved at the placement's real size; only its drawing is zoomed.
    const auto tab = PlacementCutResolver::resolvedPeelTab(placement, *sticker);
    if (!tab) continue;
    drawPeelTabIcon(painter, *tab, screenPlacement(placement, sheetOrigin, zoomScale), zoomScale);
  }
}

}  // namespace glimra
