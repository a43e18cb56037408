#pragma once

#include <QWidget>

namespace glimra {

class AppState;

// The layer laid over the whole main window while a print job is shown: the progress sheet,
// and the confetti behind it once the job is done. It covers its parent and shows and hides
// itself as the state's progress flag changes.
class PrintProgressOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit PrintProgressOverlay(AppState& state, QWidget* parent);
  ~PrintProgressOverlay() override;

 private:
  AppState& state_;
};

}  // namespace glimra
