#include <QFileInfo>
#include <algorithm>

#include "state/app_state.h"
#include "state/document_assets.h"

namespace glimra {
namespace {

bool isDocumentAssetsGroup(const StickerGroup& group) {
  return group.kind == StickerGroup::Kind::local && group.name == kDocumentAssetsGroupName;
}

StickerGroup newDocumentAssetsGroup() {
  return StickerGroup{
      Uuid::random(), std::string(kDocumentAssetsGroupName), StickerGroup::Kind::local, {}};
}

// The first "Document Assets" group, put at the front of the library when there is none.
StickerGroup& documentAssetsGroup(std::vector<StickerGroup>& library) {
  const auto found = std::find_if(library.begin(), library.end(), isDocumentAssetsGroup);
  if (found != library.end()) return *found;
  library.insert(library.begin(), newDocumentAssetsGroup());
  return library.front();
}

}  // namespace

void AppState::installDocumentAssetsGroup(const std::vector<Sticker>& stickers) {
  if (stickers.empty()) return;
  updateLibrary([&stickers](std::vector<StickerGroup>& library) {
    documentAssetsGroup(library);
    for (const Sticker& sticker : stickers) {
      // A sticker of the document that is also elsewhere in the library is replaced in place,
      // so it points at the document's files and appears once.
      bool replaced = false;
      for (auto& group : library) {
        const auto found =
            std::find_if(group.stickers.begin(), group.stickers.end(),
                         [&sticker](const Sticker& entry) { return entry.id == sticker.id; });
        if (found == group.stickers.end()) continue;
        *found = sticker;
        replaced = true;
        break;
      }
      if (!replaced) documentAssetsGroup(library).stickers.push_back(sticker);
    }
  });
}

void AppState::removeDocumentAssetsGroup() {
  updateLibrary(
      [](std::vector<StickerGroup>& library) { std::erase_if(library, isDocumentAssetsGroup); });
  if (selectedLibraryStickerID_ && !locateSticker(*selectedLibraryStickerID_)) {
    setSelectedLibraryStickerID(std::nullopt);
  }
}

bool AppState::isDocumentAssetSticker(const Uuid& stickerID) const {
  return std::any_of(library_.begin(), library_.end(), [&stickerID](const StickerGroup& group) {
    return isDocumentAssetsGroup(group) &&
           std::any_of(group.stickers.begin(), group.stickers.end(),
                       [&stickerID](const Sticker& sticker) { return sticker.id == stickerID; });
  });
}

std::optional<Uuid> AppState::documentAssetStickerID(const Uuid& placementID,
                                                     const Sticker& sticker) {
  const auto placement =
      std::find_if(placements_.begin(), placements_.end(),
                   [&placementID](const Placement& entry) { return entry.id == placementID; });
  if (placement == placements_.end()) return std::nullopt;
  if (isDocumentAssetSticker(sticker.id)) return sticker.id;

  Sticker copy = sticker;
  copy.id = Uuid::random();
  copy.preferredPlacementSize = placement->size;
  if (!copy.sourceFileName && sticker.fileURL) {
    copy.sourceFileName =
        QFileInfo(QString::fromStdString(*sticker.fileURL)).fileName().toStdString();
  }
  updateLibrary([&copy](std::vector<StickerGroup>& library) {
    documentAssetsGroup(library).stickers.push_back(copy);
  });

  auto updated = placements_;
  updated[static_cast<std::size_t>(placement - placements_.begin())].stickerID = copy.id;
  setPlacements(std::move(updated));
  if (pathEditStickerID_ == sticker.id && pathEditPlacementID_ == placementID)
    setPathEditStickerID(copy.id);
  return copy.id;
}

}  // namespace glimra
