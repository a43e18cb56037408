#pragma once

namespace glimra {

class AppState;
class DeferredCutResolver;
class LibraryManager;
class UndoManager;

// What every view of a window acts through: the state and the library it shows and edits and
// the window's undo manager its steps go to. The window builds it once and hands it to each
// view as it is made, so none can act without undo; it outlives every view made with it.
struct WindowContext {
  AppState& state;
  LibraryManager& library;
  UndoManager& undoManager;
  // Where every view gets the placements' cuts without waiting for them. A view made for a
  // test or a picture off the window is given one without a pool, which answers at once.
  DeferredCutResolver& cuts;
};

}  // namespace glimra
