#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace glimra {

// A classic undo manager. An edit registers its inverse as a closure and names the action;
// what runs during an undo registers the redo, and what runs during a redo registers the
// undo again, both under the name of the step that ran. All registrations of one user event form
// one step: a group opens on the first registration and closes when control returns to the event
// loop. A longer gesture (a slider drag) brackets itself with beginGrouping()/endGrouping().
class UndoManager : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<void()>;

  explicit UndoManager(QObject* parent = nullptr);
  ~UndoManager() override;

  void registerUndo(Action inverse);
  // Names the step being recorded. Ignored while undoing or redoing: the step recorded then
  // keeps the name of the one that ran, so Redo reads as the action that was undone.
  void setActionName(const QString& name);

  // A step whose edit lands later (a value measured on a worker first): it stands on the undo
  // stack from now, named `name`, so that Undo takes it back before anything given earlier.
  // Undone while it waits, it runs `giveUp`, which gives the edit up and may register its redo.
  // Standing apart from any group open, it is a step of its own.
  using StepID = std::uint64_t;
  StepID registerPending(const QString& name, Action giveUp);
  // The pending step `step` lands: what `land` registers takes the place of its give-up, in
  // place on the stack, emptying no redo; a landing that registers nothing takes the step away.
  // `land` answers false when it found it cannot land yet (having changed nothing), and the step
  // waits on. False, running nothing, when the step is no longer on the undo stack (undone, or
  // the actions removed); otherwise what `land` answered.
  bool landInto(StepID step, const std::function<bool()>& land);

  void beginGrouping();
  void endGrouping();
  int groupingLevel() const { return static_cast<int>(openGroups_.size()); }

  bool canUndo() const;
  bool canRedo() const { return !redoStack_.empty(); }
  QString undoActionName() const;
  QString redoActionName() const;
  bool isRedoing() const { return redoing_; }

  void undo();
  void redo();
  void removeAllActions();

 signals:
  // The stacks or action names changed: menus refresh their titles and enabled state.
  void changed();

 private:
  struct Group {
    std::vector<Action> actions;
    QString name;
    // Set on a step that waits for its edit to land (registerPending).
    StepID pending = 0;
  };

  void closeEventGroup();
  void runGroup(std::vector<Group>& from, std::vector<Group>& to, bool& flag);
  void finishGroup(Group group);

  std::vector<Group> undoStack_;
  std::vector<Group> redoStack_;
  std::vector<Group> openGroups_;
  bool eventGroupOpen_ = false;
  StepID lastPending_ = 0;
  bool undoing_ = false;
  bool redoing_ = false;
};

// Registers `inverse`, which takes `owner`, to run only while the owner still exists: an undo
// manager can outlive the object whose edit it undoes, and then finds nothing to do instead of
// a dangling pointer. Leaves the step's name as it is, for a part of a step named elsewhere.
// A null manager registers nothing.
template <class Owner, class Inverse>
void registerGuardedUndo(Owner& owner, UndoManager* undoManager, Inverse inverse) {
  if (undoManager == nullptr) return;
  undoManager->registerUndo([guard = QPointer<Owner>(&owner), inverse = std::move(inverse)] {
    if (guard) inverse(*guard);
  });
}

// The same, naming the step.
template <class Owner, class Inverse>
void registerGuardedUndo(Owner& owner, UndoManager* undoManager, const QString& actionName,
                         Inverse inverse) {
  if (undoManager == nullptr) return;
  registerGuardedUndo(owner, undoManager, std::move(inverse));
  undoManager->setActionName(actionName);
}

}  // namespace glimra
