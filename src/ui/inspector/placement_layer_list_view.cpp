/*
 * Lists the sheet's placements as hand-painted rows and turns mouse, keyboard and menu input into
 * calls on the app state and the library. Rows are a snapshot rebuilt by the refresh, so the
 * press, hover, drag and key positions are remembered as placement IDs and looked up again when
 * needed. A press only records its target; the release then clicks, or ends the drag that the
 * moves began. The scroll box around the list limits its height and follows the selection.
 */
#include "ui/inspector/placement_layer_list_view.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/inspector/row_icon_button.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/key_step.h"
#include "ui/kit/selecting_with_keys.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

using Geometry = PlacementListGeometry;
// Measured as horizontal plus vertical distance: moving 2 across and 1 down is still a click, 2
// and 2 starts a drag.
constexpr int dragThreshold = 4;

// For visibility, the symbol and colour show the present state while the tooltip names what a
// click will do.
RowIconButton iconButton(PlacementLayerListView::Button button, bool visible) {
  switch (button) {
    case PlacementLayerListView::Button::duplicate:
      return {QStringLiteral("plus.square.on.square"), Color::themeTextSecondary(),
              QStringLiteral("Duplicate")};
    case PlacementLayerListView::Button::visibility:
      return visible ? RowIconButton{QStringLiteral("eye.fill"), Color::cmyCyan(),
                                     QStringLiteral("Hide")}
                     : RowIconButton{QStringLiteral("eye.slash.fill"), Color::themeTextMuted(),
                                     QStringLiteral("Show")};
    case PlacementLayerListView::Button::remove:
      return {QStringLiteral("trash"), Color::signalRed(), QStringLiteral("Delete"), true};
  }
  return {};
}

constexpr PlacementLayerListView::Button allButtons[] = {PlacementLayerListView::Button::duplicate,
                                                         PlacementLayerListView::Button::visibility,
                                                         PlacementLayerListView::Button::remove};

QColor withAlpha(const Color& color, Appearance appearance, qreal alpha) {
  // The given alpha replaces the colour's own and is not multiplied with it.
  QColor resolved = color.resolved(appearance);
  resolved.setAlphaF(alpha);
  return resolved;
}

}  // namespace

PlacementLayerListView::PlacementLayerListView(const WindowContext& edit, QWidget* parent)
    : QWidget(parent), state_(edit.state), library_(edit.library), undoManager_(edit.undoManager) {
  // Without tracking, moves arrive only while a button is held and rows would not react to
  // hovering.
  setMouseTracking(true);
  // Tab reaches it; a click selects, and the canvas takes the keys as on any selection.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  refresh();
}

void PlacementLayerListView::refresh() {
  std::vector<PlacementListRow> rows = placementListRows(state_);
  // Equal rows mean no repaint, so whatever a row displays has to take part in the row comparison.
  if (rows == rows_) return;
  const bool countChanged = rows.size() != rows_.size();
  rows_ = std::move(rows);
  if (countChanged) {
    // The vertical size policy is fixed, so the list has to set its height itself when the number
    // of rows changes.
    setFixedHeight(Geometry::listHeight(rows_.size()));
    updateGeometry();
  }
  update();
}

QSize PlacementLayerListView::sizeHint() const {
  return {200, Geometry::listHeight(rows_.size())};
}

QRect PlacementLayerListView::rowRect(std::size_t row) const {
  // Rows start one pitch apart from the top, and the rectangle covers the row's height only.
  return {0, Geometry::rowPitch * int(row), width(), Geometry::rowHeight};
}

QRect PlacementLayerListView::buttonRect(std::size_t row, Button button) const {
  const QRect rect = rowRect(row);
  const int side = int(RowIconButton::side);
  // The three buttons sit at the trailing edge, 4 points apart, inside the row's inset.
  const int fromEnd = 2 - int(button);
  // QRect::right() is the last pixel inside, hence the + 1 below. In a list 200 wide, a side of 20
  // would put the last button at 176 to 195 and the one before it at 152 to 171.
  const int right = rect.right() - 4 - fromEnd * (side + 4);
  return {right - side + 1, rect.top() + (rect.height() - side) / 2, side, side};
}

std::optional<PlacementLayerListView::Button> PlacementLayerListView::buttonAt(std::size_t row,
                                                                               QPoint point) const {
  for (const Button button : allButtons) {
    const QRect box = buttonRect(row, button);
    const QPointF offset = QPointF(point) - QRectF(box).center();
    // The circle is the hit area.
    if (QPointF::dotProduct(offset, offset) <= RowIconButton::side * RowIconButton::side / 4) {
      return button;
    }
  }
  return std::nullopt;
}

