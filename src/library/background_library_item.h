#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

// One image of the user's list of sheet backgrounds. The file is referenced by its absolute
// path only; the list never copies, moves or deletes it, and the file may have gone since.
struct BackgroundLibraryItem {
  Uuid id;
  // The file's name without its extension, taken when the entry was added.
  std::string name;
  std::string path;
  // Seconds since 1 January 2001 00:00 UTC, the epoch the stored list counts from.
  double addedAt = 0;

  // Exactly the four keys, all required; others are ignored and never written back.
  static BackgroundLibraryItem fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const BackgroundLibraryItem&, const BackgroundLibraryItem&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::BackgroundLibraryItem> {
  std::size_t operator()(const glimra::BackgroundLibraryItem& item) const noexcept;
};
