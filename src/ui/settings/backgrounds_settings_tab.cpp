/*
 * Presents the background library as a grid of cards, or as a drop box while it is empty, and
 * turns clicks, chosen files and drops into changes of the user defaults. Data runs in a circle:
 * an action writes the defaults, their changed signal marks refresh_, and refresh() reads both
 * settings again and rebuilds the cards if needed. The handlers therefore do not touch the cards
 * directly. Showing the tab or activating its window also marks a refresh, because image files can
 * vanish without any setting changing.
 */
#include "ui/settings/backgrounds_settings_tab.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "library/background_library.h"
#include "platform/dialogs.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/refresh_once.h"
#include "ui/kit/symbol_image.h"
#include "ui/settings/background_library_card.h"
#include "ui/settings/backgrounds_settings.h"
#include "ui/settings/settings_controls.h"

namespace glimra {

namespace {

// This matches the minimum width the card sets for itself; the column count is computed from it,
// so the two must change together.
constexpr int kCardMinimumWidth = 168;
constexpr int kGridSpacing = 14;

// The empty library's invitation: a dashed box that opens the file chooser.
class DropZone : public QPushButton {
 public:
  // The box keeps a reference to the tab's own flag, not a copy. It must not outlive the tab, and
  // a change of the flag shows only after a repaint.
  explicit DropZone(const bool& targeted) : targeted_(targeted) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 44, 0, 44);
    stack->setSpacing(12);
    auto* symbol = new SymbolView(QStringLiteral("photo.stack"), 36, Color::primary(0.55), this);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    stack->addWidget(makeLabel(QStringLiteral("Add background images"),
                               systemFont(13, QFont::Medium), Color::primary(0.55), false, this),
                     0, Qt::AlignHCenter);
    stack->addWidget(makeLabel(QStringLiteral("PNG, JPG, HEIC - fills the sheet behind stickers"),
                               systemFont(11, QFont::Normal), Color::primary(0.3), false, this),
                     0, Qt::AlignHCenter);
    // The symbol and labels let the mouse through, so a click on them presses the button. This has
    // to follow their creation, as it reaches only children that already exist.
    for (QWidget* child : findChildren<QWidget*>())
      child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // The button has no text or icon of its own to measure, so its size comes from the layout of its
  // children.
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance look = appearanceOf(*this);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, targeted_ ? Color::cmyMagenta().withOpacity(0.08).resolved(look)
                                    : palette().color(QPalette::Base));
    QPen dashes(targeted_ ? Color::cmyMagenta().withOpacity(0.55).resolved(look)
                          : Color::primary(0.18).resolved(look),
                1);
    // Dash lengths are in units of the pen width, here 1: five drawn, three blank.
    dashes.setDashPattern({5, 3});
    painter.setPen(dashes);
    painter.drawPath(box);
    // The base class's painting is replaced entirely, so the focus mark has to be drawn here.
    paintFocusRing(painter, *this, 10);
  }

 private:
  const bool& targeted_;
};

// Keeps the order of the dropped URLs and skips those that are not local files, such as web links.
// Extensions are not examined here; addBackgrounds() does that.
std::vector<std::string> droppedFilePaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

// Several widgets start without a parent and get one when their layouts are installed in the
// content widget. The drop box binds to isDropTargeted_ here but does not read it until it paints.
BackgroundsSettingsTab::BackgroundsSettingsTab(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      refresh_(new RefreshOnce([this] { refresh(); }, this)),
      add_(makeProminentButton(QStringLiteral("Add Backgrounds"), QStringLiteral("plus"))),
      clearDefault_(new QPushButton(QStringLiteral("Clear Default"))),
      dropZone_(new DropZone(isDropTargeted_)),
      grid_(new QWidget),
      gridLayout_(new QGridLayout(grid_)) {
  setAcceptDrops(true);

  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setSpacing(0);
  stack->addWidget(makeTabHeader(
      QStringLiteral("BACKGROUNDS"), QStringLiteral("Background library"),
      QStringLiteral(
          "Add reusable sheet backgrounds, choose the global default, or remove old entries."),
      24));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(add_);
  buttons->addWidget(clearDefault_);
  buttons->addStretch(1);
  stack->addLayout(buttons);
  stack->addSpacing(16);
  stack->addWidget(dropZone_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(kGridSpacing);
  stack->addWidget(grid_);
  stack->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(makeScrollPage(content, 48, 20));

  connect(add_, &QPushButton::clicked, this, &BackgroundsSettingsTab::pickFiles);
  connect(dropZone_, &QPushButton::clicked, this, &BackgroundsSettingsTab::pickFiles);
  // Writing the setting is enough; the changed signal below brings the cards and this button up to
  // date.
  connect(clearDefault_, &QPushButton::clicked, this,
          [this] { setDefaultBackgroundPath(state_.defaults(), std::string()); });
  connect(&state_.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
    // Changes of other settings do not concern this tab and must not cause a refresh.
    if (key == QLatin1String(kBackgroundLibraryItemsKey) ||
        key == QLatin1String(kDefaultBackgroundPathKey)) {
      refresh_->mark();
    }
  });
  // The first fill is direct, because no change signal has arrived yet.
  refresh();
}

void BackgroundsSettingsTab::pickFiles() {
  Dialogs* dialogs = state_.dialogs();
  // Without a dialog provider there is no way to ask for files, so the click has no effect.
  if (!dialogs) return;
  OpenPanel panel;
  panel.title = QStringLiteral("Add Backgrounds");
  panel.allowedSuffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                           QStringLiteral("heic")};
  panel.allowsMultiple = true;
  const QStringList chosen = dialogs->chooseFilesToOpen(panel);
  if (chosen.isEmpty()) return;
  std::vector<std::string> paths;
  for (const QString& path : chosen) paths.push_back(path.toStdString());
  // All chosen files go into one change, unlike a drop, which adds them one at a time.
  addBackgrounds(state_.defaults(), paths);
}

