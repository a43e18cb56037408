#include "state/layout_save_snapshot.h"

#include <unordered_set>

#include "model/session_document.h"
#include "state/document_file.h"

namespace glimra {

SessionDocument LayoutSaveSnapshot::document(ImageHashes* hashes) const {
  const QByteArray preview = requireSheetPreview(drawPreview ? drawPreview() : std::nullopt);
  SessionDocument document =
      SessionDocument::build(documentID, placements, withEmbeddedBackground(sheetSettings),
                             placedStickers, preview, hashes);
  document.layoutLocked = layoutLocked;
  return document;
}

std::optional<FileFingerprint> LayoutSaveSnapshot::write(
    const QString& path, ImageHashes* hashes, const std::function<void()>& beforePlace) const {
  return writeDocumentFile(document(hashes), path, {}, beforePlace);
}

std::vector<StickerGroup> placedStickersOf(const std::vector<StickerGroup>& groups,
                                           const std::vector<Placement>& placements) {
  std::unordered_set<Uuid> used;
  for (const Placement& placement : placements) used.insert(placement.stickerID);
  std::vector<StickerGroup> placed;
  for (const StickerGroup& group : groups) {
    StickerGroup kept{group.id, group.name, group.kind, {}};
    for (const Sticker& sticker : group.stickers) {
      if (used.contains(sticker.id)) kept.stickers.push_back(sticker);
    }
    if (!kept.stickers.empty()) placed.push_back(std::move(kept));
  }
  return placed;
}

}  // namespace glimra
