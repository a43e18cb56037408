/*
 * Tells whether a question or a save is up, and signals when one may have ended. Once armed by
 * watch(), the state's signal and an application-wide event filter both lead to noteClosed(),
 * which queues mayBeAnswered. That signal is only a hint: another question may be up by then, so
 * HeldCommands asks anyUp() again before it runs anything.
 */
#include "app/question_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <utility>

#include "state/app_state.h"

namespace glimra {

QuestionWatch::QuestionWatch(QObject* parent) : QObject(parent) {}

bool QuestionWatch::anyUp(const AppState* state) {
  return (state != nullptr && state->isAskingOrSaving()) ||
         QGuiApplication::modalWindow() != nullptr;
}

void QuestionWatch::watch(AppState* state) {
  if (state != state_) {
    if (state_)
      disconnect(state_, &AppState::askingOrSavingEnded, this, &QuestionWatch::noteClosed);
    state_ = state;
    if (state_) connect(state_, &AppState::askingOrSavingEnded, this, &QuestionWatch::noteClosed);
  }
  // HeldCommands calls this for each command it holds, so the flag keeps repeated calls from
  // installing the filter again.
  if (!std::exchange(watching_, true)) QCoreApplication::instance()->installEventFilter(this);
}

void QuestionWatch::stop() {
  if (state_) disconnect(state_, &AppState::askingOrSavingEnded, this, &QuestionWatch::noteClosed);
  state_ = nullptr;
  if (std::exchange(watching_, false)) QCoreApplication::instance()->removeEventFilter(this);
}

bool QuestionWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType()) {
    const auto* widget = static_cast<const QWidget*>(watched);
    if (widget->isWindow() && widget->isModal()) noteClosed();
  }
  // The event is only observed: returning true would keep it from its widget.
  return false;
}

void QuestionWatch::noteClosed() {
  // On the next turn: the closing window is still modal now, and what its answer starts (a
  // save, a New, the next panel) runs first.
  QMetaObject::invokeMethod(this, &QuestionWatch::mayBeAnswered, Qt::QueuedConnection);
}

}  // namespace glimra
