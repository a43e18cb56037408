/*
 * Builds the scene of the sheet with or without selection and path-edit state. Its sticker lookup
 * captures this, so a scene must not outlive the AppState.
 */
#include "state/app_state.h"

namespace glimra {

SheetScene AppState::sheetScene() const {
  return SheetScene{
      .placements = placements_,
      .stickers = [this](const Uuid& id) { return sticker(id); },
      .sheetSettings = sheetSettings_,
      .selection = selection_,
      .selectedCutLayerID = selectedCutLayerID_,
      .pathEditStickerID = editSession_.pathEditStickerID(),
      .showBackground = showBackground_,
      .showCutPreview = showCutPreview_,
  };
}

SheetScene AppState::documentScene() const {
  // Static, so the empty set outlives the returned scene whether SheetScene copies or refers to
  // it.
  static const std::set<Uuid> noSelection;
  return SheetScene{
      .placements = placements_,
      .stickers = [this](const Uuid& id) { return sticker(id); },
      .sheetSettings = sheetSettings_,
      .selection = noSelection,
      .showBackground = showBackground_,
      .showCutPreview = showCutPreview_,
  };
}

}  // namespace glimra
