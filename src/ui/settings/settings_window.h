#pragma once

#include <QWidget>

namespace glimra {

class AppState;
class LibraryManager;
class PrintController;

// The application's settings window, a top-level window of its own. Closing it only hides
// it: the application lives as long as its main window.
class SettingsWindow : public QWidget {
  Q_OBJECT

 public:
  SettingsWindow(AppState& state, LibraryManager& library, PrintController& printers,
                 QWidget* parent = nullptr);
  ~SettingsWindow() override;

 private:
  AppState& state_;
  LibraryManager& library_;
  PrintController& printers_;
};

}  // namespace glimra