std::optional<int> PlacementLayerListView::markerTop() const {
  const std::optional<std::size_t> row = draggedRow();
  // No marker is shown where dropping would leave the order as it is; endDrag applies the same
  // test.
  if (!row || !dragInsertIndex_ || !Geometry::dropMoves(*row, *dragInsertIndex_)) {
    return std::nullopt;
  }
  return Geometry::markerTop(*dragInsertIndex_);
}

std::optional<std::size_t> PlacementLayerListView::draggedRow() const {
  // Looked up at each call, so the drag follows its placement when rows are added or removed
  // meanwhile.
  return draggingID_ ? rowOf(*draggingID_) : std::nullopt;
}

std::optional<std::size_t> PlacementLayerListView::rowOf(const Uuid& placementID) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].placementID == placementID) return row;
  }
  return std::nullopt;
}

void PlacementLayerListView::selectRow(std::size_t row) {
  if (row >= rows_.size()) return;
  // The key position is set before the selection, so a refresh or repaint set off by the selection
  // already finds the new row.
  keyID_ = rows_[row].placementID;
  state_.setSelection({rows_[row].placementID});
  update();
}

std::optional<std::size_t> PlacementLayerListView::firstSelectedRow() const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].selected) return row;
  }
  return std::nullopt;
}

// Gives the row the keys act on: the last one chosen if it still exists, else the first selected
// one, else the top row. Deleting the remembered placement therefore needs no clean-up, and only
// an empty list gives nothing.
std::optional<std::size_t> PlacementLayerListView::keyRow() const {
  if (rows_.empty()) return std::nullopt;
  if (keyID_) {
    if (const auto row = rowOf(*keyID_)) return row;
  }
  return firstSelectedRow().value_or(0);
}

void PlacementLayerListView::focusInEvent(QFocusEvent* event) {
  // The keys start on the selected row, which the box keeps in view (only Tab brings them here).
  keyID_.reset();
  QWidget::focusInEvent(event);
}

void PlacementLayerListView::keyPressEvent(QKeyEvent* event) {
  const std::optional<std::size_t> row = keyRow();
  // Keys with modifiers go to the base class, which leaves shortcuts to others. The keypad flag is
  // let through, since it comes with keypad keys and on some platforms with the arrows.
  if (!row || event->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  std::optional<int> chosen = keyStep(key, static_cast<int>(*row), static_cast<int>(rows_.size()));
  // These keys choose the current row itself, which selects it when focus has arrived but no step
  // has been taken.
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
    chosen = static_cast<int>(*row);
  }
  if (!chosen) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A named object, so that it lives until selectRow has returned.
  const SelectingWithKeys keys(*this);
  selectRow(static_cast<std::size_t>(*chosen));
}

void PlacementLayerListView::press(std::size_t row, Button button) {
  if (row >= rows_.size()) return;
  // This refers into rows_, which a state change may rebuild, so nothing may read it after the
  // call in its case.
  const PlacementListRow& target = rows_[row];
  switch (button) {
    case Button::duplicate:
      state_.duplicateSelectedPlacements(&undoManager_);
      break;
    case Button::visibility:
      state_.setPlacementVisible(target.placementID, !target.visible, &undoManager_);
      break;
    case Button::remove:
      state_.deletePlacement(target.placementID, &undoManager_);
      break;
  }
}

