#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <utility>

#include "platform/undo_manager.h"
#include "state/app_state.h"

namespace glimra {

// Registers an inverse that reaches the state through a guarded pointer, so an undo
// manager that outlives the document's state finds nothing to do instead of a dangling
// pointer, and names the step. A null manager registers nothing.
template <class Fn>
void registerStateUndo(AppState& state, UndoManager* undoManager, const QString& actionName,
                       Fn inverse) {
  if (undoManager == nullptr) return;
  undoManager->registerUndo([self = QPointer<AppState>(&state), inverse = std::move(inverse)] {
    if (self) inverse(*self);
  });
  undoManager->setActionName(actionName);
}

// The index of the first placement with this ID.
inline std::optional<std::size_t> placementIndex(const AppState& state, const Uuid& id) {
  const auto& placements = state.placements();
  for (std::size_t i = 0; i < placements.size(); ++i) {
    if (placements[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace glimra
