#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "platform/clock.h"
#include "platform/undo_manager.h"
#include "ui/kit/window_context.h"

class QAction;
class QToolBar;

namespace glimra {

class AppState;
class CanvasWidget;
class GlassPane;
class InspectorView;
class LibraryManager;
class LibrarySidebarView;
class PrintProgressOverlay;
class ResizeGrip;
class ToolbarActionControls;
class ToolbarDisplayMode;
class UserDefaults;

// The main window: the library sidebar, the canvas and the inspector side by side, the two
// side panes resizable by their grips, the document controls in the toolbar, and the print
// progress laid over everything while a job is shown. It owns the window's undo manager and
// hands it, with the state and the library, to every pane as their window context.
class MainWindowView : public QMainWindow {
  Q_OBJECT

 public:
  MainWindowView(AppState& state, LibraryManager& library, ToolbarDisplayMode& toolbarMode,
                 UserDefaults& defaults, QWidget* parent = nullptr, Clock& clock = Clock::system());
  ~MainWindowView() override;

  // The smallest size the window's layout is made for, menu bar and toolbar included.
  static QSize smallestSize();

  UndoManager& undoManager() { return undoManager_; }
  QToolBar* toolbar() const { return toolbar_; }

  // The sidebar's width as the user stored it (not limited), 320 when never stored.
  double storedLibraryWidth() const;
  double inspectorWidth() const { return inspectorWidth_; }
  // Both limit the width to the pane's range; the sidebar's is stored for the next launch.
  void setLibraryWidth(double width);
  void setInspectorWidth(double width);

  // Asked before the window closes; false keeps it open.
  std::function<bool()> shouldClose;

  LibrarySidebarView* librarySidebar() const { return librarySidebar_; }
  CanvasWidget* canvas() const { return canvas_; }
  InspectorView* inspector() const { return inspector_; }
  PrintProgressOverlay* progressOverlay() const { return progressOverlay_; }
  ToolbarActionControls* toolbarControls() const { return toolbarControls_; }
  GlassPane* libraryPane() const { return libraryPane_; }
  GlassPane* inspectorPane() const { return inspectorPane_; }
  ResizeGrip* libraryGrip() const { return libraryGrip_; }
  ResizeGrip* inspectorGrip() const { return inspectorGrip_; }
  // Whether the window is full screen; the toolbar then has an opaque background.
  bool isFullScreenShown() const { return isFullScreen_; }

 signals:
  // The window's content was shown: the application registers the state and opens the
  // files that waited for a window.
  void appeared();
  // The user asked for the settings window.
  void settingsRequested();
  // The window has agreed to close.
  void closed();

 protected:
  QMenu* createPopupMenu() override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void layoutPanes();
  void followFullScreen();
  // The window takes no input while a document is opened in its place or saved, and the panes
  // none while the print progress sheet lies over them.
  void followRests();

  AppState& state_;
  ToolbarDisplayMode& toolbarMode_;
  UserDefaults& defaults_;
  UndoManager undoManager_;
  const WindowContext context_;
  double inspectorWidth_;
  // The control that had the keyboard before the panes came to rest, given it back after.
  QPointer<QWidget> focusBeforeRest_;
  bool resting_ = false;
  QWidget* content_ = nullptr;
  LibrarySidebarView* librarySidebar_ = nullptr;
  CanvasWidget* canvas_ = nullptr;
  InspectorView* inspector_ = nullptr;
  GlassPane* libraryPane_ = nullptr;
  GlassPane* inspectorPane_ = nullptr;
  ResizeGrip* libraryGrip_ = nullptr;
  ResizeGrip* inspectorGrip_ = nullptr;
  PrintProgressOverlay* progressOverlay_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  ToolbarActionControls* toolbarControls_ = nullptr;
  QAction* toolbarControlsAction_ = nullptr;
  bool isFullScreen_ = false;
};

}  // namespace glimra
