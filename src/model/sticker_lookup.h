#pragma once

#include <functional>
#include <unordered_map>

#include "model/sticker.h"
#include "platform/uuid.h"

namespace glimra {

// Finds a sticker by its ID; nullptr when there is none. The renderers and the sheet
// painters take one so that a caller can serve stickers from wherever it keeps them.
using StickerLookup = std::function<const Sticker*(const Uuid&)>;

// The table's sticker with that ID; nullptr when the table has none.
inline const Sticker* stickerLookup(const Uuid& id,
                                    const std::unordered_map<Uuid, Sticker>& stickers) {
  const auto found = stickers.find(id);
  return found == stickers.end() ? nullptr : &found->second;
}

// A lookup into the table, which must outlive it.
inline StickerLookup stickerLookup(const std::unordered_map<Uuid, Sticker>& stickers) {
  return [&stickers](const Uuid& id) { return stickerLookup(id, stickers); };
}

}  // namespace glimra
