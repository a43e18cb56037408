#pragma once

#include <QWidget>

namespace glimra {

class AppState;
class LibraryManager;
class UndoManager;

// The right-hand pane of the main window: the printer header with the print button and the
// printer pill, then the panel for what is selected.
class InspectorView : public QWidget {
  Q_OBJECT

 public:
  InspectorView(AppState& state, LibraryManager& library, QWidget* parent = nullptr);
  ~InspectorView() override;

  // The window's undo manager, handed to every command that registers an undo step.
  void setUndoManager(UndoManager* undoManager) { undoManager_ = undoManager; }

 private:
  AppState& state_;
  LibraryManager& library_;
  UndoManager* undoManager_ = nullptr;
};

}  // namespace glimra
