#pragma once

#include <QString>

namespace glimra {

class AppState;

// Every item of the menu bar that has an enable rule or an action of its own.
enum class AppCommand {
  about,
  checkForUpdates,
  newDocument,
  openDocument,
  save,
  saveAs,
  saveAsTemplate,
  exportPNG,
  exportPDF,
  exportDebugFiles,
  settings,
  quit,
  undo,
  redo,
  copy,
  paste,
  deleteSelection,
  selectAll,
  deselectAll,
  duplicate,
  autoPack,
  shufflePack,
  moveForward,
  moveBackward,
  zoomIn,
  zoomOut,
  fitSheet,
  actualSize,
  zoomToFitSelection,
  showCutPreview,
  showBackground,
  showRulers,
  lockLayout,
  help,
  news,
};

// What the enable rules read of the state an item acts on; `hasState` false when the menus
// found none.
struct CommandContext {
  bool hasState = false;
  bool hasPlacements = false;
  bool hasSelection = false;
  bool layoutLocked = false;
  bool libraryHasStickers = false;
  bool canMoveForward = false;
  bool canMoveBackward = false;
  bool hasUnpackedStickersRemaining = false;
  // The window's undo manager has a step to undo or to redo; set by whoever holds it.
  bool canUndo = false;
  bool canRedo = false;

  static CommandContext of(const AppState* state);
};

bool commandEnabled(AppCommand command, const CommandContext& context);

// "Undo" or "Redo" (`verb`), followed by the name of the step it acts on when it has one.
QString undoItemTitle(const QString& verb, const QString& actionName);

// "Pack Next" while a packing run has left library stickers unplaced, else "Auto-Pack Sheet".
QString autoPackTitle(const CommandContext& context);

}  // namespace glimra
