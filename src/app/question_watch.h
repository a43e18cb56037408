#pragma once

#include <QObject>
#include <QPointer>

namespace glimra {

class AppState;

// Whether the application is asking the user something: any panel or alert (every one is a
// modal window, whoever opened it), a "Save changes?" whose answer is still being carried out,
// or a Save the window waits for. Files handed over meanwhile wait, so that nothing replaces
// the document beneath a question about it and no panel's answer lands on a document it was
// not asked for.
class QuestionWatch : public QObject {
  Q_OBJECT

 public:
  explicit QuestionWatch(QObject* parent = nullptr);

  static bool anyUp(const AppState* state);
  // From now on until stop(): `mayBeAnswered` on the turn after a panel or alert closes, or
  // after the state's "Save changes?" has been carried out and its Save written.
  void watch(AppState* state);
  void stop();

 signals:
  void mayBeAnswered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void noteClosed();

  QPointer<AppState> state_;
  bool watching_ = false;
};

}  // namespace glimra
