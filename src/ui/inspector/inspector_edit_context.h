#pragma once

namespace glimra {

class AppState;
class LibraryManager;
class UndoManager;

// What every control of the inspector acts through: the state and the library it edits and
// the window's undo manager its steps go to. Each control is given it when it is made, so
// none can act without undo; it outlives every control made with it.
struct InspectorEditContext {
  AppState& state;
  LibraryManager& library;
  UndoManager& undoManager;
};

}  // namespace glimra
