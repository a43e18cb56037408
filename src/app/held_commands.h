#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

#include "app/question_watch.h"

namespace glimra {

class AppState;

// The commands the user gives while the open document is busy (Save writing it, a layout being
// read to take its place) or a question about it is up: each is carried out once the document
// is free again, in the order given, and asks then what it would have asked, so that none is
// lost and none acts on a document half saved or half replaced.
class HeldCommands : public QObject {
  Q_OBJECT

 public:
  explicit HeldCommands(AppState& state, QObject* parent = nullptr);

  // Carries `command` out now when nothing holds it and nothing given before still waits;
  // otherwise once the document is free.
  void run(std::function<void()> command);
  // The quit, or closing the window: it waits for no layout being read, which may never end (a
  // share that stopped answering). The opens under way are given up, so the quit meets the
  // document they would have replaced and asks about it; what holds any other command still
  // holds it.
  void runQuit(std::function<void()> quit);
  // The first half of that, for a close answered at once when nothing else holds it.
  void giveUpOpens();
  // The document is busy or a question about it is up: what holds the commands given, as
  // opposed to their order.
  bool isBusy() const;

 private:
  // Whether a command given now would wait.
  bool holds() const;
  void runHeld();
  // False when carrying it out took this away.
  bool carryOut(const std::function<void()>& command);

  QPointer<AppState> state_;
  std::deque<std::function<void()>> held_;
  // A command carried out may run the events (its question, its panel): the next one waits for
  // it to return.
  bool running_ = false;
  QuestionWatch questions_;
};

}  // namespace glimra