// Builds the menu for one row and hands it to the caller to show and dispose of. A row outside the
// list gives a menu without actions, not null.
QMenu* PlacementLayerListView::contextMenu(std::size_t row, QWidget* parent) {
  auto* menu = new QMenu(parent);
  if (row >= rows_.size()) return menu;
  // A copy, because the menu stays open after this returns and the rows may be rebuilt by then.
  // The actions capture the ID for the same reason.
  const PlacementListRow target = rows_[row];
  const Uuid id = target.placementID;
  menu->addAction(symbolIcon(QStringLiteral("plus.square.on.square")), QStringLiteral("Duplicate"),
                  this, [this] { state_.duplicateSelectedPlacements(&undoManager_); });
  menu->addAction(symbolIcon(QStringLiteral("doc.on.doc")), QStringLiteral("Copy"), this,
                  [this, id] {
                    // Copying works on the selection. A placement outside it is selected alone
                    // first; one inside it leaves the selection alone, and everything selected is
                    // copied.
                    if (!state_.selection().contains(id)) state_.setSelection({id});
                    state_.copySelectedPlacements();
                  });
  if (target.stickerFound) {
    menu->addAction(symbolIcon(QStringLiteral("square.and.arrow.up")),
                    QStringLiteral("Save as .glim…"), this, [this, id] {
                      // The placement or its sticker may have gone since the menu opened, so both
                      // are looked up again and the action does nothing if either is missing.
                      const Placement* placement = findPlacement(state_, id);
                      const Sticker* sticker =
                          placement ? state_.sticker(placement->stickerID) : nullptr;
                      if (sticker)
                        library_.exportStickerPackage(Sticker(*sticker), placement->size);
                    });
  }
  if (target.stickerHasFile) {
    menu->addAction(symbolIcon(QStringLiteral("person.and.background.dotted")),
                    QStringLiteral("Remove Background"), this, [this, id] {
                      if (const Placement* placement = findPlacement(state_, id)) {
                        library_.removeBackground(placement->stickerID, &undoManager_);
                      }
                    });
  }
  menu->addSeparator();
  // The captured visibility is the one the label was made from, so the action does what its text
  // says even if the placement has changed since.
  menu->addAction(symbolIcon(target.visible ? QStringLiteral("eye.slash") : QStringLiteral("eye")),
                  target.visible ? QStringLiteral("Hide") : QStringLiteral("Show"), this,
                  [this, id, visible = target.visible] {
                    state_.setPlacementVisible(id, !visible, &undoManager_);
                  });
  menu->addSeparator();
  menu->addAction(symbolIcon(QStringLiteral("trash")), QStringLiteral("Delete"), this,
                  [this, id] { state_.deletePlacement(id, &undoManager_); });
  return menu;
}

// Paints the resting rows, then the dragged row, the drop marker and the focus ring, in that order
// so that each lies over the ones before.
void PlacementLayerListView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const QFont nameFont = systemFont(11, QFont::DemiBold);
  const qreal dpr = devicePixelRatioF();
  const QColor primary = palette().color(QPalette::WindowText);
  const QColor secondary = Color::themeTextSecondary().resolved(appearance);
  const QColor muted = Color::themeTextMuted().resolved(appearance);

  std::optional<std::size_t> draggingRow;
  const auto paintRow = [&](std::size_t index) {
    const PlacementListRow& row = rows_[index];
    const bool dragging = draggingID_ == row.placementID;
    const bool hovered = hoveredID_ == row.placementID;
    QRectF rect = rowRect(index).adjusted(4, 0, -4, 0);
    if (dragging) rect.translate(0, dragTranslation_);
    painter.save();
    // Dragging outranks being hidden: a hidden row is painted at 0.85 while it moves and at 0.55
    // otherwise.
    painter.setOpacity(dragging ? 0.85 : row.visible ? 1.0 : 0.55);
    QColor fill;
    QColor border = Qt::transparent;
    // The first state that holds decides the look: dragged, selected, hovered, plain. A selected
    // row thus looks the same with the pointer on it, and a plain one has no border.
    if (dragging) {
      fill = withAlpha(Color::cmyMagenta(), appearance, 0.28);
      border = withAlpha(Color::cmyMagenta(), appearance, 0.70);
    } else if (row.selected) {
      fill = withAlpha(Color::cmyMagenta(), appearance, 0.16);
      border = withAlpha(Color::cmyMagenta(), appearance, 0.70);
    } else if (hovered) {
      fill = withAlpha(Color::themeSurface(), appearance, 0.42);
      border = withAlpha(Color::cmyMagenta(), appearance, 0.24);
    } else {
      fill = palette().color(QPalette::Button);
      fill.setAlphaF(0.18);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 6, 6);
    if (border.alpha() > 0) {
      painter.setPen(QPen(border, 1));
      painter.setBrush(Qt::NoBrush);
      // Half a unit inwards keeps the 1 wide stroke inside the filled card.
      painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    const qreal midY = rect.center().y();
    qreal x = rect.left() + 4;
    // Centres a symbol in a box of the given width and moves x past the box and a gap of 4.
    // Starting at 8, boxes of 12 and 16 bring x to 24 and then 44, where the name begins.
    const auto drawSymbol = [&](const QString& name, qreal size, const QColor& color, qreal box) {
      const QImage& image = symbols_.image(name, size, color, dpr);
      painter.drawImage(QRectF(x + (box - size) / 2, midY - size / 2, size, size), image);
      x += box + 4;
    };
    drawSymbol(QStringLiteral("line.3.horizontal"), 10, muted, 12);
    drawSymbol(row.visible ? QStringLiteral("square.on.square") : QStringLiteral("square.dashed"),
               11, row.visible ? primary : muted, 16);
    const qreal nameRight = buttonRect(index, Button::duplicate).left() - 2;
    const QFontMetricsF metrics(nameFont);
    // Cutting in the middle keeps both the start and the end of a long name readable.
    const QString name = metrics.elidedText(row.name, Qt::ElideMiddle, nameRight - x);
    painter.setFont(nameFont);
    painter.setPen(row.visible ? primary : secondary);
    painter.drawText(QRectF(x, rect.top(), nameRight - x, rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, name);
    for (const Button button : allButtons) {
      const QRectF box =
          QRectF(buttonRect(index, button)).translated(0, rect.top() - rowRect(index).top());
      const RowIconButton look = iconButton(button, row.visible);
      const qreal hover = hovered && hoveredButton_ == button ? 1 : 0;
      look.paintShadow(painter, box, hover, appearance);
      look.paint(painter, box, hover, appearance, symbols_);
    }
    painter.restore();
  };
  // Only the rows in the scroll box's view are drawn; the list can be long.
  const QRect exposed = event->rect();
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    // The dragged row is exempt, since its resting place may be scrolled out of view while it is
    // drawn under the pointer.
    if (!rowRect(index).intersects(exposed) && draggingID_ != rows_[index].placementID) continue;
    if (draggingID_ == rows_[index].placementID) {
      draggingRow = index;
      continue;
    }
    paintRow(index);
  }
  // The dragged row is drawn above the others.
  if (draggingRow) paintRow(*draggingRow);
  if (const std::optional<int> top = markerTop()) {
    painter.fillRect(QRect(0, *top, width(), 2), Color::cmyMagenta().resolved(appearance));
  }
  if (const std::optional<std::size_t> row = keyRow()) {
    // Just outside the row's rounded card, which sits 4 points in from the list's sides.
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rowRect(*row)).adjusted(3, 1, -3, -1), 7, 7);
    paintFocusRing(painter, *this, ring);
  }
}

