#pragma once

#include <QWidget>

#include "state/print_queue_model.h"
#include "ui/inspector/symbol_cache.h"

class QAbstractButton;

namespace glimra {

class AppState;

// One job of the compact queue: a click opens its progress; the small button cancels a job
// that is queued or running and removes one that has finished. The row and its button are Tab
// stops with focus rings; Space and Return work them as clicks do.
class PrintQueueRow : public QWidget {
  Q_OBJECT

 public:
  PrintQueueRow(AppState& state, QWidget* parent = nullptr);

  const PrintQueueJob& job() const { return job_; }
  void setJob(const PrintQueueJob& job);
  // The small button's action for the job now shown.
  void cancelOrRemove();
  void open();
  QAbstractButton* closeButton() const { return close_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  AppState& state_;
  PrintQueueJob job_;
  QAbstractButton* close_;
  SymbolCache symbols_;
};

}  // namespace glimra
