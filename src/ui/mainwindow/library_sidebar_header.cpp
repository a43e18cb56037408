/*
 * Builds the top of the library sidebar: the wordmark, a title row with sticker count, tracing
 * indicator and import menu, and the import progress row. Menu items call the library manager
 * directly or, for saving and clearing, go through LibrarySidebarCommands, where clearing is
 * confirmed. The constructor creates everything and ends with refresh, which copies the current
 * state into the widgets. No signal is connected to refresh here, so the owner must call it when
 * the library, the sheet or the scanning state changes. The progress row updates itself.
 */
#include "ui/mainwindow/library_sidebar_header.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "state/app_state.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/key_step.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/themed_label.h"
#include "ui/mainwindow/glim_wordmark.h"
#include "ui/mainwindow/library_import_progress_row.h"
#include "ui/mainwindow/library_sidebar_commands.h"
#include "ui/mainwindow/library_sidebar_rules.h"

namespace glimra {
namespace {

// Shared by sizeHint and paintEvent, so the badge is measured in the font it is drawn with.
QFont badgeFont() {
  return monoFont(12, QFont::DemiBold);
}

}  // namespace

StickerCountBadge::StickerCountBadge(QWidget* parent) : QWidget(parent) {}

void StickerCountBadge::setCount(std::size_t count) {
  const QString text = QString::number(count);
  if (text == text_) return;
  text_ = text;
  // The size hint depends on the text, so the layout has to ask again when 9 becomes 10. The
  // separate update repaints when the size stays the same, as from 10 to 11.
  updateGeometry();
  update();
}

QSize StickerCountBadge::sizeHint() const {
  const QFontMetricsF metrics(badgeFont());
  // Leaves 6 on each side of the number and 2 above and below, rounded up so that the text is not
  // clipped.
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 12)),
          static_cast<int>(std::ceil(metrics.height() + 4))};
}

void StickerCountBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  paintGlass(painter, GlassShape::capsule(QRectF(rect())), appearance);
  painter.setFont(badgeFont());
  painter.setPen(appearance == Appearance::dark ? Color::cmyCyan().resolved(appearance)
                                                : Color::cmyMagenta().resolved(appearance));
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

ImportMenuButton::ImportMenuButton(QWidget* parent) : QToolButton(parent) {
  // With InstantPopup a press opens the menu at once and triggers no action of the button's own.
  setPopupMode(QToolButton::InstantPopup);
  setFixedSize(26, 26);
  setCursor(Qt::PointingHandCursor);
}

void ImportMenuButton::keyPressEvent(QKeyEvent* event) {
  // Return opens the menu as Space does.
  if (isPlainReturn(*event)) {
    showMenu();
    // Returns without calling the base class, so the same key press is not handled a second time.
    return;
  }
  QToolButton::keyPressEvent(event);
}

// Does not call QToolButton's painting, so the style draws neither frame nor menu arrow; the hover
// and pressed looks have to be drawn here.
void ImportMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  paintGlass(painter, GlassShape::circle(QRectF(rect())), appearance);
  if (underMouse() || isDown()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::primary(isDown() ? 0.12 : 0.06).resolved(appearance));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  // Drawn for the screen's pixel ratio, then placed in a 12 by 12 box around the centre, from 7 to
  // 19 in the 26 wide button.
  const QImage plus =
      symbolImage(QStringLiteral("plus"), 12, Color::themeTextSecondary().resolved(appearance),
                  devicePixelRatioF());
  painter.drawImage(QRectF(QRectF(rect()).center() - QPointF(6, 6), QSizeF(12, 12)), plus);
  // Comes last so that the glass and the symbol do not cover the ring; half the width, 13, makes
  // it follow the circle.
  paintFocusRing(painter, *this, width() / 2.0);
}

LibrarySidebarHeader::LibrarySidebarHeader(LibrarySidebarCommands& commands, QWidget* parent)
    : QWidget(parent), commands_(commands) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(12);

  auto* wordmarkRow = new QHBoxLayout;
  wordmarkRow->setSpacing(4);
  wordmarkRow->addStretch(1);
  // The stretch pushes the wordmark to the right, and this keeps at least 64 free on its left
  // however narrow the sidebar is.
  wordmarkRow->addSpacing(64);
  auto* wordmark = new GlimWordmark(QSizeF(150, 42), this);
  wordmark->setFixedSize(150, 42);
  wordmarkRow->addWidget(wordmark);
  column->addLayout(wordmarkRow);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(new EyebrowLabel(QStringLiteral("Library"), this));
  badge_ = new StickerCountBadge(this);
  titleRow->addWidget(badge_);
  titleRow->addStretch(1);
  busy_ = new QProgressBar(this);
  // Equal limits of 0 make QProgressBar show a moving busy indicator instead of a share done.
  busy_->setRange(0, 0);
  busy_->setTextVisible(false);
  busy_->setFixedSize(36, 6);
  busy_->setToolTip(QStringLiteral("Tracing cut paths..."));
  titleRow->addWidget(busy_);
  importButton_ = new ImportMenuButton(this);
  titleRow->addWidget(importButton_);
  column->addLayout(titleRow);
  importProgress_ = new LibraryImportProgressRow(commands_.library().importProgress(), this);
  column->addWidget(importProgress_);

  // The button is made the parent because setMenu does not take ownership; the menu is deleted
  // together with it.
  menu_ = new QMenu(importButton_);
  // Returns the action so that the entries refresh has to enable or disable can be kept. It adds
  // to menu_, which must exist before the first call.
  const auto item = [this](const QString& title, const QString& symbolName,
                           std::function<void()> action) {
    QAction* added = menu_->addAction(symbolIcon(symbolName), title);
    connect(added, &QAction::triggered, this, std::move(action));
    return added;
  };
  item(QStringLiteral("Add Folder..."), QStringLiteral("folder.badge.plus"),
       [this] { commands_.library().addFolder(); });
  item(QStringLiteral("Add Files..."), QStringLiteral("photo.badge.plus"),
       [this] { commands_.library().addFiles(); });
  menu_->addSeparator();
  item(QStringLiteral("Load Library..."), QStringLiteral("square.and.arrow.down"),
       [this] { commands_.library().loadLibrary(); });
  saveLibrary_ = item(QStringLiteral("Save Library..."), QStringLiteral("square.and.arrow.up"),
                      [this] { commands_.saveLibrary(); });
  menu_->addSeparator();
  clearLibrary_ = item(QStringLiteral("Clear Library"), QStringLiteral("trash"),
                       [this] { commands_.clearLibrary(); });
  importButton_->setMenu(menu_);
  // Has to come last, as it uses the badge, the indicator, the button and both kept actions.
  refresh();
}

void LibrarySidebarHeader::refresh() {
  const AppState& state = commands_.state();
  const std::size_t count = totalStickerCount(state.library());
  badge_->setCount(count);
  badge_->setVisible(count >= 1);
  // The import row shows its own progress; the indicator is for tracing on its own.
  busy_->setVisible(commands_.library().isScanning() &&
                    !commands_.library().importProgress().isRunning());
  importButton_->setToolTip(importMenuTooltip(state.sheetSupportsCut()));
  // Goes by groups, not stickers: with one empty group the badge is hidden, yet the library can
  // still be saved or cleared.
  const bool hasGroups = !state.library().empty();
  saveLibrary_->setEnabled(hasGroups);
  clearLibrary_->setEnabled(hasGroups);
}

}  // namespace glimra
