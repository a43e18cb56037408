/*
 * Carries out the sidebar's actions on stickers, groups and the whole library. A command looks up
 * its ID when it needs the entry, gives up if there is none, asks for a name or a confirmation
 * where needed, and then calls the LibraryManager or changes the AppState. Placing, renaming and
 * reordering pass the undo manager along. Questions about removal go through confirm, which counts
 * a missing dialog service as a refusal.
 */
#include "ui/mainwindow/library_sidebar_commands.h"

#include <QFileInfo>
#include <QMimeData>
#include <set>

#include "library/library_manager.h"
#include "platform/source_reads.h"
#include "state/app_state.h"
#include "state/placement_clip.h"
#include "ui/kit/rename_prompt.h"
#include "ui/mainwindow/library_sidebar_rules.h"

namespace glimra {
namespace {

std::set<Uuid> stickerIDs(const StickerGroup& group) {
  std::set<Uuid> ids;
  for (const Sticker& sticker : group.stickers) ids.insert(sticker.id);
  return ids;
}

}  // namespace

// Binds references to what the context names and does not keep the context, so the state, the
// library and the undo manager must outlive this object.
LibrarySidebarCommands::LibrarySidebarCommands(const WindowContext& context)
    : state_(context.state), library_(context.library), undoManager_(context.undoManager) {}

void LibrarySidebarCommands::selectSticker(const Uuid& stickerID) {
  state_.setSelection({});
  state_.setSelectedLibraryStickerID(stickerID);
}

void LibrarySidebarCommands::placeSticker(const Uuid& stickerID) {
  placeNextCopy(state_, stickerID, &undoManager_);
}

// The pointer is used only to fill the prompt; after it closes, the rename goes by ID, so it does
// not rely on the entry still being in place.
void LibrarySidebarCommands::renameSticker(const Uuid& stickerID, QWidget* promptParent) {
  if (const Sticker* sticker = state_.library().sticker(stickerID)) {
    if (const auto name = promptForRename(QString::fromStdString(sticker->name), promptParent)) {
      library_.renameSticker(stickerID, *name, &undoManager_);
    }
  }
}

void LibrarySidebarCommands::exportSticker(const Uuid& stickerID) {
  const Sticker* sticker = state_.library().sticker(stickerID);
  if (sticker == nullptr) return;
  // Hands over a copy, so the export does not depend on the library's entry staying where it is.
  library_.exportStickerPackage(Sticker(*sticker), std::nullopt);
}

// Needs a sticker with a source file, and a library manager that has a state; without any one of
// these nothing happens.
void LibrarySidebarCommands::retraceSticker(const Uuid& stickerID) {
  const Sticker* sticker = state_.library().sticker(stickerID);
  AppState* state = library_.state();
  if (sticker == nullptr || state == nullptr || !sticker->fileURL) return;
  library_.retraceCutPath(QString::fromStdString(*sticker->fileURL), *sticker, *state);
}

void LibrarySidebarCommands::moveSticker(const Uuid& stickerID, const Uuid& groupID) {
  library_.moveSticker(stickerID, groupID);
}

bool LibrarySidebarCommands::removeSticker(const Uuid& stickerID) {
  const Sticker* sticker = state_.library().sticker(stickerID);
  if (sticker == nullptr) return false;
  const std::size_t placed = placementCount(state_.placements(), {stickerID});
  // A sticker with no placements goes without a question; one placed 3 times is removed only after
  // a yes.
  if (placed > 0 && !confirm(removeStickerAlert(sticker->name, placed))) return false;
  library_.removeSticker(stickerID);
  return true;
}

void LibrarySidebarCommands::renameGroup(const Uuid& groupID, QWidget* promptParent) {
  if (const StickerGroup* group = state_.library().group(groupID)) {
    if (const auto name = promptForRename(QString::fromStdString(group->name), promptParent)) {
      library_.renameGroup(groupID, *name, &undoManager_);
    }
  }
}

void LibrarySidebarCommands::saveGroup(const Uuid& groupID) {
  const StickerGroup* group = state_.library().group(groupID);
  if (group == nullptr) return;
  library_.saveLibrary(StickerGroup(*group));
}

bool LibrarySidebarCommands::removeGroup(const Uuid& groupID) {
  const StickerGroup* found = state_.library().group(groupID);
  if (found == nullptr) return false;
  // Copied before the alert, because the name and the group are still needed after it, when the
  // pointer into the library might no longer hold.
  const StickerGroup group = *found;
  const std::size_t placed = placementCount(state_.placements(), stickerIDs(group));
  if (placed > 0 && !confirm(removeGroupAlert(group.name, placed))) return false;
  library_.removeGroup(group);
  return true;
}

void LibrarySidebarCommands::reorderGroup(const Uuid& groupID, long long insertionIndex) {
  library_.reorderGroups(groupID, insertionIndex, &undoManager_);
}

void LibrarySidebarCommands::saveLibrary() {
  library_.saveLibrary(std::nullopt);
}

bool LibrarySidebarCommands::clearLibrary() {
  // An empty library has no groups at all. One that holds only empty groups still gets the
  // question, with a count of 0.
  if (state_.library().empty()) return false;
  if (!confirm(clearLibraryAlert(totalStickerCount(state_.library())))) return false;
  library_.clearLibraryAndStorage();
  return true;
}

bool LibrarySidebarCommands::importFiles(const QStringList& paths, std::optional<Uuid> groupID) {
  if (library_.state() == nullptr) return false;
  // Each file is an import of its own, but they came together, perhaps from one share: they are
  // read as one source, so that a share that stops answering holds this drop's reads alone.
  const std::shared_ptr<SourceReads> source = SourceReads::make(state_.clock());
  bool started = false;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    switch (droppedItemKind(path, info.isDir())) {
      case DroppedItemKind::ignored:
        // This continues the loop over the paths and so skips started = true, whereas the break
        // below leaves only the switch. A folder dropped with two accepted files starts two
        // imports and returns true; a folder alone returns false.
        continue;
      case DroppedItemKind::file:
        library_.importDroppedFiles({info.absoluteFilePath()}, groupID, source);
        break;
    }
    started = true;
  }
  return started;
}

bool LibrarySidebarCommands::dropSticker(const QMimeData& data, const Uuid& groupID) {
  std::optional<Uuid> stickerID;
  // The remembered drag counts only if the data carries the sticker format, so an ID left from
  // another drag is not applied to unrelated data. It is copied and then cleared, so one drag
  // serves one drop.
  if (data.hasFormat(PlacementClip::kStickerIDMimeType) && library_.activeStickerDragID) {
    stickerID = library_.activeStickerDragID;
    library_.activeStickerDragID.reset();
  } else {
    stickerID = droppedStickerID(data);
  }
  if (!stickerID) return false;
  library_.moveSticker(*stickerID, groupID);
  // True means that an ID was found; the outcome of the move is not looked at.
  return true;
}

bool LibrarySidebarCommands::confirm(const Alert& alert) const {
  Dialogs* dialogs = state_.dialogs();
  // Button 0 is the alert's first button, so the alerts passed here must have the confirming
  // choice in first place.
  return dialogs != nullptr && dialogs->runAlert(alert).button == 0;
}

}  // namespace glimra
