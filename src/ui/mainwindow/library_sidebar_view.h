#pragma once

#include <QWidget>

namespace glimra {

class AppState;
class LibraryManager;
class UndoManager;

// The left-hand pane of the main window: the sticker library in its groups, with import,
// drag out onto the sheet and the library's context menus.
class LibrarySidebarView : public QWidget {
  Q_OBJECT

 public:
  LibrarySidebarView(AppState& state, LibraryManager& library, QWidget* parent = nullptr);
  ~LibrarySidebarView() override;

  // The window's undo manager, handed to every command that registers an undo step.
  void setUndoManager(UndoManager* undoManager) { undoManager_ = undoManager; }

 private:
  AppState& state_;
  LibraryManager& library_;
  UndoManager* undoManager_ = nullptr;
};

}  // namespace glimra
