/*
 * Stickers are spread over lookup sets as they are added, and the questions are answered from
 * those alone. Pairs of name and hash find the same source file, while the hashes grouped under a
 * file name find its other versions.
 */
#include "library/known_stickers.h"

namespace glimra {

bool KnownStickers::hasSourceFile(const Sticker& sticker) {
  // An empty name or hash counts as unknown, so it never matches two stickers as one source file.
  return sticker.sourceFileName && !sticker.sourceFileName->empty() && sticker.sourceFileHash &&
         !sticker.sourceFileHash->empty();
}

KnownStickers::KnownStickers(const StickerLibrary& library) {
  library.forEachSticker([this](const Sticker& sticker) { add(sticker); });
}

void KnownStickers::add(const Sticker& sticker) {
  ids_.insert(sticker.id);
  names_.insert(sticker.name);
  if (sticker.sourceFileName && sticker.sourceFileHash) {
    sourceFiles_.emplace(*sticker.sourceFileName, *sticker.sourceFileHash);
  }
  if (sticker.sourceFileName) {
    // A missing hash is kept as an empty optional, so it counts as a version that differs from
    // every known hash.
    hashesByFileName_[*sticker.sourceFileName].insert(sticker.sourceFileHash);
  }
}

void KnownStickers::add(const KnownStickers& other) {
  ids_.insert(other.ids_.begin(), other.ids_.end());
  names_.insert(other.names_.begin(), other.names_.end());
  sourceFiles_.insert(other.sourceFiles_.begin(), other.sourceFiles_.end());
  for (const auto& [fileName, hashes] : other.hashesByFileName_) {
    hashesByFileName_[fileName].insert(hashes.begin(), hashes.end());
  }
}

bool KnownStickers::holds(const Sticker& sticker) const {
  if (ids_.contains(sticker.id)) return true;
  return hasSourceFile(sticker) &&
         sourceFiles_.contains({*sticker.sourceFileName, *sticker.sourceFileHash});
}

bool KnownStickers::holdsOtherVersionOf(const Sticker& sticker) const {
  if (!hasSourceFile(sticker)) return false;
  const auto versions = hashesByFileName_.find(*sticker.sourceFileName);
  if (versions == hashesByFileName_.end()) return false;
  const std::set<std::optional<std::string>>& hashes = versions->second;
  // The set has at least one hash, as its key is only made along with one. Of two hashes, one must
  // differ from the sticker's; a single one has to be compared.
  return hashes.size() > 1 || *hashes.begin() != sticker.sourceFileHash;
}

}  // namespace glimra
