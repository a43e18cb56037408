#pragma once

#include <QWidget>
#include <array>

class QAbstractButton;
class QLabel;

namespace glimra {

class AppState;
class PrintQueueRow;

// The jobs of the print queue in a small box: a "Print Queue" heading with "Clear" while a
// job has finished, the four oldest jobs, and a "+ N more" line for the rest. Hidden while
// the queue is empty.
class PrintQueueCompactView : public QWidget {
  Q_OBJECT

 public:
  explicit PrintQueueCompactView(AppState& state, QWidget* parent = nullptr);

  void refresh();

  PrintQueueRow* row(std::size_t index) const { return rows_.at(index); }
  int visibleRowCount() const;
  QAbstractButton* clearButton() const { return clear_; }
  QLabel* moreLabel() const { return more_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppState& state_;
  QAbstractButton* clear_;
  std::array<PrintQueueRow*, 4> rows_{};
  QLabel* more_;
};

}  // namespace glimra
