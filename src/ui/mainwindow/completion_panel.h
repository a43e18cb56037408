#pragma once

#include <QWidget>

#include "ui/mainwindow/mini_sheet_thumb.h"
#include "ui/mainwindow/print_progress_values.h"

namespace glimra {

class ConsoleLabel;
class ProgressConsoleButton;
class ProgressFrameClock;

// The success panel of a finished job: "Done.", what was printed on which media, the
// finished sheet, and the buttons "PRINT ANOTHER" and "DONE".
class CompletionPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int panelWidth = 680;

  CompletionPanel(ProgressFrameClock& frames, QWidget* parent = nullptr);

  void setValues(const PrintProgressValues& values);
  void setPicture(MiniSheetThumb::Picture picture);

  QString sentenceText() const;
  QString summaryText() const;
  ProgressConsoleButton& printAnotherButton() const { return *printAnother_; }
  ProgressConsoleButton& doneButton() const { return *done_; }

 signals:
  void printAnotherRequested();
  void doneRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Badge;
  class FinishedSheet;

  ConsoleLabel* sentence_;
  ConsoleLabel* summary_;
  FinishedSheet* sheet_;
  ProgressConsoleButton* printAnother_;
  ProgressConsoleButton* done_;
};

}  // namespace glimra
