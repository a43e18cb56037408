#include <QFileInfo>
#include <algorithm>
#include <map>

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

// Whether the user's entry shows what the document's sticker shows: the same name, the same
// image (by its fingerprint; an image without one counts as another) and the same cut.
// Nothing else of the entry changes how the layout looks.
bool showsTheSame(const Sticker& entry, const Sticker& incoming) {
  if (entry.name != incoming.name || entry.cutLayers != incoming.cutLayers ||
      entry.cropRasterToCutLine != incoming.cropRasterToCutLine ||
      entry.isPlaceholder != incoming.isPlaceholder) {
    return false;
  }
  if (!entry.fileURL || !incoming.fileURL) return !entry.fileURL && !incoming.fileURL;
  return entry.sourceFileHash && !entry.sourceFileHash->empty() &&
         entry.sourceFileHash == incoming.sourceFileHash;
}

}  // namespace

void AppState::installDocumentAssetsGroup(const std::vector<Sticker>& stickers) {
  if (stickers.empty()) return;
  // Opening a layout never changes an entry of the user's own groups: what the user did to a
  // sticker since the layout was saved stays in the library. An entry that shows what the
  // document's sticker shows is the document's; one that differs is left alone, and the
  // document gets a copy of its own under a new ID, which its placements then use. A
  // repeated ID replaces its earlier entry in the group. The library is announced once.
  std::map<Uuid, Uuid> ownCopies;
  std::vector<Sticker> joining;
  for (const Sticker& sticker : stickers) {
    Sticker incoming = sticker;
    if (const auto at = library_.locate(sticker.id)) {
      if (isDocumentAssetsGroup(library_[at->group])) {
        library_.updateSticker(*at, [&sticker](Sticker& entry) { entry = sticker; });
        continue;
      }
      if (showsTheSame(library_.stickerAt(*at), sticker)) continue;
      incoming.id = ownCopies.try_emplace(sticker.id, Uuid::random()).first->second;
    }
    const auto earlier =
        std::find_if(joining.begin(), joining.end(),
                     [&incoming](const Sticker& entry) { return entry.id == incoming.id; });
    if (earlier != joining.end()) {
      *earlier = std::move(incoming);
    } else {
      joining.push_back(std::move(incoming));
    }
  }
  updateLibrary([&joining](std::vector<StickerGroup>& library) {
    // A layout whose stickers all are the library's own needs no group: an empty one would
    // only show as a "Document Assets" with nothing in it.
    if (joining.empty()) return;
    auto& group = documentAssetsGroup(library).stickers;
    group.insert(group.end(), joining.begin(), joining.end());
  });
  if (ownCopies.empty()) return;
  auto placements = placements_;
  for (Placement& placement : placements) {
    if (const auto copy = ownCopies.find(placement.stickerID); copy != ownCopies.end()) {
      placement.stickerID = copy->second;
    }
  }
  setPlacements(std::move(placements));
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
