#include "app/glimra_app.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>

#include "app/announcement_service.h"
#include "app/app_commands.h"
#include "app/app_delegate.h"
#include "app/app_updater.h"
#include "app/held_commands.h"
#include "app/registered_defaults.h"
#include "app/sheet_print_request.h"
#include "app/sheet_render_snapshot.h"
#include "library/image_cache.h"
#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "platform/app_pools.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"
#include "printercontrol/ble_printer_source.h"
#include "printercontrol/print_controller.h"
#include "printercontrol/usb_printer_source.h"
#include "render/template_placeholder.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/kit/qt_dialogs.h"
#include "ui/kit/screen_fit.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/toolbar_display_mode.h"
#include "ui/settings/settings_window.h"

namespace glimra {

namespace {

// The defaults are registered before any object reads them.
UserDefaults& registeredStandardDefaults() {
  UserDefaults& defaults = UserDefaults::standard();
  registerAppDefaults(defaults);
  return defaults;
}

std::unique_ptr<PrintController> makePrintController(GlimraApp::Services& services,
                                                     UserDefaults& defaults, Clock& clock) {
  if (!services.usb || !services.ble) return std::make_unique<PrintController>();
  return std::make_unique<PrintController>(std::move(services.usb), std::move(services.ble),
                                           defaults, clock);
}

}  // namespace

GlimraApp::GlimraApp() : GlimraApp(Services{}) {}

GlimraApp::GlimraApp(Services services)
    : defaults_(registeredStandardDefaults()),
      clock_(services.clock != nullptr ? *services.clock : Clock::system()),
      qtDialogs_(services.dialogs == nullptr ? std::make_unique<QtDialogs>() : nullptr),
      dialogs_(services.dialogs != nullptr ? services.dialogs : qtDialogs_.get()),
      state_(std::make_unique<AppState>(
          AppState::Services{&clock_, &defaults_, nullptr, dialogs_, &cutResolutionPool()})),
      printer_(makePrintController(services, defaults_, clock_)),
      bridge_(std::make_unique<SidecarBridge>(
          [this](const AppState& state) { return drawPrintRequest(state, printWorker_); }, clock_)),
      library_(std::make_unique<LibraryManager>()),
      toolbarMode_(std::make_unique<ToolbarDisplayMode>(defaults_)),
      delegate_(std::make_unique<AppDelegate>(*dialogs_)),
      announcements_(std::make_unique<AnnouncementService>(defaults_)),
      updater_(std::make_unique<AppUpdater>(defaults_, *dialogs_)) {
  state_->sheetPreviewRenderer = [](const AppState& state, int maxDimension) {
    return sheetPreviewDrawing(state, maxDimension, ImageCache::shared());
  };
  state_->templatePlaceholderRenderer = templatePlaceholderPNG;
  // The library loads once the window has appeared; until then it is on its way, not empty.
  library_->expectLaunchLoad();

  mainWindow_ = std::make_unique<MainWindowView>(*state_, *library_, *toolbarMode_, defaults_,
                                                 nullptr, clock_);
  mainWindow_->resize(1400, 900);
  // An alert of the launch (a layout recovered, a library that could not be read) asks first;
  // the picker, which asks for a printer, comes up after it rather than beneath it.
  mainWindow_->canvas()->holdDevicePicker(true);
  if (qtDialogs_) qtDialogs_->setParent(mainWindow_.get());
  delegate_->setMainWindow(mainWindow_.get(), &mainWindow_->undoManager());

  // A child window of the main window, so it stays above it; it never keeps the
  // application running on its own.
  settingsWindow_ = new SettingsWindow(*state_, *library_, *printer_, mainWindow_.get());
  settingsWindow_->setObjectName(QStringLiteral("settings"));
  settingsWindow_->setAttribute(Qt::WA_QuitOnClose, false);

  heldCommands_ = new HeldCommands(*state_, mainWindow_.get());
  // Closing the main window quits once its questions are answered. Closing is a command like
  // any other: given while the document is busy, it is carried out once it is free.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  mainWindow_->shouldClose = [this] {
    heldCommands_->giveUpOpens();
    // Not while the close is being carried out once the document is free.
    if (heldCommands_->isBusy()) {
      heldCommands_->run([window = QPointer<MainWindowView>(mainWindow_.get())] {
        if (window) window->close();
      });
      return false;
    }
    return delegate_->windowShouldClose();
  };
  connect(mainWindow_.get(), &MainWindowView::appeared, this, &GlimraApp::runLaunchTask);
  connect(mainWindow_.get(), &MainWindowView::settingsRequested, this, &GlimraApp::showSettings);
  installMenus();
  connect(qApp, &QCoreApplication::aboutToQuit, delegate_.get(),
          &AppDelegate::applicationWillTerminate);
}

GlimraApp::~GlimraApp() {
  for (const Clock::TimerId timer : launchTimers_) clock_.stop(timer);
  // The window's panes hold references to the state and the library: it goes first.
  mainWindow_.reset();
}

bool GlimraApp::isUnderProgressSheet() const {
  return state_ && state_->printQueue().showProgress();
}

