#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/worker_pool.h"

namespace glimra {

class AnnouncementService;
class AppCommands;
class AppUpdater;
class AppDelegate;
class AppState;
class BLEPrinterSource;
class Dialogs;
class HeldCommands;
class QtDialogs;
class LibraryManager;
class MainWindowView;
class PrintController;
class SettingsWindow;
class SidecarBridge;
class ToolbarDisplayMode;
class UsbPrinterSource;
class UserDefaults;

// The application: the long-lived objects of the process (the state, the printer
// controller, the print queue's dispatcher, the library, the toolbar's label mode), the
// delegate, the main window and the settings window, and the start-up task that wires them
// together each time the main window is shown.
class GlimraApp : public QObject {
  Q_OBJECT

 public:
  // What a test puts in place of the real thing; each left empty is the real one.
  struct Services {
    std::unique_ptr<UsbPrinterSource> usb;  // give both printer sources or neither
    std::unique_ptr<BLEPrinterSource> ble;
    Clock* clock = nullptr;
    Dialogs* dialogs = nullptr;
  };

  GlimraApp();
  explicit GlimraApp(Services services);
  ~GlimraApp() override;

  // Shows the main window at its first size; the start-up task runs when it appears.
  void show();
  // Files handed to the application (command line, desktop, a second launch).
  void openFiles(const QStringList& files);

  AppState& state() { return *state_; }
  PrintController& printer() { return *printer_; }
  SidecarBridge& bridge() { return *bridge_; }
  // Where the print's sheet is drawn and encoded, one job after another.
  WorkerPool& printWorker() { return printWorker_; }
  LibraryManager& library() { return *library_; }
  ToolbarDisplayMode& toolbarMode() { return *toolbarMode_; }
  AppDelegate& delegate() { return *delegate_; }
  MainWindowView& mainWindow() { return *mainWindow_; }
  SettingsWindow& settingsWindow() { return *settingsWindow_; }
  AppCommands& commands() { return *commands_; }
  void showSettings();

  // Runs on every appearance of the main window; the library loads on the first only.
  void runLaunchTask();
  // 1.5 s after each start-up task: the announcement that applies now, if any.
  void presentLaunchAnnouncement();

 private:
  void installMenus();
  // Whether the print progress sheet lies over the main window's document.
  bool isUnderProgressSheet() const;
  // Empties the sticker-packages folder and loads the library, both off the main thread, then
  // opens the files that waited for the library.
  QCoro::Task<void> loadLibraryAtLaunch();

  UserDefaults& defaults_;
  Clock& clock_;
  std::unique_ptr<QtDialogs> qtDialogs_;
  Dialogs* dialogs_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<PrintController> printer_;
  // The prints' sheets are drawn here, in the order Print was pressed, while the window goes on;
  // it outlives the dispatcher that hands it work.
  WorkerPool printWorker_{QStringLiteral("com.glimra.print")};
  std::unique_ptr<SidecarBridge> bridge_;
  std::unique_ptr<LibraryManager> library_;
  std::unique_ptr<ToolbarDisplayMode> toolbarMode_;
  std::unique_ptr<AppDelegate> delegate_;
  std::unique_ptr<AnnouncementService> announcements_;
  std::unique_ptr<AppUpdater> updater_;
  std::unique_ptr<MainWindowView> mainWindow_;
  SettingsWindow* settingsWindow_ = nullptr;  // a child window of the main window
  std::vector<Clock::TimerId> launchTimers_;
  AppCommands* commands_ = nullptr;  // a child of the main window
  // The commands given while the document is busy, carried out once it is free; a child of the
  // main window.
  HeldCommands* heldCommands_ = nullptr;
};

}  // namespace glimra
