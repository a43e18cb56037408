#pragma once

#include <QWidget>

#include "platform/clock.h"
#include "ui/mainwindow/job_log_console.h"
#include "ui/mainwindow/mini_sheet_thumb.h"
#include "ui/mainwindow/print_progress_values.h"

namespace glimra {

class ConsoleLabel;
class JobProgressBar;
class PhaseTrackView;
class ProgressConsoleButton;
class ProgressFrameClock;
class UserDefaults;

// The console panel of a running, failed or waiting job: a title bar with the elapsed
// time, the phase title, the status line, the percentage with its bar, the phase track,
// the sheet miniature, the job log (while "printOverlayLogVisible" is on) and a footer with
// "LOG" (Ctrl+L), "EXPORT LOG", "Close" and "CANCEL JOB" (Ctrl+.).
class InProgressPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int panelWidth = 760;
  static constexpr const char* logVisibleKey = "printOverlayLogVisible";

  InProgressPanel(ProgressFrameClock& frames, JobLogRows::Source events, UserDefaults& defaults,
                  QWidget* parent = nullptr);

  void setValues(const PrintProgressValues& values);
  void setPicture(MiniSheetThumb::Picture picture);
  // Brings the log up to the job's events.
  void syncLog();

  bool logVisible() const;
  void toggleLog();
  // The texts shown, as a person reads them.
  QString titleText() const;
  QString statusText() const;
  QString percentText() const;
  QString clockText() const;
  PhaseTrackView& phaseTrack() const { return *phaseTrack_; }
  JobProgressBar& progressBar() const { return *bar_; }
  MiniSheetThumb& miniSheet() const { return *miniSheet_; }
  JobLogConsole& log() const { return *log_; }
  ProgressConsoleButton& logButton() const { return *logButton_; }
  ProgressConsoleButton& exportButton() const { return *exportButton_; }
  ProgressConsoleButton& closeButton() const { return *closeButton_; }
  ProgressConsoleButton& cancelButton() const { return *cancelButton_; }

 signals:
  void closeRequested();
  void cancelRequested();
  void exportRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class TitleBar;
  class PercentReadout;

  void applyLogVisibility();

  UserDefaults& defaults_;
  TitleBar* titleBar_;
  MiniSheetThumb* miniSheet_;
  ConsoleLabel* title_;
  ConsoleLabel* status_;
  PercentReadout* percent_;
  JobProgressBar* bar_;
  PhaseTrackView* phaseTrack_;
  QWidget* logBox_;
  JobLogConsole* log_;
  ProgressConsoleButton* logButton_;
  ProgressConsoleButton* exportButton_;
  ProgressConsoleButton* closeButton_;
  ProgressConsoleButton* cancelButton_;
  PrintProgressValues values_;
  bool hasValues_ = false;
};

}  // namespace glimra
