#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "model/sticker.h"
#include "model/sticker_library.h"
#include "platform/uuid.h"

namespace glimra {

// What a set of stickers holds that tells a new sticker apart from them: their IDs, names,
// source files (name and hash) and every version of a source file by name. Stickers joining
// the library are checked against it through this, in lookups rather than a pass over every
// sticker for each one: a library of thousands loaded at once is checked in moments.
class KnownStickers {
 public:
  KnownStickers() = default;
  explicit KnownStickers(const StickerLibrary& library);

  void add(const Sticker& sticker);
  void add(const KnownStickers& other);

  bool hasName(const std::string& name) const { return names_.contains(name); }
  // The same sticker is here: the same ID, or the same source file (a name and hash known).
  bool holds(const Sticker& sticker) const;
  // Another version of the sticker's source file is here: the same file name with another
  // hash (or none), while the sticker's name and hash are both known.
  bool holdsOtherVersionOf(const Sticker& sticker) const;

 private:
  static bool hasSourceFile(const Sticker& sticker);

  std::set<Uuid> ids_;
  std::set<std::string> names_;
  std::set<std::pair<std::string, std::string>> sourceFiles_;
  std::map<std::string, std::set<std::optional<std::string>>> hashesByFileName_;
};

}  // namespace glimra
