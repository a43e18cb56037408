#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/placement_clip.h"
#include "state/placement_index.h"
#include "state/placements_undo.h"

namespace glimra {

namespace {

constexpr double kPasteOffset = 12;
constexpr std::string_view kPastedGroupName = "Pasted";

// The system clipboard; none in a process without a window system.
QClipboard* systemClipboard() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  return QGuiApplication::clipboard();
}

// The first library sticker with the clip's ID, or with its image file.
const Sticker* matchingSticker(const StickerLibrary& library, const PlacementClip& clip) {
  const auto found = library.findSticker([&clip](const Sticker& sticker) {
    return sticker.id == clip.stickerID ||
           (sticker.fileURL && clip.fileURL && *sticker.fileURL == *clip.fileURL);
  });
  return found ? &library.stickerAt(*found) : nullptr;
}

Sticker recreatedSticker(const PlacementClip& clip) {
  Sticker sticker;
  sticker.id = clip.stickerID;
  sticker.name = clip.stickerName;
  sticker.fileURL = clip.fileURL;
  sticker.cutLayers = clip.cutLayers.value_or(std::vector<StickerCutLayer>{});
  if (clip.fileURL) {
    sticker.sourceFileName =
        QFileInfo(QString::fromStdString(*clip.fileURL)).fileName().toStdString();
  }
  return sticker;
}

void addToPastedGroup(std::vector<StickerGroup>& library, Sticker sticker) {
  for (auto& group : library) {
    if (group.name == kPastedGroupName && group.kind == StickerGroup::Kind::local) {
      group.stickers.push_back(std::move(sticker));
      return;
    }
  }
  StickerGroup group;
  group.id = Uuid::random();
  group.name = std::string(kPastedGroupName);
  group.kind = StickerGroup::Kind::local;
  group.stickers.push_back(std::move(sticker));
  library.insert(library.begin(), std::move(group));
}

}  // namespace

void AppState::copySelectedPlacements() {
  // In stacking order, bottom first, so that a paste stacks them as they were.
  std::vector<PlacementClip> clips;
  for (const Placement& placement : placements()) {
    if (!selection().contains(placement.id)) continue;
    const Sticker* owner = sticker(placement.stickerID);
    if (owner == nullptr) continue;
    PlacementClip clip;
    clip.placement = placement;
    clip.stickerName = owner->name;
    clip.stickerID = owner->id;
    clip.fileURL = owner->fileURL;
    if (!owner->cutLayers.empty()) clip.cutLayers = owner->cutLayers;
    clips.push_back(std::move(clip));
  }
  if (clips.empty()) return;
  QClipboard* clipboard = systemClipboard();
  if (clipboard == nullptr) return;
  auto data = std::make_unique<QMimeData>();
  data->setData(PlacementClip::kPlacementsMimeType, PlacementClip::encodeList(clips));
  // The placements are the clipboard's only content: no text form goes with them.
  clipboard->clear();
  clipboard->setMimeData(data.release());
}

void AppState::pastePlacements(UndoManager* undoManager) {
  const QClipboard* clipboard = systemClipboard();
  if (clipboard == nullptr) return;
  const QMimeData* data = clipboard->mimeData();
  if (data == nullptr || !data->hasFormat(PlacementClip::kPlacementsMimeType)) return;
  const auto clips = PlacementClip::decodeList(data->data(PlacementClip::kPlacementsMimeType));
  if (!clips || clips->empty()) return;

  StickerLibrary nextLibrary = library();
  bool libraryGrew = false;
  std::vector<Placement> pasted;
  std::set<Uuid> pastedIDs;
  for (const auto& clip : *clips) {
    Uuid stickerID = clip.stickerID;
    if (const Sticker* existing = matchingSticker(nextLibrary, clip)) {
      stickerID = existing->id;
    } else {
      nextLibrary.updateGroups([&clip](std::vector<StickerGroup>& groups) {
        addToPastedGroup(groups, recreatedSticker(clip));
      });
      libraryGrew = true;
    }
    Placement placement = clip.placement;
    placement.id = Uuid::random();
    placement.stickerID = stickerID;
    placement.position = clip.placement.position + Point{kPasteOffset, kPasteOffset};
    placement.rasterScale = 1;
    placement.rasterOffsetX = 0;
    placement.rasterOffsetY = 0;
    pastedIDs.insert(placement.id);
    pasted.push_back(std::move(placement));
  }
  if (libraryGrew) setLibrary(std::move(nextLibrary));

  // The undo restores the kept list and selection directly, so a paste cannot be redone;
  // stickers it added stay in the library.
  registerRedoablePlacementsUndo(
      *this, undoManager, QStringLiteral("Paste"),
      [keptPlacements = placements(), keptSelection = selection()](AppState& self) {
        self.setPlacements(keptPlacements);
        self.setSelection(keptSelection);
      });
  updatePlacements([&](std::vector<Placement>& placements) {
    placements.insert(placements.end(), pasted.begin(), pasted.end());
  });
  setSelection(std::move(pastedIDs));
}

}  // namespace glimra
