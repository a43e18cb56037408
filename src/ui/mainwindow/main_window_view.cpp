#include "ui/mainwindow/main_window_view.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

#include "geometry/deferred_cut_resolver.h"
#include "library/image_cache.h"
#include "library/library_manager.h"
#include "platform/app_pools.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/inspector/inspector_view.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/reading_order.h"
#include "ui/mainwindow/glass_pane.h"
#include "ui/mainwindow/library_sidebar_view.h"
#include "ui/mainwindow/pane_layout.h"
#include "ui/mainwindow/print_progress_overlay.h"
#include "ui/mainwindow/resize_grip.h"
#include "ui/mainwindow/toolbar_action_controls.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {

namespace {

QWidget* expandingSpacer(QWidget* parent) {
  auto* spacer = new QWidget(parent);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return spacer;
}

}  // namespace

MainWindowView::MainWindowView(AppState& state, LibraryManager& library,
                               ToolbarDisplayMode& toolbarMode, UserDefaults& defaults,
                               QWidget* parent, Clock& clock)
    : QMainWindow(parent),
      state_(state),
      toolbarMode_(toolbarMode),
      defaults_(defaults),
      context_{state, library, undoManager_, *new DeferredCutResolver(&cutResolutionPool(), this)},
      inspectorWidth_(panes::inspectorStartWidth) {
  setWindowTitle(QStringLiteral("Glimra"));
  setObjectName(QStringLiteral("main"));

  content_ = new QWidget(this);
  // The window itself, menu bar and toolbar included, is never smaller than the minimum; the
  // panes share what is left below the toolbar. On a screen with less room the application
  // lowers the minimum to the room there is.
  setMinimumSize(smallestSize());
  content_->installEventFilter(this);
  setCentralWidget(content_);

  canvas_ = new CanvasWidget(context_, content_, clock, &ImageCache::shared());
  librarySidebar_ = new LibrarySidebarView(context_);
  libraryPane_ = new GlassPane(librarySidebar_, content_);
  inspector_ = new InspectorView(context_);
  inspectorPane_ = new GlassPane(inspector_, content_);
  // The grips lie over the pane edges, above the canvas.
  libraryGrip_ = new ResizeGrip(
      GripEdge::trailing, [this](double width) { setLibraryWidth(width); },
      [this] { return storedLibraryWidth(); }, content_);
  inspectorGrip_ = new ResizeGrip(
      GripEdge::leading, [this](double width) { setInspectorWidth(width); },
      [this] { return inspectorWidth_; }, content_);

  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("documentToolbar"));
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->toggleViewAction()->setEnabled(false);
  toolbar_->addWidget(expandingSpacer(toolbar_));
  toolbarControls_ = new ToolbarActionControls(context_, toolbarMode, toolbar_);
  toolbarControlsAction_ = toolbar_->addWidget(toolbarControls_);
  toolbar_->addWidget(expandingSpacer(toolbar_));
  addToolBar(Qt::TopToolBarArea, toolbar_);

  canvas_->setShowsToolbarLabels(toolbarMode.showsLabels());
  connect(&toolbarMode, &ToolbarDisplayMode::showsLabelsChanged, canvas_,
          &CanvasWidget::setShowsToolbarLabels);

  progressOverlay_ = new PrintProgressOverlay(state, this);
  connect(&state.printQueue(), &PrintQueue::showProgressChanged, this,
          &MainWindowView::followRests);
  connect(&state, &AppState::isDocumentBusyChanged, this, &MainWindowView::followRests);
  followRests();
  // Cards and placements whose images were still being written at launch look again. The
  // cards are the list's own: a repaint of the sidebar does not reach into its scroll area.
  connect(&library, &LibraryManager::launchImagesWritten, this, [this] {
    librarySidebar_->groupList()->update();
    canvas_->lookAgainAtImages();
  });

  connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QLatin1String(librarySidebarWidthKey)) layoutPanes();
  });

  // On the contents, so that it rests with them while the document is busy.
  auto* settings = new QShortcut(QKeySequence(QStringLiteral("Ctrl+,")), content_);
  settings->setContext(Qt::ApplicationShortcut);
  connect(settings, &QShortcut::activated, this, &MainWindowView::settingsRequested);
}

QSize MainWindowView::smallestSize() {
  return {panes::windowMinWidth, panes::windowMinHeight};
}

MainWindowView::~MainWindowView() {
  // The panes act through the window's undo manager, a member that goes before the child
  // widgets would: a drag the inspector ends as it goes still registers its step in time.
  delete content_;
}

double MainWindowView::storedLibraryWidth() const {
  return defaults_.number(librarySidebarWidthKey).value_or(panes::libraryDefaultWidth);
}

void MainWindowView::setLibraryWidth(double width) {
  defaults_.setNumber(librarySidebarWidthKey, limitedLibraryWidth(width));
}