void GlimraApp::installMenus() {
  AppCommands::Hooks hooks;
  hooks.findState = [this]() -> AppState* {
    // Under the print progress sheet the document takes no commands, as under any sheet: an
    // edit there would change stickers the user cannot see.
    if (isUnderProgressSheet()) return nullptr;
    // The main window publishes its state while it is in front; otherwise the delegate's.
    if (QApplication::activeWindow() == mainWindow_.get()) return state_.get();
    return delegate_->appState.data();
  };
  hooks.undoManager = [this]() -> UndoManager* {
    if (isUnderProgressSheet()) return nullptr;
    return mainWindow_ ? &mainWindow_->undoManager() : nullptr;
  };
  hooks.windowState = [this] { return state_.get(); };
  hooks.openSettings = [this] { showSettings(); };
  hooks.quit = [this] {
    heldCommands_->runQuit([delegate = QPointer<AppDelegate>(delegate_.get())] {
      if (delegate) delegate->requestQuit();
    });
  };
  hooks.whenFree = [this](std::function<void()> command) {
    heldCommands_->run(std::move(command));
  };
  hooks.checkForUpdates = [this] { updater_->checkForUpdates(); };
  commands_ = new AppCommands(*mainWindow_->menuBar(), *dialogs_, defaults_, std::move(hooks),
                              mainWindow_.get());
  commands_->watch(state_.get());
  connect(&state_->printQueue(), &PrintQueue::showProgressChanged, commands_,
          &AppCommands::refresh);
}

void GlimraApp::show() {
  // The default size is larger than a small screen.
  keepInsideScreen(*mainWindow_, MainWindowView::smallestSize());
  mainWindow_->show();
  // Shortcuts only reach an active window. Where no window manager activates a new window
  // (a bare X server, whose keys follow the pointer), Ctrl+Q and every other key of the menus
  // would do nothing; asking for the focus once at start is what any window manager does.
  mainWindow_->activateWindow();
}

void GlimraApp::openFiles(const QStringList& files) {
  delegate_->openURLs(files);
}

void GlimraApp::showSettings() {
  if (!settingsWindow_->isVisible())
    keepInsideScreen(*settingsWindow_, SettingsWindow::fixedSize());
  settingsWindow_->show();
  settingsWindow_->raise();
  settingsWindow_->activateWindow();
}

void GlimraApp::runLaunchTask() {
  delegate_->appState = state_.get();
  delegate_->flushPendingOpenURLs();
  delegate_->libraryManager = library_.get();
  delegate_->flushPendingOpenURLs();
  library_->setState(state_.get());
  if (!delegate_->launchLibraryLoading && !delegate_->launchLibraryLoaded) {
    delegate_->launchLibraryLoading = true;
    loadLibraryAtLaunch();
  }
  bridge_->attach(state_.get(), printer_.get());
  SidecarBridge* bridge = bridge_.get();
  state_->printQueue().onStartJob = [bridge] {
    // A job starts from the event loop, never inside the command that queued it.
    QMetaObject::invokeMethod(bridge, &SidecarBridge::startVisibleJob, Qt::QueuedConnection);
  };
  state_->printQueue().onCancelJob = [bridge] { bridge->cancelVisibleJob(); };
  if (printer_->status().kind == PrintController::Status::Kind::idle) {
    printer_->startUSBMonitoring();
    printer_->startBLEScanning();
    printer_->refreshDevices();
  }
  // The update check waits until the window has painted: setting up TLS for it took some
  // 60 ms of processor time from the first paint.
  launchTimers_.push_back(
      clock_.schedule(std::chrono::milliseconds(1500), [this] { updater_->start(); }));
  launchTimers_.push_back(
      clock_.schedule(std::chrono::milliseconds(1500), [this] { presentLaunchAnnouncement(); }));
}

QCoro::Task<void> GlimraApp::loadLibraryAtLaunch() {
  const QPointer<GlimraApp> self(this);
  // The last run's files are set aside before the window can take a drop or open a file, so
  // the removal never reaches a file this run has just written there.
  setAsideStickerPackagesDirectory();
  co_await runOn(waitedWorkPool(), [] { removeSetAsideStickerPackages(); });
  if (!self) co_return;
  co_await library_->loadOnLaunch();
  if (!self) co_return;
  // Before the files handed over meanwhile, which open after it; its file stays where the
  // alert says whatever replaces it.
  co_await delegate_->reopenRecoveredLayout();
  if (!self) co_return;
  delegate_->launchLibraryLoading = false;
  delegate_->launchLibraryLoaded = true;
  // The files handed over at the start ask their "Save changes?" here, over the layout the
  // start reopened, before the picker asks for a printer.
  delegate_->flushPendingOpenURLs();
  if (!self) co_return;
  mainWindow_->canvas()->holdDevicePicker(false);
  state_->clearDirtyIfEmptyUntitled();
}

void GlimraApp::presentLaunchAnnouncement() {
  announcements_->nextAnnouncement([this](const std::optional<Announcement>& announcement) {
    if (announcement) announcements_->present(*announcement);
  });
}

}  // namespace glimra
