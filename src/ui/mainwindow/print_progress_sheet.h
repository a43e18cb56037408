#pragma once

#include <QWidget>

#include "ui/mainwindow/job_log_console.h"
#include "ui/mainwindow/mini_sheet_thumb.h"
#include "ui/mainwindow/print_progress_values.h"

namespace glimra {

class CompletionPanel;
class ConfettiCanvas;
class ConsoleBackdrop;
class InProgressPanel;
class ProgressFrameClock;
class UserDefaults;

// The full-window print progress layer: the frosted backdrop with its dot grid, and over it
// the console panel of the running job, or once the job is done, the completion panel over
// falling confetti. It owns no job data: its host hands it the visible job's values and
// answers its requests.
class PrintProgressSheet : public QWidget {
  Q_OBJECT

 public:
  PrintProgressSheet(ProgressFrameClock& frames, JobLogRows::Source events, UserDefaults& defaults,
                     QWidget* parent = nullptr);

  void setValues(const PrintProgressValues& values);
  void setPicture(const MiniSheetThumb::Picture& picture);
  void syncLog();
  // The picture of the window the backdrop frosts.
  void setUnderlay(const QImage& window);

  bool showsCompletion() const;
  InProgressPanel& inProgress() const { return *inProgress_; }
  CompletionPanel& completion() const { return *completion_; }
  ConfettiCanvas& confetti() const { return *confetti_; }
  ConsoleBackdrop& backdrop() const { return *backdrop_; }

 signals:
  void closeRequested();
  void cancelRequested();
  void exportRequested();
  void printAnotherRequested();
  void doneRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A panel whose content changed size (the log shown or hidden) is laid out again.
  bool event(QEvent* event) override;

 private:
  void placePanels();
  QWidget& visiblePanel() const;

  ConsoleBackdrop* backdrop_;
  ConfettiCanvas* confetti_;
  InProgressPanel* inProgress_;
  CompletionPanel* completion_;
};

}  // namespace glimra
