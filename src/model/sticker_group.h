/*
 * Holds a named, ordered list of stickers with the equality, hash and JSON texts that go with it;
 * the hash covers the same fields that equality compares.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "model/sticker.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

// One group of the sticker library as the sidebar shows it.
struct StickerGroup {
  enum class Kind { local, iCloud };

  Uuid id;
  std::string name;
  Kind kind = Kind::local;
  std::vector<Sticker> stickers;

  friend bool operator==(const StickerGroup&, const StickerGroup&) = default;
};

}  // namespace glimra

template <>
struct glimra::json::EnumTexts<glimra::StickerGroup::Kind> {
  // A new kind needs an entry here and a larger array size.
  static constexpr std::array<EnumText<StickerGroup::Kind>, 2> all{{
      {"local", StickerGroup::Kind::local},
      {"iCloud", StickerGroup::Kind::iCloud},
  }};
};

template <>
struct std::hash<glimra::StickerGroup> {
  std::size_t operator()(const glimra::StickerGroup& group) const noexcept;
};
