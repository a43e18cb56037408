/*
 * Copies each sticker the sheet shows into a map, one entry however many placements share it; an
 * ID the library does not find gets no entry.
 */
#include "state/placed_stickers.h"

#include "state/app_state.h"

namespace glimra {

std::unordered_map<Uuid, Sticker> placedStickers(const AppState& state) {
  std::unordered_map<Uuid, Sticker> stickers;
  for (const Placement& placement : state.placements()) {
    if (stickers.contains(placement.stickerID)) continue;
    if (const Sticker* sticker = state.sticker(placement.stickerID)) {
      stickers.emplace(placement.stickerID, *sticker);
    }
  }
  return stickers;
}

}  // namespace glimra
