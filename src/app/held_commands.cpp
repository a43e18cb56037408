#include "app/held_commands.h"

#include <utility>

#include "state/app_state.h"

namespace glimra {

HeldCommands::HeldCommands(AppState& state, QObject* parent) : QObject(parent), state_(&state) {
  // On the next turn: the save or the read ends inside the call that waits for it, and what
  // that call goes on to do (the command that asked for the save) comes first.
  connect(&state, &AppState::isDocumentBusyChanged, this, &HeldCommands::runHeld,
          Qt::QueuedConnection);
  connect(&questions_, &QuestionWatch::mayBeAnswered, this, &HeldCommands::runHeld);
}

bool HeldCommands::holds() const {
  return running_ || !held_.empty() || isBusy();
}

bool HeldCommands::isBusy() const {
  return state_ && (state_->isDocumentBusy() || QuestionWatch::anyUp(state_.data()));
}

void HeldCommands::run(std::function<void()> command) {
  if (holds()) {
    held_.push_back(std::move(command));
    questions_.watch(state_.data());
    return;
  }
  carryOut(command);
}

void HeldCommands::runQuit(std::function<void()> quit) {
  giveUpOpens();
  run(std::move(quit));
}

void HeldCommands::giveUpOpens() {
  if (state_) state_->abandonOpenings();
}

void HeldCommands::runHeld() {
  if (running_) return;
  while (!held_.empty() && !isBusy()) {
    const std::function<void()> command = std::move(held_.front());
    held_.pop_front();
    if (!carryOut(command)) return;
  }
  if (held_.empty()) questions_.stop();
}

bool HeldCommands::carryOut(const std::function<void()>& command) {
  const QPointer<HeldCommands> self(this);
  running_ = true;
  command();
  if (!self) return false;
  running_ = false;
  // Given while it asked or saved: their turn comes once it has returned.
  if (!held_.empty()) QMetaObject::invokeMethod(this, &HeldCommands::runHeld, Qt::QueuedConnection);
  return true;
}

}  // namespace glimra
