#include "ui/mainwindow/library_sidebar_view.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "state/app_state.h"
#include "ui/kit/color.h"
#include "ui/kit/painted_overlay.h"
#include "ui/kit/refresh_once.h"
#include "ui/mainwindow/library_empty_state.h"
#include "ui/mainwindow/library_sidebar_header.h"
#include "ui/mainwindow/library_sidebar_rules.h"

namespace glimra {
namespace {

// The hairline under the header.
class SidebarDivider : public QWidget {
 public:
  explicit SidebarDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Color::primary(0.25 * 0.3).resolved(appearanceOf(*this)));
  }
};

// The pane around the cards. Qt's scroll area brings its focused child into sight whenever Tab
// moves the keys, also as they leave it; that child is the whole list, so the pane jumped to
// the list's middle and lost the user's place. The list brings its focused card into sight
// itself.
class CardPane : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// The dashed cyan outline over the whole pane while files are dragged over it.
void paintDropOutline(QPainter& painter, const QRectF& rect, Appearance appearance) {
  QPen pen(Color::cmyCyan().resolved(appearance), 2);
  pen.setDashPattern({3, 2});  // 6 on and 4 off at a width of 2
  painter.setPen(pen);
  painter.drawRect(rect.adjusted(1, 1, -1, -1));
}

}  // namespace

LibrarySidebarView::LibrarySidebarView(const WindowContext& context, QWidget* parent)
    : QWidget(parent), commands_(context) {
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new LibrarySidebarHeader(commands_, this);
  column->addWidget(header_);
  column->addWidget(new SidebarDivider(this));

  content_ = new QStackedWidget(this);
  emptyState_ = new LibraryEmptyState(commands_, content_);
  scrollArea_ = new CardPane(content_);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea_->viewport()->setAutoFillBackground(false);
  // Only a pane: the cards in it take the keyboard focus.
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  groupList_ = new LibraryGroupList(commands_);
  groupList_->setAutoFillBackground(false);
  groupList_->setFileDragOverListChanged(
      [this](bool over) { setFileDropTargeted(ownFileDrag_, over); });
  scrollArea_->setWidget(groupList_);
  content_->addWidget(emptyState_);
  content_->addWidget(scrollArea_);
  column->addWidget(content_, 1);

  dropOutline_ = new PaintedOverlay(paintDropOutline, this);

  refresh_ = new RefreshOnce([this] { refresh(); }, this);
  connect(&context.state, &AppState::libraryChanged, refresh_, &RefreshOnce::mark);
  connect(&context.state, &AppState::sheetSettingsChanged, refresh_, &RefreshOnce::mark);
  connect(&context.library, &LibraryManager::isScanningChanged, refresh_, &RefreshOnce::mark);
  connect(&context.library.importProgress(), &ImportProgress::changed, refresh_,
          &RefreshOnce::mark);
  refresh();
}

LibrarySidebarView::~LibrarySidebarView() = default;

bool LibrarySidebarView::importFiles(const QStringList& paths) {
  return commands_.importFiles(paths, std::nullopt);
}

bool LibrarySidebarView::showsEmptyState() const {
  return content_->currentWidget() == emptyState_;
}

void LibrarySidebarView::refresh() {
  refresh_->cancel();
  const AppState& state = commands_.state();
  header_->refresh();
  emptyState_->setTitle(emptyLibraryTitle(state.sheetSupportsCut()));
  // While the library loads or files are read it is not empty, only not there yet.
  const bool empty = state.library().empty() && !commands_.library().isScanning();
  content_->setCurrentWidget(empty ? static_cast<QWidget*>(emptyState_) : scrollArea_);
}

void LibrarySidebarView::paintEvent(QPaintEvent*) {
  if (!isFileDropTargeted()) return;
  QPainter painter(this);
  painter.fillRect(rect(), Color::cmyCyan().withOpacity(0.06).resolved(appearanceOf(*this)));
}

void LibrarySidebarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dropOutline_->setGeometry(rect());
}

void LibrarySidebarView::setFileDropTargeted(bool own, bool list) {
  const bool was = isFileDropTargeted();
  ownFileDrag_ = own;
  listFileDrag_ = list;
  if (was == isFileDropTargeted()) return;
  dropOutline_->setVisible(isFileDropTargeted());
  dropOutline_->raise();
  update();
}

void LibrarySidebarView::dragEnterEvent(QDragEnterEvent* event) {
  if (droppedFilePaths(*event->mimeData()).isEmpty()) return event->ignore();
  setFileDropTargeted(true, listFileDrag_);
  event->acceptProposedAction();
}

void LibrarySidebarView::dragMoveEvent(QDragMoveEvent* event) {
  event->acceptProposedAction();
}

void LibrarySidebarView::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  setFileDropTargeted(false, listFileDrag_);
}

void LibrarySidebarView::dropEvent(QDropEvent* event) {
  setFileDropTargeted(false, false);
  importFiles(droppedFilePaths(*event->mimeData()));
  event->acceptProposedAction();
}

}  // namespace glimra