// Compares the stored settings with what the cards were last built from. If both match, the cards
// stay and merely check their files again; otherwise they are all replaced.
void BackgroundsSettingsTab::refresh() {
  UserDefaults& defaults = state_.defaults();
  const std::string defaultPath = defaultBackgroundPath(defaults);
  const std::vector<BackgroundLibraryItem> items = storedBackgroundLibrary(defaults);
  clearDefault_->setEnabled(!defaultPath.empty());
  dropZone_->setVisible(items.empty());
  grid_->setVisible(!items.empty());
  const std::string listText = encodeBackgroundLibrary(items);
  // The encoded list stands in for a field by field comparison. built_ makes the first call build
  // even if the texts equal their initial values.
  if (built_ && listText == shownList_ && defaultPath == shownDefault_) {
    for (BackgroundLibraryCard* card : cards_) card->updateFileState();
    return;
  }
  built_ = true;
  shownList_ = listText;
  shownDefault_ = defaultPath;
  // Deletion waits for the event loop, so a card whose own click handler is still running is not
  // destroyed beneath it. The list is emptied at once, so that nothing here uses the old cards
  // again.
  for (BackgroundLibraryCard* card : cards_) card->deleteLater();
  cards_.clear();
  const std::optional<Uuid> selected = selectedBackgroundID(defaults, items);
  for (const BackgroundLibraryItem& item : items) {
    // With no selection the optional compares unequal to every ID, so no card is marked.
    auto* card = new BackgroundLibraryCard(item, selected == item.id, grid_);
    // The callbacks hold copies, because the list being iterated is local and gone by the time the
    // user clicks.
    card->onSelect = [this, path = item.path] {
      setDefaultBackgroundPath(state_.defaults(), path);
    };
    card->onReveal = [path = item.path] { revealInFileBrowser(QString::fromStdString(path)); };
    card->onRemove = [this, item] { removeBackground(state_.defaults(), item); };
    cards_.push_back(card);
  }
  layOutGrid();
}

// Places the existing cards anew, after a rebuild and on every resize. Taking an item out of the
// layout deletes just the layout's item; the card remains a child of the grid widget.
void BackgroundsSettingsTab::layOutGrid() {
  while (QLayoutItem* item = gridLayout_->takeAt(0)) delete item;
  const int available = std::max(grid_->width(), width() - 96);
  // n cards have n - 1 gaps, so one gap is added before dividing. For 740 px that is 754 / 182,
  // giving 4 columns, which need 714 px. A width too small for one card still gives one column.
  const int columns = std::max(1, (available + kGridSpacing) / (kCardMinimumWidth + kGridSpacing));
  // The grid layout does not forget columns it once had. Without this reset, columns from a wider
  // window would keep their stretch and take space from the cards.
  for (int column = 0; column < gridLayout_->columnCount(); ++column) {
    gridLayout_->setColumnStretch(column, 0);
  }
  for (int column = 0; column < columns; ++column) gridLayout_->setColumnStretch(column, 1);
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const int index = static_cast<int>(i);
    // Cards fill row by row: with 4 columns, index 5 goes to row 1, column 1. Top alignment keeps
    // cards of unequal height level at their upper edge.
    gridLayout_->addWidget(cards_[i], index / columns, index % columns, Qt::AlignTop);
  }
}

void BackgroundsSettingsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The default may have been set elsewhere to a file the library lacks; it is added before the
  // refresh so that it has a card to mark.
  ensureDefaultInLibrary(state_.defaults());
  // Marked even if nothing was written, since the cards must check whether their files still
  // exist.
  refresh_->mark();
}

void BackgroundsSettingsTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can change the number of columns, but the cards themselves are kept.
  layOutGrid();
}

bool BackgroundsSettingsTab::event(QEvent* event) {
  // Files may have come or gone while the user was in another window. Qt tells only the window
  // itself of its activation change; the activation reaches the tab as the window passes it to
  // its shown children.
  if (event->type() == QEvent::WindowActivate) refresh_->mark();
  return QWidget::event(event);
}

void BackgroundsSettingsTab::setDropTargeted(bool targeted) {
  // The flag is set before the repaint request because the box reads it while painting.
  isDropTargeted_ = targeted;
  dropZone_->update();
}

void BackgroundsSettingsTab::dragEnterEvent(QDragEnterEvent* event) {
  // A drag without local files is left unaccepted, so the box does not light up for it.
  if (droppedFilePaths(event->mimeData()).empty()) return;
  event->acceptProposedAction();
  setDropTargeted(true);
}

void BackgroundsSettingsTab::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  setDropTargeted(false);
}

void BackgroundsSettingsTab::dropEvent(QDropEvent* event) {
  // A drop is not followed by a leave event, so the highlight is cleared here, ahead of the early
  // return.
  setDropTargeted(false);
  const std::vector<std::string> paths = droppedFilePaths(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  // Each file is its own change of the list, in the order dropped.
  for (const std::string& path : paths) addBackgrounds(state_.defaults(), {path});
}

}  // namespace glimra
