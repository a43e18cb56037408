// Organisation of the library: renames, moves, removals and Clear Library.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "platform/future_outcome.h"
#include "platform/set_aside_folder.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"

namespace glimra {
namespace {

// Blank input, whether empty or only white space, gives no value, so the renames below leave the
// old name in place; "  Cat " gives "Cat".
std::optional<std::string> trimmedName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

// Records ids alone, so an undo step keeps only the order and takes the groups themselves from the
// library as it is when the step runs.
std::vector<Uuid> groupOrder(const AppState& state) {
  std::vector<Uuid> order;
  for (const StickerGroup& group : state.library()) order.push_back(group.id);
  return order;
}

}  // namespace

// Undo calls this same method with the old name, and that call registers the opposite step, which
// is how redo works. A missing sticker, a blank name or the present name returns before anything
// is registered, so no step is recorded and the library isn't marked dirty.
void LibraryManager::renameSticker(const Uuid& id, const QString& name, UndoManager* undoManager) {
  if (!state_) return;
  const Sticker* found = state_->sticker(id);
  const auto newName = trimmedName(name);
  if (!found || !newName || *newName == found->name) return;
  // Copied before the update below overwrites the name that `found` refers to.
  const std::string oldName = found->name;
  state_->updateSticker(id, [&](Sticker& sticker) { sticker.name = *newName; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Rename"),
                      [id, oldName, undoManager](LibraryManager& self) {
                        self.renameSticker(id, QString::fromStdString(oldName), undoManager);
                      });
  setIsDirty(true);
}

void LibraryManager::renameCutLayer(const Uuid& stickerID, const Uuid& layerID, const QString& name,
                                    UndoManager* undoManager) {
  if (!state_) return;
  const Sticker* found = state_->sticker(stickerID);
  if (!found) return;
  const auto& layers = found->cutLayers;
  const auto layer =
      std::find_if(layers.begin(), layers.end(),
                   [&](const StickerCutLayer& candidate) { return candidate.id == layerID; });
  const auto newName = trimmedName(name);
  if (layer == layers.end() || !newName || *newName == layer->name) return;
  const std::string oldName = layer->name;
  // The search ran over a const view, so the layer is carried into the update as a position: a
  // match on the third layer gives 2. It holds because the layers don't change in between.
  const auto index = static_cast<std::size_t>(layer - layers.begin());
  state_->updateSticker(stickerID,
                        [&](Sticker& sticker) { sticker.cutLayers[index].name = *newName; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Rename"),
                      [stickerID, layerID, oldName, undoManager](LibraryManager& self) {
                        self.renameCutLayer(stickerID, layerID, QString::fromStdString(oldName),
                                            undoManager);
                      });
  setIsDirty(true);
}

void LibraryManager::renameGroup(const Uuid& id, const QString& name, UndoManager* undoManager) {
  if (!state_) return;
  const auto index = state_->library().groupIndex(id);
  const auto newName = trimmedName(name);
  // The test of `index` has to come first, since the last comparison dereferences it.
  if (!index || !newName || *newName == state_->library()[*index].name) return;
  const std::string oldName = state_->library()[*index].name;
  state_->updateLibrary([&](std::vector<StickerGroup>& groups) { groups[*index].name = *newName; });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Rename"),
                      [id, oldName, undoManager](LibraryManager& self) {
                        self.renameGroup(id, QString::fromStdString(oldName), undoManager);
                      });
  setIsDirty(true);
}

// Puts the sticker at the end of the target group and drops the source group if that leaves it
// empty. An unknown sticker or group, or a move within the same group, changes nothing. No undo
// step is registered.
void LibraryManager::moveSticker(const Uuid& id, const Uuid& toGroup) {
  if (!state_) return;
  const auto found = state_->locateSticker(id);
  if (!found) return;
  const auto target = state_->library().groupIndex(toGroup);
  if (!target || *target == found->group) return;
  const Sticker moved = state_->library().stickerAt(*found);
  state_->updateLibrary([&](std::vector<StickerGroup>& groups) {
    groups[*target].stickers.push_back(moved);
    auto& source = groups[found->group].stickers;
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(found->sticker));
    // Comes last because erasing a group shifts the ones behind it: with the source at 0 and the
    // target at 2, the target would then sit at 1 and `found->target` indexes taken earlier would
    // be off.
    if (source.empty()) groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(found->group));
  });
  setIsDirty(true);
}

// `toIndex` names a gap between groups, counted while the moved group is still in its place: 0 is
// before the first group and the group count is after the last.
void LibraryManager::reorderGroups(const Uuid& groupID, long long toIndex,
                                   UndoManager* undoManager) {
  if (!state_) return;
  const auto group = state_->library().groupIndex(groupID);
  if (!group) return;
  const auto i = static_cast<long long>(*group);
  // The gaps directly before and after the group both leave it where it is.
  if (toIndex == i || toIndex == i + 1) return;
  const std::vector<Uuid> recorded = groupOrder(*state_);
  state_->updateLibrary([&](std::vector<StickerGroup>& groups) {
    const auto n = static_cast<long long>(groups.size());
    StickerGroup moved = std::move(groups[static_cast<std::size_t>(i)]);
    groups.erase(groups.begin() + i);
    // Out-of-range gaps are brought to the nearest end. Gaps behind the group move down by one
    // once it is taken out: in A B C D, moving A to 3 inserts at 2 and gives B C A D, while moving
    // D to 1 needs no shift and gives A D B C.
    long long insertAt = std::clamp(toIndex, 0LL, n);
    if (i < insertAt) --insertAt;
    insertAt = std::min(insertAt, static_cast<long long>(groups.size()));
    groups.insert(groups.begin() + insertAt, std::move(moved));
  });
  registerGuardedUndo(*this, undoManager, QStringLiteral("Reorder Groups"),
                      [recorded, undoManager](LibraryManager& self) {
                        self.restoreGroupOrder(recorded, undoManager);
                      });
  setIsDirty(true);
}