// Only notes what was pressed. A press outside the rows clears the note, so its release does
// nothing.
void PlacementLayerListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The placement, not its row: the rows may be rebuilt while the button is held.
  const std::optional<std::size_t> row =
      Geometry::rowAt(event->position().toPoint().y(), rows_.size());
  pressedID_ = row ? std::optional<Uuid>(rows_[*row].placementID) : std::nullopt;
  pressPoint_ = event->position().toPoint();
}

// With a pressed row and the left button held, a move drags; otherwise it updates the hover. The
// hover therefore stays as it was for the length of a drag.
void PlacementLayerListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (pressedID_ && (event->buttons() & Qt::LeftButton)) {
    // The distance counts only until the drag starts, so moving back to the press point does not
    // turn it into a click again.
    if (!draggingID_ &&
        std::abs(point.y() - pressPoint_.y()) + std::abs(point.x() - pressPoint_.x()) <
            dragThreshold) {
      return;
    }
    // A placement deleted under the held button has nothing left to drag.
    if (!rowOf(*pressedID_)) {
      pressedID_.reset();
      // The dragged placement is this same missing one, so endDrag finds no row and only clears
      // the drag.
      if (draggingID_) endDrag();
      return;
    }
    draggingID_ = pressedID_;
    dragTranslation_ = point.y() - pressPoint_.y();
    dragInsertIndex_ = Geometry::insertIndex(point.y(), rows_.size());
    update();
    return;
  }
  const std::optional<std::size_t> row = Geometry::rowAt(point.y(), rows_.size());
  const std::optional<Uuid> hovered =
      row ? std::optional<Uuid>(rows_[*row].placementID) : std::nullopt;
  const std::optional<Button> button = row ? buttonAt(*row, point) : std::nullopt;
  // A repaint is needed only when the pointer has crossed to another row or button.
  if (hovered == hoveredID_ && button == hoveredButton_) return;
  hoveredID_ = hovered;
  hoveredButton_ = button;
  update();
}

void PlacementLayerListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The row is found anew because its index may have changed since the press.
  const std::optional<std::size_t> pressed = pressedID_ ? rowOf(*pressedID_) : std::nullopt;
  pressedID_.reset();
  if (draggingID_) {
    // A release that ends a drag is not a click.
    endDrag();
    return;
  }
  if (!pressed) return;
  const QPoint point = event->position().toPoint();
  // Letting go over another row cancels the click, even when the move was too short to be a drag.
  if (Geometry::rowAt(point.y(), rows_.size()) != pressed) return;
  if (const std::optional<Button> button = buttonAt(*pressed, point)) {
    press(*pressed, *button);
  } else {
    selectRow(*pressed);
  }
}

