#pragma once

#include <QWidget>

namespace glimra {

class AppState;
class PrintProgressSheet;
class RefreshOnce;
class ProgressFrameClock;
struct PrintProgressValues;

// The layer laid over the whole main window while a print job is shown: the progress sheet,
// and the confetti behind it once the job is done. It covers its parent and shows and hides
// itself as the state's progress flag changes. It reads the visible job from the state's
// print queue, refreshing once per event-loop turn whatever changed, and acts through the
// queue's commands. Its animations run on one frame timer of the state's clock, only while
// it is shown.
class PrintProgressOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit PrintProgressOverlay(AppState& state, QWidget* parent);
  ~PrintProgressOverlay() override;

  // What the sheet shows of the state: the visible job's values, else (no visible job) the
  // open sheet's placements and media.
  static PrintProgressValues valuesOf(const AppState& state);

  PrintProgressSheet& sheet() const { return *sheet_; }
  ProgressFrameClock& frames() const { return *frames_; }

  // The sheet's requests.
  void close();
  void cancel();
  void exportLog();
  // Queues the open sheet again on the printer the state chooses and hides the sheet; with
  // no printer to choose, hides the sheet and opens the printer picker instead.
  void printAnother();
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  AppState& state_;
  ProgressFrameClock* frames_;
  PrintProgressSheet* sheet_;
  RefreshOnce* refresh_;
};

}  // namespace glimra
