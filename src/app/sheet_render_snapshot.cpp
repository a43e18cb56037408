#include "app/sheet_render_snapshot.h"

#include <set>

#include "model/sheet_background_path.h"
#include "state/app_state.h"
#include "state/placed_stickers.h"

namespace glimra {

SheetRenderSnapshot SheetRenderSnapshot::of(const AppState& state) {
  SheetRenderSnapshot snapshot;
  snapshot.placements = state.placements();
  snapshot.stickers = placedStickers(state);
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
