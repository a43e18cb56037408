/*
 * Answers with the state's ghost outline, and asks for it again only when the active cut layer or
 * the size differs from the single entry kept.
 */
#include "ui/canvas/cut_path_ghost_cache.h"

#include <algorithm>

#include "state/app_state.h"

namespace glimra {

std::optional<CutPath> CutPathGhostCache::ghost(const AppState& state, const Sticker& sticker,
                                                Size sizeMM) {
  const auto info = state.activeCutLayerInfo(sticker);
  const auto layer = info ? std::find_if(sticker.cutLayers.begin(), sticker.cutLayers.end(),
                                         [&](const StickerCutLayer& l) { return l.id == info->id; })
                          : sticker.cutLayers.end();
  // A layer the state cannot name is not kept: the state answers itself.
  if (layer == sticker.cutLayers.end()) {
    key_.reset();
    return state.ghostCutPath(sticker, sizeMM.width, sizeMM.height);
  }
  // The layer is compared by value with a copy, so an edit under the same id is noticed too. key_
  // alone marks the entry as valid, which lets an empty outline be kept as well.
  if (!key_ || key_->sizeMM != sizeMM || key_->layer != *layer) {
    key_ = Key{*layer, sizeMM};
    ghost_ = state.ghostCutPath(sticker, sizeMM.width, sizeMM.height);
  }
  return ghost_;
}

}  // namespace glimra
