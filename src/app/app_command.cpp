/*
 * Decides which menu commands are enabled and how some of them are titled. A snapshot of plain
 * flags is taken from the state first, and the rules read only that snapshot, so they can be
 * evaluated without a live AppState.
 */
#include "app/app_command.h"

#include "state/app_state.h"

namespace glimra {

// A null state gives a context with every flag false. The undo and redo flags are not filled in
// here; whoever holds the undo manager must set them afterwards.
CommandContext CommandContext::of(const AppState* state) {
  if (state == nullptr) return {};
  CommandContext context;
  context.hasState = true;
  context.hasPlacements = !state->placements().empty();
  context.hasSelection = !state->selection().empty();
  context.layoutLocked = state->layoutLocked();
  // The predicate accepts every sticker, so this asks only whether the library holds one at all.
  context.libraryHasStickers = state->library().anySticker([](const Sticker&) { return true; });
  context.canMoveForward = state->canMoveForward();
  context.canMoveBackward = state->canMoveBackward();
  context.hasUnpackedStickersRemaining = state->hasUnpackedStickersRemaining();
  return context;
}

// Works in two passes: commands that need no state are answered first, then a missing state
// disables the rest, then the state's flags decide.
bool commandEnabled(AppCommand command, const CommandContext& context) {
  switch (command) {
    // These work without a state: they reach the main window, the settings or the web.
    case AppCommand::about:
    case AppCommand::checkForUpdates:
    case AppCommand::newDocument:
    case AppCommand::openDocument:
    case AppCommand::settings:
    case AppCommand::quit:
    case AppCommand::paste:
    case AppCommand::showRulers:
    case AppCommand::help:
    case AppCommand::news:
      return true;
    // The window's undo manager answers these, whatever state the other items find.
    case AppCommand::undo:
      return context.canUndo;
    case AppCommand::redo:
      return context.canRedo;
    default:
      break;
  }
  if (!context.hasState) return false;
  switch (command) {
    case AppCommand::saveAsTemplate:
    case AppCommand::exportPNG:
    case AppCommand::exportPDF:
    case AppCommand::exportDebugFiles:
    case AppCommand::selectAll:
      return context.hasPlacements;
    case AppCommand::copy:
    case AppCommand::deselectAll:
    case AppCommand::zoomToFitSelection:
      return context.hasSelection;
    case AppCommand::deleteSelection:
    case AppCommand::duplicate:
      // A locked layout blocks changes but not reading: with a selection, copy stays enabled while
      // delete and duplicate do not.
      return context.hasSelection && !context.layoutLocked;
    case AppCommand::autoPack:
    case AppCommand::shufflePack:
      return context.libraryHasStickers && !context.layoutLocked;
    case AppCommand::moveForward:
      return context.canMoveForward;
    case AppCommand::moveBackward:
      return context.canMoveBackward;
    default:
      // Commands without a rule above, such as save, zoomIn or lockLayout, need only a state. A
      // new enum value lands here too unless it gets a case.
      return true;
  }
}

QString undoItemTitle(const QString& verb, const QString& actionName) {
  return actionName.isEmpty() ? verb : verb + QLatin1Char(' ') + actionName;
}

QString autoPackTitle(const CommandContext& context) {
  return context.hasUnpackedStickersRemaining ? QStringLiteral("Pack Next")
                                              : QStringLiteral("Auto-Pack Sheet");
}

}  // namespace glimra