void MainWindowView::setInspectorWidth(double width) {
  inspectorWidth_ = limitedInspectorWidth(width);
  layoutPanes();
}

void MainWindowView::layoutPanes() {
  const PaneGeometry geometry =
      glimra::layoutPanes(content_->size(), storedLibraryWidth(), inspectorWidth_);
  libraryPane_->setGeometry(geometry.library);
  canvas_->setGeometry(geometry.canvas);
  inspectorPane_->setGeometry(geometry.inspector);
  libraryGrip_->setGeometry(geometry.libraryGrip);
  inspectorGrip_->setGeometry(geometry.inspectorGrip);
  libraryGrip_->raise();
  inspectorGrip_->raise();
}

void MainWindowView::followRests() {
  const bool busy = state_.isDocumentBusy();
  const bool sheetShown = state_.printQueue().showProgress();
  // The document controls make no sense over the progress sheet.
  toolbarControlsAction_->setVisible(!sheetShown);
  // As a desktop editor does while it reads or writes the open file: an edit made now would be
  // lost when the document is swapped, or be in no file when the command that saved goes on,
  // so none is taken. The menus stay: a command given meanwhile is carried out once the
  // document is free (by whoever holds the menus' commands). The window's own parts rest, not
  // the windows it holds: a question shown meanwhile (a failed automatic save's) takes its
  // answer. The busy cursor shows from half a second on.
  // Under the progress sheet the panes rest too, as under any sheet: a key must not delete or
  // move stickers the user cannot see, and Tab walks the sheet's buttons alone.
  const auto rests = [&](const QWidget& part) { return busy || (sheetShown && &part == content_); };
  const bool restsNow = busy || sheetShown;
  if (restsNow && !resting_) focusBeforeRest_ = focusWidget();
  const bool restedBefore = resting_;
  resting_ = restsNow;
  for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (part->isWindow() || qobject_cast<QMenuBar*>(part) != nullptr) continue;
    part->setEnabled(!rests(*part));
  }
  if (busy) return;
  if (sheetShown) {
    // The keys go to the sheet, whose buttons Tab then walks.
    if (!progressOverlay_->isAncestorOf(focusWidget())) progressOverlay_->setFocus();
    return;
  }
  if (restedBefore && focusBeforeRest_) focusBeforeRest_->setFocus();
}

bool MainWindowView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize) layoutPanes();
  return QMainWindow::eventFilter(watched, event);
}

QMenu* MainWindowView::createPopupMenu() {
  // Qt's toolbar has no menu of its own for its display mode; this one offers it.
  auto* menu = new QMenu(this);
  auto* group = new QActionGroup(menu);
  const auto add = [&](const QString& title, Qt::ToolButtonStyle style) {
    QAction* action = menu->addAction(title);
    action->setCheckable(true);
    action->setChecked(toolbar_->toolButtonStyle() == style);
    group->addAction(action);
    connect(action, &QAction::triggered, toolbar_,
            [toolbar = toolbar_, style] { toolbar->setToolButtonStyle(style); });
  };
  add(tr("Icon and Text"), Qt::ToolButtonTextBesideIcon);
  add(tr("Icon Only"), Qt::ToolButtonIconOnly);
  add(tr("Text Only"), Qt::ToolButtonTextOnly);
  return menu;
}

bool MainWindowView::focusNextPrevChild(bool next) {
  // Tab follows the window as it is read, not the order its parts were made in: panels and
  // sections are made anew as the selection changes, which would put them after the toolbar.
  const QWidget* from = QApplication::focusWidget();
  QWidget* to = from != nullptr ? nextTabStop(*this, *from, next) : nullptr;
  if (to == nullptr) return QMainWindow::focusNextPrevChild(next);
  to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void MainWindowView::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  toolbarMode_.attach(toolbar_);
  layoutPanes();
  emit appeared();
}

void MainWindowView::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::PaletteChange) {
    followFullScreen();
  }
}

void MainWindowView::followFullScreen() {
  isFullScreen_ = windowState().testFlag(Qt::WindowFullScreen);
  // Full screen there is no title bar above the toolbar: it gets an opaque background in the
  // canvas colour of the current look. In a window it keeps no background of its own.
  QPalette palette = toolbar_->palette();
  palette.setColor(QPalette::Window, Color::themeCanvas().resolved(appearanceOf(*this)));
  toolbar_->setPalette(isFullScreen_ ? palette : QPalette());
  toolbar_->setAutoFillBackground(isFullScreen_);
}

void MainWindowView::closeEvent(QCloseEvent* event) {
  // Closing is a command like any other: "Save changes?" would ask about a save under way.
  // Whoever answers shouldClose holds it until the document is free; without one it is not
  // taken meanwhile.
  if (shouldClose ? !shouldClose() : state_.isDocumentBusy()) {
    event->ignore();
    return;
  }
  event->accept();
  emit closed();
}

}  // namespace glimra
