#pragma once

#include <QWidget>

class QTabWidget;

namespace glimra {

class AppState;
class LibraryManager;
class PrintController;

// The application's settings window, with the General, Cut, Printer, Backgrounds and About
// tabs; made with the main window as its parent, it stays above it. The shown tab lives in the
// user default "settingsInitialTab": choosing a tab writes it, and writing it elsewhere (the
// About menu item) selects that tab, also while the window is open. Closing the window (also
// with Escape) only hides it: the application lives as long as its main window.
class SettingsWindow : public QWidget {
  Q_OBJECT

 public:
  SettingsWindow(AppState& state, LibraryManager& library, PrintController& printers,
                 QWidget* parent = nullptr);
  ~SettingsWindow() override;

  // The window's size wherever the screen has room for it.
  static QSize fixedSize();

  QTabWidget* tabs() const { return tabs_; }
  // The tags of the tabs, in order: "general", "cut", "printer", "backgrounds", "about".
  static const QStringList& tabTags();

 private:
  void showStoredTab();

  AppState& state_;
  LibraryManager& library_;
  PrintController& printers_;
  QTabWidget* tabs_;
};

}  // namespace glimra
