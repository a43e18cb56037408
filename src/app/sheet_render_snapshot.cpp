#include "app/sheet_render_snapshot.h"

#include <set>

#include "model/sheet_background_path.h"
#include "state/app_state.h"

namespace glimra {

SheetRenderSnapshot SheetRenderSnapshot::of(const AppState& state) {
  SheetRenderSnapshot snapshot;
  snapshot.placements = state.placements();
  for (const Placement& placement : snapshot.placements) {
    if (snapshot.stickers.contains(placement.stickerID)) continue;
    if (const Sticker* sticker = state.sticker(placement.stickerID)) {
      snapshot.stickers.emplace(placement.stickerID, *sticker);
    }
  }
  snapshot.sheetSettings = state.sheetSettings();
  snapshot.showBackground = state.showBackground();
  snapshot.showCutPreview = state.showCutPreview();
  snapshot.defaultBackgroundPath = glimra::defaultBackgroundPath(state.defaults());
  return snapshot;
}

SheetRenderView SheetRenderSnapshot::view() const {
  static const std::set<Uuid> noSelection;
  return {SheetScene{
              .placements = placements,
              .stickers = stickerLookup(stickers),
              .sheetSettings = sheetSettings,
              .selection = noSelection,
              .showBackground = showBackground,
              .showCutPreview = showCutPreview,
          },
          defaultBackgroundPath};
}

}  // namespace glimra