// Copes with a library that changed since the order was recorded: ids no longer present are
// skipped, and groups the order doesn't know follow at the end in their present sequence. Order A
// B C applied to C D A gives A C D.
void LibraryManager::restoreGroupOrder(const std::vector<Uuid>& order, UndoManager* undoManager) {
  if (!state_) return;
  // Taken before the library is replaced, so the step registered below leads back to the order
  // being left.
  const std::vector<Uuid> recorded = groupOrder(*state_);
  const std::vector<StickerGroup>& current = state_->library().groups();
  std::vector<StickerGroup> reordered;
  // Marks positions already used, so an id that occurs twice picks up two different groups instead
  // of the same one twice.
  std::vector<bool> taken(current.size(), false);
  for (const Uuid& id : order) {
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (taken[i] || current[i].id != id) continue;
      taken[i] = true;
      reordered.push_back(current[i]);
      break;
    }
  }
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (std::find(order.begin(), order.end(), current[i].id) == order.end())
      reordered.push_back(current[i]);
  }
  state_->setLibrary(std::move(reordered));
  registerGuardedUndo(*this, undoManager, QStringLiteral("Reorder Groups"),
                      [recorded, undoManager](LibraryManager& self) {
                        self.restoreGroupOrder(recorded, undoManager);
                      });
  setIsDirty(true);
}

// Looks through every group, then clears the sticker from the document and from the selection as
// well, so neither goes on referring to a removed id. No undo step is registered.
void LibraryManager::removeSticker(const Uuid& id) {
  if (!state_) return;
  state_->updateLibrary([&](std::vector<StickerGroup>& groups) {
    for (StickerGroup& group : groups) {
      std::erase_if(group.stickers, [&](const Sticker& sticker) { return sticker.id == id; });
    }
    // Sweeps out every empty group, not just one emptied by this removal.
    std::erase_if(groups, [](const StickerGroup& group) { return group.stickers.empty(); });
  });
  removeStickerIDsFromDocument(*state_, {id});
  if (state_->selectedLibraryStickerID() == id) state_->setSelectedLibraryStickerID(std::nullopt);
  setIsDirty(true);
}

void LibraryManager::removeGroup(const StickerGroup& group) {
  if (!state_) return;
  std::set<Uuid> ids;
  // Gathered before the group is erased, because the document and the selection are checked
  // against these ids afterwards.
  for (const Sticker& sticker : group.stickers) ids.insert(sticker.id);
  state_->updateLibrary([&](std::vector<StickerGroup>& groups) {
    std::erase_if(groups, [&](const StickerGroup& candidate) { return candidate.id == group.id; });
  });
  removeStickerIDsFromDocument(*state_, ids);
  if (const auto& selected = state_->selectedLibraryStickerID();
      selected && ids.contains(*selected)) {
    state_->setSelectedLibraryStickerID(std::nullopt);
  }
  setIsDirty(true);
}

QCoro::Task<void> LibraryManager::clearLibraryAndStorage() {
  if (!state_) co_return;
  clearLibrary(*state_);
  dropLaunchImages();
  state_->defaults().remove(externalBookmarkKey);
  setExternalLibraryURL(std::nullopt);
  setIsDirty(false);
  // Becomes null if the manager is destroyed during a wait, so it is tested before members are
  // used again. The worker lambdas use no member for the same reason.
  const QPointer<LibraryManager> self(this);

  // The library's folders are set aside at once, so that a photo imported or a package opened
  // right after the clear is written into them afresh and kept; what was set aside goes on a
  // worker nobody waits for, or at the next start. The images the edits wrote lie in the data
  // folder itself, among no others.
  co_await runOn(waitedWorkPool(), [] {
    setFolderAside(libraryAssetsDirectory());
    setAsideStickerPackagesDirectory();
    const QDir data(applicationFolder());
    // Lists only files directly in the data folder. Hidden ones are included because an edited
    // image keeps its source's name, which may begin with a dot. "cat-1A2B3C4D.png" is removed,
    // "cat.png" stays.
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden)) {
      if (isEditedImageName(name)) QFile::remove(data.filePath(name));
    }
  });
  if (!self) co_return;
  // After the library writes under way, so that none of them puts the file back.
  const QString autoLibrary = autoLibraryURL();
  const bool kept = co_await outcomeOf(libraryFile_.run([autoLibrary] {
    QFile::remove(autoLibrary);
    // Asks whether the file is still there instead of using the result of the removal, which is
    // also false when there was no file to begin with.
    return QFileInfo::exists(autoLibrary);
  }));
  // Clearing is the user's own choice, so a library file kept locked after a failed read goes
  // too, and saving resumes.
  if (self) autoLibraryLocked_ = autoLibraryLocked_ && kept;
  // Deletes what was set aside above, and needs no manager to do so.
  co_await runOn(backgroundPool(), [] {
    removeFoldersSetAside(libraryAssetsDirectory());
    removeSetAsideStickerPackages();
  });
}

}  // namespace glimra
