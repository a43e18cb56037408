#include "state/pending_edit.h"

#include <utility>

namespace glimra {

PendingEdit::PendingEdit(Token, DocumentWork::Hold hold, QString actionName,
                         UndoManager* undoManager)
    : hold_(std::move(hold)), actionName_(std::move(actionName)), undoManager_(undoManager) {}

std::shared_ptr<PendingEdit> PendingEdit::give(DocumentWork::Hold hold, QString actionName,
                                               UndoManager* undoManager,
                                               std::function<void()> regive) {
  auto edit =
      std::make_shared<PendingEdit>(Token{}, std::move(hold), std::move(actionName), undoManager);
  if (undoManager == nullptr) return edit;
  edit->step_ =
      undoManager->registerPending(edit->actionName_, [weak = std::weak_ptr<PendingEdit>(edit),
                                                       manager = QPointer<UndoManager>(undoManager),
                                                       regive = std::move(regive)] {
        const std::shared_ptr<PendingEdit> waiting = weak.lock();
        // Ended meanwhile without landing (its document replaced): nothing to take back.
        if (!waiting || !manager) return;
        waiting->undoWhileWaiting(*manager, regive);
      });
  return edit;
}

PendingEdit::~PendingEdit() {
  // Ended without landing and without Undo (nothing left to land on, a failure): its step
  // would take nothing back.
  if (!landed_ && !givenUp_ && undoManager_ && step_ != 0)
    undoManager_->landInto(step_, [] { return true; });
}

void PendingEdit::undoWhileWaiting(UndoManager& undoManager, const std::function<void()>& regive) {
  givenUp_ = true;
  hold_ = DocumentWork::Hold();
  if (regive) undoManager.registerUndo(regive);
  if (whenGivenUp_) std::exchange(whenGivenUp_, {})();
}

bool PendingEdit::land(const std::function<bool(UndoManager*)>& apply) {
  if (isGivenUp()) return false;
  {
    const DocumentWork::Hold::Landing landing(hold_);
    UndoManager* const undo = undoManager_.data();
    bool stepLeft = undo != nullptr;
    bool applied = false;
    if (undo) {
      stepLeft = false;
      applied = undo->landInto(step_, [&] {
        stepLeft = true;
        return apply(undo);
      });
    }
    // A step no longer on the stack (the history cleared, the library edit of a document
    // replaced since): the edit lands as a step of its own.
    if (!stepLeft) applied = apply(undo);
    if (!applied) return false;
  }
  landed_ = true;
  hold_ = DocumentWork::Hold();
  return true;
}

}  // namespace glimra
