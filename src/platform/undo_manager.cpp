#include "platform/undo_manager.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace glimra {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(Action inverse) {
  if (openGroups_.empty()) {
    // Group by event: everything registered before control returns to the loop is one step.
    beginGrouping();
    eventGroupOpen_ = true;
    QTimer::singleShot(0, this, &UndoManager::closeEventGroup);
  }
  openGroups_.back().actions.push_back(std::move(inverse));
}

void UndoManager::setActionName(const QString& name) {
  // An undo or redo records the opposite step under the name of the step it runs: the inverse
  // it calls may be another command with a name of its own ("Delete" undoing "Place"), but
  // Redo reads as the action that was undone.
  if (undoing_ || redoing_) return;
  if (!openGroups_.empty()) {
    openGroups_.front().name = name;
  } else if (!undoStack_.empty()) {
    undoStack_.back().name = name;
  }
  emit changed();
}

UndoManager::StepID UndoManager::registerPending(const QString& name, Action giveUp) {
  const StepID step = ++lastPending_;
  undoStack_.push_back(Group{{std::move(giveUp)}, name, step});
  // A new step empties Redo, unless a redo is what gives the edit again.
  if (!undoing_ && !redoing_) redoStack_.clear();
  emit changed();
  return step;
}

bool UndoManager::landInto(StepID step, const std::function<bool()>& land) {
  const auto pendingStep = [this, step] {
    return std::find_if(undoStack_.begin(), undoStack_.end(),
                        [step](const Group& group) { return group.pending == step; });
  };
  if (pendingStep() == undoStack_.end()) return false;
  // Recorded apart from any group open (a gesture, the event's), as an undo records its redo.
  auto outerGroups = std::exchange(openGroups_, {});
  const bool outerEventGroup = std::exchange(eventGroupOpen_, false);
  beginGrouping();
  const bool landedNow = land();
  while (openGroups_.size() > 1) endGrouping();
  Group landed = std::move(openGroups_.front());
  openGroups_ = std::move(outerGroups);
  eventGroupOpen_ = outerEventGroup;
  if (!landedNow) return false;

  // Looked up again: what landed may have emptied the stack.
  if (const auto target = pendingStep(); target != undoStack_.end()) {
    if (landed.actions.empty()) {
      // The edit changed nothing: there is nothing to take back.
      undoStack_.erase(target);
    } else {
      target->actions = std::move(landed.actions);
      target->pending = 0;
      if (!landed.name.isEmpty()) target->name = landed.name;
    }
  }
  emit changed();
  return true;
}

void UndoManager::beginGrouping() {
  openGroups_.push_back(Group{});
}

void UndoManager::endGrouping() {
  if (openGroups_.empty()) return;
  Group group = std::move(openGroups_.back());
  openGroups_.pop_back();
  if (!openGroups_.empty()) {
    // A nested group folds into its parent; the outermost name wins unless it has none.
    auto& parent = openGroups_.back();
    for (auto& action : group.actions) parent.actions.push_back(std::move(action));
    if (parent.name.isEmpty()) parent.name = group.name;
    return;
  }
  finishGroup(std::move(group));
}

void UndoManager::finishGroup(Group group) {
  if (group.actions.empty()) return;
  undoStack_.push_back(std::move(group));
  redoStack_.clear();
  emit changed();
}

void UndoManager::closeEventGroup() {
  if (!eventGroupOpen_) return;
  eventGroupOpen_ = false;
  while (!openGroups_.empty()) endGrouping();
}

bool UndoManager::canUndo() const {
  if (!undoStack_.empty()) return true;
  return !openGroups_.empty() && !openGroups_.front().actions.empty();
}

QString UndoManager::undoActionName() const {
  if (!openGroups_.empty() && !openGroups_.front().actions.empty()) return openGroups_.front().name;
  return undoStack_.empty() ? QString() : undoStack_.back().name;
}

QString UndoManager::redoActionName() const {
  return redoStack_.empty() ? QString() : redoStack_.back().name;
}

void UndoManager::undo() {
  closeEventGroup();
  while (!openGroups_.empty()) endGrouping();
  runGroup(undoStack_, redoStack_, undoing_);
}

void UndoManager::redo() {
  closeEventGroup();
  runGroup(redoStack_, undoStack_, redoing_);
}

void UndoManager::runGroup(std::vector<Group>& from, std::vector<Group>& to, bool& flag) {
  if (from.empty() || undoing_ || redoing_) return;
  Group group = std::move(from.back());
  from.pop_back();

  // The inverses run last-registered first, into a group of their own that becomes the
  // opposite step, under the name of the step that ran.
  flag = true;
  auto outerGroups = std::exchange(openGroups_, {});
  beginGrouping();
  openGroups_.front().name = group.name;
  for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) (*it)();
  while (openGroups_.size() > 1) endGrouping();
  Group recorded = std::move(openGroups_.front());
  openGroups_ = std::move(outerGroups);
  flag = false;

  if (!recorded.actions.empty()) to.push_back(std::move(recorded));
  emit changed();
}

void UndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  openGroups_.clear();
  eventGroupOpen_ = false;
  emit changed();
}

}  // namespace glimra
