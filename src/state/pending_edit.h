#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/undo_manager.h"
#include "state/document_work.h"

namespace glimra {

// An edit given now that lands on the open document later, once a worker has measured it (a
// typed size or a packing waiting for its cuts, a bake). From the moment it is given it is the
// document's change: its hold makes "Save changes?" ask and Save wait, and its step stands on
// the undo stack under its name, so that Undo takes it back (it then lands nowhere) rather than
// the step before it. When it ends without landing, its step goes with it.
class PendingEdit {
 public:
  // Gives an edit named `actionName`. Undone while it waits, it is given up and `regive`
  // becomes its redo, giving the same edit again (no redo without one).
  static std::shared_ptr<PendingEdit> give(DocumentWork::Hold hold, QString actionName,
                                           UndoManager* undoManager,
                                           std::function<void()> regive = {});
  ~PendingEdit();
  PendingEdit(const PendingEdit&) = delete;
  PendingEdit& operator=(const PendingEdit&) = delete;

  const QString& actionName() const { return actionName_; }
  // Undone, landed, or its document replaced: it lands nowhere (again).
  bool isGivenUp() const {
    return givenUp_ || landed_ || (!hold_.isForOpenDocument() && !outlivesDocument_);
  }
  // An edit of the library (a sticker no document owns) still lands once its document has
  // been replaced, without a step then.
  void outlivesItsDocument() { outlivesDocument_ = true; }
  // Runs when Undo gives the edit up (a field then shows the placement again).
  void whenGivenUp(std::function<void()> fn) { whenGivenUp_ = std::move(fn); }

  // Lands the edit unless it is given up: `apply` changes the document and registers its undo
  // on the manager it is handed (null without one), which becomes the edit's step in place of
  // the waiting one; it answers false, changing nothing, when it cannot land yet (the edit then
  // waits on). True when it landed.
  bool land(const std::function<bool(UndoManager*)>& apply);

 private:
  struct Token {};

 public:
  PendingEdit(Token, DocumentWork::Hold hold, QString actionName, UndoManager* undoManager);

 private:
  void undoWhileWaiting(UndoManager& undoManager, const std::function<void()>& regive);

  DocumentWork::Hold hold_;
  QString actionName_;
  QPointer<UndoManager> undoManager_;
  UndoManager::StepID step_ = 0;
  std::function<void()> whenGivenUp_;
  bool givenUp_ = false;
  bool landed_ = false;
  bool outlivesDocument_ = false;
};

}  // namespace glimra
