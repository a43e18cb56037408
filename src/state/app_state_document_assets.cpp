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

// The document's version of a sticker the user keeps in the library. When the user's entry
// already shows the same image, it keeps its own image and thumbnail files: the document's
// copies go with the document's folder at the next New or Open, and the entry must not.
Sticker replacingEntry(const Sticker& entry, Sticker incoming) {
  const bool sameImage = entry.fileURL && entry.sourceFileHash && !entry.sourceFileHash->empty() &&
                         entry.sourceFileHash == incoming.sourceFileHash &&
                         QFileInfo::exists(QString::fromStdString(*entry.fileURL));
  if (sameImage) {
    incoming.fileURL = entry.fileURL;
    incoming.thumbnailURL = entry.thumbnailURL;
  }
  return incoming;
}

}  // namespace

void AppState::installDocumentAssetsGroup(const std::vector<Sticker>& stickers) {
  if (stickers.empty()) return;
  // A sticker of the document that is also elsewhere in the library is replaced in place, so
  // it shows the document's version and appears once; the others join the group, a repeated
  // ID replacing its earlier entry there too. The library is announced once, at the end.
  std::vector<Sticker> joining;
  for (const Sticker& sticker : stickers) {
    if (const auto at = library_.locate(sticker.id)) {
      library_.updateSticker(
          *at, [&sticker](Sticker& entry) { entry = replacingEntry(entry, sticker); });
      continue;
    }
    const auto earlier =
        std::find_if(joining.begin(), joining.end(),
                     [&sticker](const Sticker& entry) { return entry.id == sticker.id; });
    if (earlier != joining.end()) {
      *earlier = sticker;
    } else {
      joining.push_back(sticker);
    }
  }
  updateLibrary([&joining](std::vector<StickerGroup>& library) {
    auto& group = documentAssetsGroup(library).stickers;
    group.insert(group.end(), joining.begin(), joining.end());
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
  const auto locations = library_.locateAll(stickerID);
  return std::any_of(locations.begin(), locations.end(), [this](StickerLocation location) {
    return isDocumentAssetsGroup(library_[location.group]);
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
  if (editSession_.pathEditStickerID() == sticker.id &&
      editSession_.pathEditPlacementID() == placementID) {
    editSession_.setPathEditStickerID(copy.id);
  }
  return copy.id;
}

}  // namespace glimra
