#pragma once

#include <QStringList>
#include <optional>

#include "platform/dialogs.h"
#include "platform/uuid.h"
#include "ui/kit/window_context.h"

class QMimeData;
class QWidget;

namespace glimra {

// What the library sidebar's clicks, menus and drops do, each through the state's and the
// library's own operations with the window's undo manager. Stickers and groups are named
// by ID and looked up when the command runs, so a command from a menu opened before the
// library changed acts on what is there now or does nothing.
class LibrarySidebarCommands {
 public:
  explicit LibrarySidebarCommands(const WindowContext& context);

  AppState& state() const { return state_; }
  LibraryManager& library() const { return library_; }

  // --- A sticker ---------------------------------------------------------------------------
  // A click: no placement stays selected and the inspector shows the library sticker.
  void selectSticker(const Uuid& stickerID);
  // A double click: a copy on the sheet, each further copy 10 points lower and to the right.
  void placeSticker(const Uuid& stickerID);
  void renameSticker(const Uuid& stickerID, QWidget* promptParent);
  void exportSticker(const Uuid& stickerID);
  void retraceSticker(const Uuid& stickerID);
  void moveSticker(const Uuid& stickerID, const Uuid& groupID);
  // Asks first when the sheet shows the sticker; true when it was removed.
  bool removeSticker(const Uuid& stickerID);

  // --- A group -----------------------------------------------------------------------------
  void renameGroup(const Uuid& groupID, QWidget* promptParent);
  void saveGroup(const Uuid& groupID);
  // Asks first when the sheet shows any of its stickers; true when it was removed.
  bool removeGroup(const Uuid& groupID);
  void reorderGroup(const Uuid& groupID, long long insertionIndex);

  // --- The library -------------------------------------------------------------------------
  void saveLibrary();
  // Always asks first; true when the library was cleared.
  bool clearLibrary();

  // --- Drops -------------------------------------------------------------------------------
  // Each accepted file starts an import of its own (into the group, when one is given; a
  // library package adds its own groups). Folders and other files are passed over. True when
  // anything was started.
  bool importFiles(const QStringList& paths, std::optional<Uuid> groupID);
  // A library sticker dropped on a group: the one the sidebar is dragging, else the ID the
  // drag carries as text. True when the drop named a sticker.
  bool dropSticker(const QMimeData& data, const Uuid& groupID);

 private:
  // True when the user chose the alert's first button; false without dialogs to ask.
  bool confirm(const Alert& alert) const;

  AppState& state_;
  LibraryManager& library_;
  UndoManager& undoManager_;
};

}  // namespace glimra
