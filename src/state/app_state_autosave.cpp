#include <QPointer>
#include <chrono>
#include <utility>

#include "platform/user_defaults.h"
#include "state/app_state.h"

namespace glimra {
namespace {

constexpr auto kAutosaveDelay = std::chrono::seconds(3);

}  // namespace

void AppState::startAutosave() {
  QObject::disconnect(autoSaveSubscription);
  // Every change sets `documentModified` again, so each one restarts the wait; clearing it
  // neither restarts nor cancels the wait (the save then finds nothing to do).
  autoSaveSubscription = connect(this, &AppState::documentModifiedChanged, this, [this] {
    if (documentModified_) scheduleAutosave();
  });
}

void AppState::scheduleAutosave() {
  if (!autoSaveSubscription) return;
  // A new change brings a wait of its own: one held back for the change before it is
  // superseded.
  autosaveHeldBack_ = false;
  if (autoSaveTimer != 0) clock_->stop(autoSaveTimer);
  autoSaveTimer = clock_->schedule(kAutosaveDelay, [state = QPointer<AppState>(this)] {
    if (!state) return;
    state->autoSaveTimer = 0;
    state->autosaveIfNeeded();
  });
}

void AppState::autosaveIfNeeded() {
  if (!defaults_->boolean("autoSave").value_or(false)) return;
  // Untitled documents and template sessions have no file to save to.
  if (!documentURL_) return;
  if (!documentModified_ || documentFiles_.isEnding()) return;
  // Held back, and looked at again when what holds it ends: while "Save changes?" or what its
  // answer started is under way (changes the user chose not to save are not written while
  // Open's panel waits for the file to replace them); from "Don't Save" until the document it
  // gave up has been replaced, or is kept after all (Open's read of the next file included);
  // and while Save writes, which covers it when it saves the change.
  if (savePrompts_ > 0 || giveUpsHeld_ > 0 || documentFiles_.isSaving()) {
    autosaveHeldBack_ = true;
    return;
  }
  if (autosaving_) {
    autosaveAgain_ = true;
    return;
  }
  autosave();
}

void AppState::autosaveIfHeldBack() {
  if (std::exchange(autosaveHeldBack_, false)) autosaveIfNeeded();
}

}  // namespace glimra
