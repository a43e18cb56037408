#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <map>
#include <memory>

#include "platform/app_pools.h"
#include "platform/dialogs.h"
#include "platform/line_logger.h"
#include "platform/undo_manager.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"
#include "state/clip_image_copies.h"
#include "state/document_assets.h"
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

// The placements a paste left out, for want of their stickers' images.
void tellImagesLost(Dialogs* dialogs, const std::vector<std::string>& stickerNames) {
  const bool one = stickerNames.size() == 1;
  std::string names;
  for (const std::string& name : stickerNames) names += (names.empty() ? "" : ", ") + name;
  logLine("[Clipboard] Left out of the paste, their images not found: " + names);
  if (dialogs == nullptr) return;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = one ? QStringLiteral("\u201c%1\u201d could not be pasted.")
                            .arg(QString::fromStdString(stickerNames.front()))
                      : QStringLiteral("%1 stickers could not be pasted.").arg(stickerNames.size());
  alert.informativeText =
      one ? QStringLiteral(
                "The image it was copied with can no longer be found. Copy it again "
                "from a layout or library that still holds it.")
          : QStringLiteral(
                "The images they were copied with can no longer be found. Copy them "
                "again from a layout or library that still holds them.");
  alert.buttons = {QStringLiteral("OK")};
  dialogs->runAlert(alert);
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

// A copy whose images are being copied to last, and the paste that waits for it.
struct AppState::ClipCopy {
  std::vector<PlacementClip> clips;
  std::vector<ClipImage> images;  // read on the worker: no prune removes them meanwhile
  bool clipboardChanged = false;  // something else was copied meanwhile: it is not replaced
  struct Paste {
    QPointer<UndoManager> undoManager;
    bool hadUndoManager = false;
    std::uint64_t documentGeneration = 0;  // the document it was asked in
  };
  std::vector<Paste> pastesWaiting;
};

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

  auto copy = std::make_shared<ClipCopy>();
  for (const PlacementClip& clip : clips) {
    if (!clip.fileURL) continue;
    const QString path = cleanAbsolutePath(QString::fromStdString(*clip.fileURL));
    if (needsClipImageCopy(path)) copy->images.push_back(ClipImage{clip.stickerID, path});
  }
  copy->clips = std::move(clips);
  // This copy is the latest: one still under way no longer goes on the clipboard.
  clipCopies_.push_back(copy);
  finishClipCopy(std::move(copy));
}

QCoro::Task<void> AppState::finishClipCopy(std::shared_ptr<ClipCopy> copy) {
  QClipboard* clipboard = systemClipboard();
  if (!copy->images.empty()) {
    const QPointer<AppState> self(this);
    const QMetaObject::Connection watch = connect(clipboard, &QClipboard::dataChanged, this,
                                                  [copy] { copy->clipboardChanged = true; });
    // Both on the worker that writes the layouts' images, so that a copy is read whole
    // before an open writes into the folder it reads from.
    const std::map<QString, QString> copies = co_await runOn(
        documentAssetPool(), [images = copy->images] { return copyClipImages(images); });
    if (!self) co_return;
    disconnect(watch);
    for (PlacementClip& clip : copy->clips) {
      if (!clip.fileURL) continue;
      const auto made = copies.find(cleanAbsolutePath(QString::fromStdString(*clip.fileURL)));
      // An image that could not be copied is named where it is: a paste before it goes works.
      if (made != copies.end()) clip.fileURL = made->second.toStdString();
    }
  }
  const bool latest = !clipCopies_.empty() && clipCopies_.back() == copy;
  std::erase(clipCopies_, copy);
  if (latest && !copy->clipboardChanged) {
    auto data = std::make_unique<QMimeData>();
    data->setData(PlacementClip::kPlacementsMimeType, PlacementClip::encodeList(copy->clips));
    // The placements are the clipboard's only content: no text form goes with them.
    clipboard->clear();
    clipboard->setMimeData(data.release());
  }
  for (const ClipCopy::Paste& paste : copy->pastesWaiting) {
    // A paste asked for in a document that has gone since lands nowhere; one whose window has
    // gone neither.
    if (paste.documentGeneration != documentGeneration()) continue;
    if (paste.hadUndoManager && paste.undoManager.isNull()) continue;
    pasteClips(copy->clips, paste.undoManager.data());
  }
}

std::set<QString> AppState::assetFilesInUse() const {
  std::set<QString> files = libraryFiles(library_);
  for (const auto& copy : clipCopies_) {
    for (const ClipImage& image : copy->images) files.insert(image.path);
  }
  return files;
}

void AppState::pastePlacements(UndoManager* undoManager) {
  if (!clipCopies_.empty()) {
    // Pastes what was copied last, once the clipboard holds it.
    clipCopies_.back()->pastesWaiting.push_back(
        ClipCopy::Paste{undoManager, undoManager != nullptr, documentGeneration()});
    return;
  }
  const QClipboard* clipboard = systemClipboard();
  if (clipboard == nullptr) return;
  const QMimeData* data = clipboard->mimeData();
  if (data == nullptr || !data->hasFormat(PlacementClip::kPlacementsMimeType)) return;
  const auto clips = PlacementClip::decodeList(data->data(PlacementClip::kPlacementsMimeType));
  if (!clips || clips->empty()) return;
  pasteClips(*clips, undoManager);
}

void AppState::pasteClips(const std::vector<PlacementClip>& clips, UndoManager* undoManager) {
  StickerLibrary nextLibrary = library();
  bool libraryGrew = false;
  std::vector<Placement> pasted;
  std::set<Uuid> pastedIDs;
  std::vector<std::string> lost;  // the names of the stickers left out, each once
  std::set<Uuid> lostIDs;
  for (const auto& clip : clips) {
    Uuid stickerID = clip.stickerID;
    if (const Sticker* existing = matchingSticker(nextLibrary, clip)) {
      stickerID = existing->id;
    } else if (clip.imageLost) {
      // A sticker re-created without its picture would print blank and cut round nothing.
      if (lostIDs.insert(clip.stickerID).second) lost.push_back(clip.stickerName);
      continue;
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
  if (!pasted.empty()) {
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
  if (!lost.empty()) tellImagesLost(dialogs_, lost);
}

}  // namespace glimra
