#pragma once

#include <QWidget>

class QProgressBar;

namespace glimra {

class GlimButton;
class ImportProgress;
class ThemedLabel;

// The row under the library's title while files are imported: how many of how many are
// done, a bar, the files whose reads do not answer, and "Cancel", which stops the imports (and
// gives those files up) and keeps what they brought in. It hides itself when no import runs.
class LibraryImportProgressRow : public QWidget {
  Q_OBJECT

 public:
  explicit LibraryImportProgressRow(ImportProgress& progress, QWidget* parent = nullptr);

  ThemedLabel* label() const { return label_; }
  QProgressBar* bar() const { return bar_; }
  ThemedLabel* waitingLabel() const { return waiting_; }
  GlimButton* cancelButton() const { return cancel_; }

 private:
  void refresh();

  ImportProgress& progress_;
  ThemedLabel* label_;
  QProgressBar* bar_;
  ThemedLabel* waiting_;
  GlimButton* cancel_;
};

}  // namespace glimra