// Finishes a drag and reorders if the drop changes anything, so a drop in place leaves no undo
// step. Row and insert position are read first, because the fields they come from are cleared
// before the state is called; a refresh during the reorder then sees no drag.
void PlacementLayerListView::endDrag() {
  const std::optional<std::size_t> row = draggedRow();
  const std::optional<std::size_t> insert = dragInsertIndex_;
  draggingID_.reset();
  dragInsertIndex_.reset();
  dragTranslation_ = 0;
  if (row && insert && Geometry::dropMoves(*row, *insert)) {
    state_.reorderPlacements({*row}, *insert, &undoManager_);
  }
  update();
}

void PlacementLayerListView::leaveEvent(QEvent*) {
  // Leaving with nothing hovered costs no repaint.
  if (!hoveredID_ && !hoveredButton_) return;
  hoveredID_.reset();
  hoveredButton_.reset();
  update();
}

void PlacementLayerListView::contextMenuEvent(QContextMenuEvent* event) {
  // The menu key opens the menu of the row the keys are on, below its name.
  const bool fromKeys = event->reason() == QContextMenuEvent::Keyboard;
  const std::optional<std::size_t> row =
      fromKeys ? keyRow() : Geometry::rowAt(event->pos().y(), rows_.size());
  if (!row) return;
  QMenu* menu = contextMenu(*row, this);
  // popup returns at once, so the menu has to delete itself when it closes; otherwise each opening
  // would leave one more child on the list.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(fromKeys ? mapToGlobal(rowRect(*row).bottomLeft() + QPoint(24, 0))
                       : event->globalPos());
}

// Handles tooltips here because the buttons are painted and not widgets that could carry their
// own. Other events go to the base class.
bool PlacementLayerListView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const std::optional<std::size_t> row = Geometry::rowAt(help->pos().y(), rows_.size());
  const std::optional<Button> button = row ? buttonAt(*row, help->pos()) : std::nullopt;
  if (!button) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // The rectangle ties the tip to its button: it goes away when the pointer leaves that area.
  QToolTip::showText(help->globalPos(), iconButton(*button, rows_[*row].visible).tooltip, this,
                     buttonRect(*row, *button));
  return true;
}

PlacementLayerScrollView::PlacementLayerScrollView(const WindowContext& edit, QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      scroll_(new QScrollArea(this)),
      list_(new PlacementLayerListView(edit)) {
  scroll_->setWidget(list_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);  // its rows take the focus, not the list
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar is hidden but still holds the scroll position, which scrollToSelection sets and
  // animates.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setMaximumHeight(maximumHeight);
  scroll_->viewport()->setAutoFillBackground(false);
  // QScrollArea::setWidget turns background filling on for its widget, so this has to come after
  // it.
  list_->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  refresh();
}

// Refreshes the list first, as the height and the IDs are taken from it, then decides whether to
// scroll. The first showing and a change in the rows or their order jump to the selection; a
// change of selection alone glides there. Anything else, such as hiding a placement, leaves the
// scroll position to the user.
void PlacementLayerScrollView::refresh() {
  list_->refresh();
  // A short list gets just its own height, a long one stops at the maximum and scrolls.
  scroll_->setFixedHeight(std::min(maximumHeight, list_->height()));
  std::vector<Uuid> ids;
  ids.reserve(list_->rows().size());
  for (const PlacementListRow& row : list_->rows()) ids.push_back(row.placementID);
  const bool first = !shown_;
  const bool idsChanged = ids != shownIDs_;
  const bool selectionChanged = state_.selection() != shownSelection_;
  // What is shown now is recorded before scrolling, so the next refresh compares with it.
  shown_ = true;
  shownIDs_ = std::move(ids);
  shownSelection_ = state_.selection();
  if (first || idsChanged) {
    scrollToSelection(false);
  } else if (selectionChanged) {
    scrollToSelection(true);
  }
}

// Brings the first selected row to the middle of the view, or does nothing when no row is
// selected.
void PlacementLayerScrollView::scrollToSelection(bool animated) {
  const std::vector<PlacementListRow>& rows = list_->rows();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!rows[row].selected) continue;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int centre = list_->rowRect(row).center().y();
    // With a view 200 high, a row centred at 300 gives 200. One centred at 40 would give -60 and
    // is held at the bar's minimum.
    const int target =
        std::clamp(centre - scroll_->viewport()->height() / 2, bar->minimum(), bar->maximum());
    if (!animated) {
      bar->setValue(target);
      return;
    }
    // With no start value set, the glide begins at the bar's present position. The animation
    // deletes itself when it stops, and the bar owns it in case the bar goes first.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(160);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return;
  }
}

}  // namespace glimra
