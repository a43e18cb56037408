/*
 * Hashes a group by folding each sticker's hash, in order, into a seed made from its other fields
 * and the sticker count.
 */
#include "model/sticker_group.h"

#include "platform/hashing.h"

std::size_t std::hash<glimra::StickerGroup>::operator()(
    const glimra::StickerGroup& group) const noexcept {
  std::size_t seed =
      glimra::hashValues(group.id, group.name, static_cast<int>(group.kind), group.stickers.size());
  for (const auto& sticker : group.stickers)
    seed = glimra::hashValues(seed, std::hash<glimra::Sticker>{}(sticker));
  return seed;
}
