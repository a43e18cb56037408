/*
 * Draws the sticker library in a single widget and turns mouse, keyboard, menu and drop events
 * into calls on the sidebar commands. A LibraryGroupsLayout, built from the library, the collapsed
 * groups and the width, gives the geometry for painting and hit testing, and its indices are used
 * directly on the library. Changes mark it stale and groupsLayout() rebuilds it on demand, so
 * event handlers ask that method rather than read layout_. Focus, hover and drags are remembered
 * by Uuid, because indices can shift when the library changes.
 */
#include "ui/mainwindow/library_group_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <cmath>

#include "library/library_manager.h"
#include "state/app_state.h"
#include "state/placement_clip.h"
#include "ui/kit/color.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/refresh_once.h"
#include "ui/kit/symbol_image.h"
#include "ui/mainwindow/library_group_view.h"
#include "ui/mainwindow/library_sidebar_commands.h"
#include "ui/mainwindow/sticker_thumb.h"

namespace glimra {
namespace {

// A header press must move this far before it drags the group.
constexpr int kReorderDragDistance = 4;

// Uses the same function as dropEvent(), so the answer given during a drag agrees with what the
// drop finds.
bool carriesFiles(const QMimeData& data) {
  return !droppedFilePaths(data).isEmpty();
}

// Any text passes here; whether it really names a sticker is left to dropSticker() at the drop.
bool carriesSticker(const QMimeData& data) {
  return data.hasFormat(PlacementClip::kStickerIDMimeType) || data.hasText();
}

// The item is also the context of its connection, so the action goes away with the menu. It is
// returned so that a caller can disable it.
QAction* addItem(QMenu& menu, const QString& title, const QString& symbolName,
                 std::function<void()> action) {
  QAction* item = menu.addAction(symbolIcon(symbolName), title);
  QObject::connect(item, &QAction::triggered, item, std::move(action));
  return item;
}

// A linear search in library order; a sticker held by two groups resolves to the first of them.
std::optional<LibraryGroupsLayout::Card> cardOf(const StickerLibrary& library, const Uuid& id) {
  for (std::size_t group = 0; group < library.size(); ++group) {
    const auto& stickers = library[group].stickers;
    for (std::size_t index = 0; index < stickers.size(); ++index) {
      if (stickers[index].id == id) return LibraryGroupsLayout::Card{group, index};
    }
  }
  return std::nullopt;
}

std::optional<LibraryGroupsLayout::Step> stepOf(int key) {
  switch (key) {
    case Qt::Key_Left:
      return LibraryGroupsLayout::Step::left;
    case Qt::Key_Right:
      return LibraryGroupsLayout::Step::right;
    case Qt::Key_Up:
      return LibraryGroupsLayout::Step::up;
    case Qt::Key_Down:
      return LibraryGroupsLayout::Step::down;
    default:
      return std::nullopt;
  }
}

// The keys that move the focus from card to card: the arrows, Home, End, Page Up and Down.
bool movesFocus(int key) {
  return stepOf(key) || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
         key == Qt::Key_PageDown;
}

}  // namespace

LibraryGroupList::LibraryGroupList(LibrarySidebarCommands& commands, QWidget* parent)
    : QWidget(parent), commands_(commands), thumbnails_([this] { update(); }, this) {
  setMouseTracking(true);
  setAcceptDrops(true);
  // Only headers, cards and marks are painted, so Qt must still provide the background between
  // them.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Built when first needed, or on the next turn at the latest.
  relayout_ = new RefreshOnce([this] { relayout(); }, this);
  relayout_->mark();
  AppState& state = commands_.state();
  connect(&state, &AppState::libraryChanged, this, &LibraryGroupList::markStale);
  // A new selection changes no geometry, so a repaint is enough and the layout stays.
  connect(&state, &AppState::selectedLibraryStickerIDChanged, this, qOverload<>(&QWidget::update));
  dragRunner_ = [](QDrag& drag) { drag.exec(Qt::CopyAction); };
  connect(&commands_.library(), &LibraryManager::backgroundRemovalsChanged, this,
          &LibraryGroupList::placeRemovalBadges);
}

LibraryGroupList::~LibraryGroupList() = default;

// Reads layout_ as it is, even when stale; relayout() calls updateGeometry() afterwards so that
// the parent asks again.
QSize LibraryGroupList::sizeHint() const {
  return {260, static_cast<int>(std::ceil(layout_.height()))};
}

// The reference stays bound to layout_, but references to its groups should not be kept across a
// call that may rebuild it.
const LibraryGroupsLayout& LibraryGroupList::groupsLayout() {
  if (relayout_->isPending()) relayout();
  return layout_;
}

// Only collapsed groups are recorded, so a group that has just been added starts out expanded.
void LibraryGroupList::setExpanded(const Uuid& groupID, bool expanded) {
  if (expanded) {
    collapsed_.erase(groupID);
  } else {
    collapsed_.insert(groupID);
  }
  markStale();
}

std::optional<double> LibraryGroupList::insertionLine() {
  const LibraryGroupsLayout& layout = groupsLayout();
  return insertionLineY(commands_.state().library(), reorderDrag_, layout.headerFrames(),
                        layout.groupFrames());
}

void LibraryGroupList::markStale() {
  // Many changes may arrive in one user action: the layout is built once, when it is next
  // needed, and the widget repaints once.
  if (relayout_->isPending()) return;
  // The card under the pointer may move or vanish; the next mouse move finds the hovered one
  // again.
  hoveredSticker_.reset();
  relayout_->mark();
  update();
}

void LibraryGroupList::relayout() {
  // The mark must be cleared first: placeRemovalBadges() below calls groupsLayout(), which would
  // enter relayout() again while it was still pending.
  relayout_->cancel();
  layout_ = LibraryGroupsLayout(commands_.state().library(), collapsed_, width());
  const int height = static_cast<int>(std::ceil(layout_.height()));
  if (minimumHeight() != height) setMinimumHeight(height);
  // A Tab stop only while there is a header or a card to hold the focus.
  if (!hasFocus()) setFocusPolicy(layout_.groups().empty() ? Qt::NoFocus : Qt::StrongFocus);
  updateGeometry();
  update();
  placeRemovalBadges();
}

void LibraryGroupList::placeRemovalBadges() {
  LibraryManager& library = commands_.library();
  const std::vector<Uuid> working = library.stickersRemovingBackground();
  std::vector<WorkBadges::Spot> spots;
  // With nothing in progress spots stays empty, and passing it to show() below leaves no badge
  // wanted.
  if (!working.empty()) {
    const StickerLibrary& stickers = commands_.state().library();
    // A badge keeps its cancel action after this method returns, so the action checks that the
    // manager still exists.
    const QPointer<LibraryManager> guard(&library);
    // Cards of collapsed groups are not laid out, and get no badge.
    groupsLayout().forEachThumb(QRectF(0, 0, width(), layout_.height()), [&](std::size_t group,
                                                                             std::size_t index,
                                                                             const QRectF& rect) {
      const Uuid& id = stickers[group].stickers[index].id;
      // Only stickers in the working list get past this test, which is what the dereference of
      // backgroundRemovalStep() below relies on.
      if (std::find(working.begin(), working.end(), id) == working.end()) return;
      spots.push_back({QString::fromStdString(id.text()), rect,
                       LibraryManager::backgroundRemovalText(*library.backgroundRemovalStep(id)),
                       [guard, id] {
                         if (guard) guard->cancelBackgroundRemoval(id);
                       }});
    });
  }
  removalBadges_.show(spots);
}

void LibraryGroupList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The layout depends on the width alone. relayout() itself changes the minimum height, and the
  // resize that follows must not build it again.
  if (layout_.width() != width()) relayout();
}

QImage LibraryGroupList::symbol(const QString& name, qreal size, const QColor& color) {
  // The colour is part of the key, so the light and dark looks keep separate images:
  // "pencil/12/ff000000" is a 12-point pencil in opaque black.
  const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') +
                      QString::number(color.rgba(), 16);
  const auto found = symbols_.find(key);
  if (found != symbols_.end()) return found->second;
  const QImage image = symbolImage(name, size, color, devicePixelRatioF());
  symbols_.emplace(key, image);
  return image;
}

// Use the returned reference at once: a call with another size or pixel ratio clears the cache it
// points into.
const QImage& LibraryGroupList::cardChrome(const StickerThumb& thumb, QSizeF size,
                                           Appearance appearance) {
  // The cards of one list share their size; the glass and borders of each look are drawn
  // once and copied onto every card.
  const qreal ratio = devicePixelRatioF();
  if (chromeSize_ != size || chromeRatio_ != ratio) {
    chromes_.clear();
    chromeSize_ = size;
    chromeRatio_ = ratio;
  }
  // Each state has its own bit, giving eight possible keys; a selected, hovered card in the dark
  // look is 1 + 2 + 4 = 7.
  const int key =
      (thumb.selected ? 1 : 0) + (thumb.hovered ? 2 : 0) + (appearance == Appearance::dark ? 4 : 0);
  auto found = chromes_.find(key);
  if (found == chromes_.end()) {
    found = chromes_.emplace(key, thumb.chromeImage(size, ratio, appearance)).first;
  }
  return found->second;
}

// The order of the steps sets what covers what: headers, cards, the focus ring, the dragged header
// and last the insertion line.
void LibraryGroupList::paintEvent(QPaintEvent* event) {
  const LibraryGroupsLayout& layout = groupsLayout();
  const StickerLibrary& library = commands_.state().library();
  const auto& selected = commands_.state().selectedLibraryStickerID();
  const Appearance appearance = appearanceOf(*this);
  const QRectF area = event->rect();
  QPainter painter(this);
  const LibraryGroupView::SymbolSource symbols = [this](const QString& name, qreal size,
                                                        const QColor& color) {
    return symbol(name, size, color);
  };

  const auto paintHeader = [&](std::size_t index, bool dragging) {
    const LibraryGroupsLayout::Group& slot = layout.groups()[index];
    const StickerGroup& group = library[index];
    const LibraryGroupView header{QString::fromStdString(group.name),
                                  group.stickers.size(),
                                  slot.expanded,
                                  isReorderTarget(library, reorderDrag_, slot.id),
                                  dropTargetGroup_ == slot.id,
                                  dragging};
    header.paint(painter, slot.header.translated(0, dragging ? dragTranslation_ : 0), appearance,
                 symbols);
  };
  for (std::size_t index = 0; index < layout.groups().size(); ++index) {
    const LibraryGroupsLayout::Group& slot = layout.groups()[index];
    // Groups run from top to bottom, so those above the area are skipped and the first one below
    // it ends the loop.
    if (slot.frame.bottom() < area.top()) continue;
    if (slot.frame.top() > area.bottom()) break;
    // The dragged group's header is left out here, or it would appear both in its old place and
    // under the pointer.
    if (slot.id != reorderDrag_.draggingGroupID) paintHeader(index, false);
  }

  layout.forEachThumb(area, [&](std::size_t group, std::size_t index, const QRectF& rect) {
    const Sticker& sticker = library[group].stickers[index];
    std::optional<QImage> image;
    if (sticker.fileURL) {
      // The image is requested in device pixels and then given the ratio, so it is drawn at its
      // logical size: a box 80 wide at ratio 2 asks for 160 pixels.
      const QSizeF box = StickerThumb::imageBox(rect).size() * devicePixelRatioF();
      image = thumbnails_.fitted(QString::fromStdString(*sticker.fileURL), box.toSize());
      if (image) image->setDevicePixelRatio(devicePixelRatioF());
    }
    // The thumb only points at the local image, so it must not be kept beyond this callback.
    const StickerThumb thumb{selected == sticker.id, hoveredSticker_ == sticker.id,
                             sticker.fileURL.has_value(), image ? &*image : nullptr};
    thumb.paint(painter, rect, appearance, &cardChrome(thumb, rect.size(), appearance));
  });

  if (showsFocusRing(*this)) {
    // The list holds the focus; its ring goes round the header or card that takes the keys.
    QPainterPath outline;
    if (const auto header = focusedHeader()) {
      outline.addRoundedRect(layout.groups()[*header].header, LibraryGroupView::kCornerRadius,
                             LibraryGroupView::kCornerRadius);
    } else if (const auto card = focusedCard()) {
      outline.addRoundedRect(layout.groups()[card->group].thumbRect(card->sticker),
                             StickerThumb::kCornerRadius, StickerThumb::kCornerRadius);
    }
    // The outline is empty when there is neither a header nor a card to take the keys.
    if (!outline.isEmpty()) paintFocusRing(painter, *this, outline);
  }

  // The dragged header is drawn last, above everything it passes over.
  if (reorderDrag_.draggingGroupID) {
    // The group may have left the library during the drag; it then has no index and no header is
    // drawn.
    if (const auto index = library.groupIndex(*reorderDrag_.draggingGroupID)) {
      paintHeader(*index, true);
    }
  }

  if (const auto line = insertionLine()) {
    // The line sits in the list's inner box, which starts below the top padding.
    const double y = LibraryGroupsLayout::kTopPadding + *line - 1;
    // The bar is 2 high and starts 1 above the line, so it is centred on it: a line at 50 is
    // covered from 49 to 51, plus the top padding.
    const QRectF bar(LibraryGroupsLayout::kSidePadding, y,
                     width() - 2 * LibraryGroupsLayout::kSidePadding, 2);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    const QColor magenta = Color::cmyMagenta().resolved(appearance);
    const auto at = [&magenta](double opacity) {
      QColor color = magenta;
      color.setAlphaF(static_cast<float>(opacity));
      return color;
    };
    // The line fades in over its first third, holds 0.75 in the middle and fades out over the
    // last.
    gradient.setStops({{0, at(0)}, {1.0 / 3, at(0.75)}, {2.0 / 3, at(0.75)}, {1, at(0)}});
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 1, 1);
  }
}

bool LibraryGroupList::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const auto hit = groupsLayout().hitTest(help->pos());
  if (hit.kind != LibraryGroupsLayout::Hit::Kind::thumb) {
    // Moving from a card onto a header or a gap takes down the tooltip still showing for that
    // card.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  const Sticker& sticker = commands_.state().library()[hit.group].stickers[hit.sticker];
  QToolTip::showText(help->globalPos(), stickerThumbTooltip(sticker.name), this);
  return true;
}

void LibraryGroupList::setHovered(std::optional<Uuid> stickerID) {
  // Mouse moves arrive often; only a change of card is worth a repaint.
  if (hoveredSticker_ == stickerID) return;
  hoveredSticker_ = stickerID;
  update();
}

void LibraryGroupList::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(std::nullopt);
}

void LibraryGroupList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const auto hit = groupsLayout().hitTest(event->position());
  // A press that never got its release must not be taken up by this one, even if this one lands on
  // nothing.
  press_.reset();
  const StickerLibrary& library = commands_.state().library();
  switch (hit.kind) {
    case LibraryGroupsLayout::Hit::Kind::none:
      return;
    case LibraryGroupsLayout::Hit::Kind::header:
      // The id is stored beside the hit because the release acts on the id, which still names the
      // same group if the indices have shifted.
      press_ = Press{event->position().toPoint(), hit, library[hit.group].id};
      focusedGroup_ = press_->id;
      return;
    case LibraryGroupsLayout::Hit::Kind::thumb:
      press_ = Press{event->position().toPoint(), hit, library[hit.group].stickers[hit.sticker].id};
      focusedSticker_ = press_->id;
      // focusedHeader() is asked before focusedCard(), so a remembered group would keep the keys
      // away from this card.
      focusedGroup_.reset();
      return;
  }
}

void LibraryGroupList::mouseMoveEvent(QMouseEvent* event) {
  const QPointF position = event->position();
  // Without a press on a header or card, or with the left button up, a move only updates the
  // hover.
  if (!press_ || !(event->buttons() & Qt::LeftButton)) {
    const auto hit = groupsLayout().hitTest(position);
    setHovered(hit.kind == LibraryGroupsLayout::Hit::Kind::thumb
                   ? std::optional(commands_.state().library()[hit.group].stickers[hit.sticker].id)
                   : std::nullopt);
    return;
  }
  const QPoint moved = position.toPoint() - press_->position;
  if (press_->hit.kind == LibraryGroupsLayout::Hit::Kind::header) {
    // The distance counts only until the drag begins, so moving back near the start does not end
    // it. A move of 3 across and 1 down adds up to 4 and starts it.
    if (!reorderDrag_.draggingGroupID && moved.manhattanLength() < kReorderDragDistance) return;
    // The reorder-change step: the dragged group and where it would land.
    reorderDrag_.draggingGroupID = press_->id;
    reorderDrag_.groupInsertIndex = insertionIndex(commands_.state().library(), press_->id,
                                                   groupsLayout().headerFrames(), position.y());
    // Only the vertical movement is kept, so the header slides up and down in its column.
    dragTranslation_ = position.y() - press_->position.y();
    update();
    return;
  }
  if (moved.manhattanLength() < QApplication::startDragDistance()) return;
  const Uuid stickerID = press_->id;
  // Cleared before the drag runs, so that a release arriving afterwards is not taken for a click
  // that selects the sticker. The id was copied first for the same reason.
  press_.reset();
  startStickerDrag(stickerID);
}

void LibraryGroupList::startStickerDrag(const Uuid& stickerID) {
  const Sticker* sticker = commands_.state().library().sticker(stickerID);
  if (sticker == nullptr) return;
  commands_.library().activeStickerDragID = stickerID;
  auto* drag = new QDrag(this);  // deletes itself after the drag
  // QDrag takes ownership of the data, hence the release() from the smart pointer.
  drag->setMimeData(stickerDragMimeData(stickerID).release());
  const QPixmap preview = StickerThumb::dragPreview(
      *sticker, sticker->fileURL ? thumbnails_.image(QString::fromStdString(*sticker->fileURL))
                                 : std::nullopt);
  if (!preview.isNull()) {
    drag->setPixmap(preview);
    // Puts the pointer at the middle of the preview.
    drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2));
  }
  dragRunner_(*drag);
}

// Clicks take effect on release, not on press, since until then the press may still become a drag.
void LibraryGroupList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !press_) return QWidget::mouseReleaseEvent(event);
  const Press press = *press_;
  press_.reset();
  if (press.hit.kind == LibraryGroupsLayout::Hit::Kind::thumb) {
    commands_.selectSticker(press.id);
    return;
  }
  if (reorderDrag_.draggingGroupID) {
    // The reorder-end step: commit when an index is known, then back to idle either way.
    const GroupReorderDrag drag = reorderDrag_;
    // The drag is put away before reorderGroup() changes the library, so a repaint caused by that
    // change shows no dragged header.
    reorderDrag_ = {};
    dragTranslation_ = 0;
    update();
    if (drag.active()) commands_.reorderGroup(*drag.draggingGroupID, *drag.groupInsertIndex);
    return;
  }
  // A click that never became a drag toggles the group: one found in collapsed_ is expanded, any
  // other is collapsed.
  setExpanded(press.id, collapsed_.contains(press.id));
}

// Qt sends press, release, double click, release. The first release has already selected the
// sticker, and clearing the press here keeps the second from doing it again.
void LibraryGroupList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  const auto hit = groupsLayout().hitTest(event->position());
  if (hit.kind == LibraryGroupsLayout::Hit::Kind::thumb) {
    press_.reset();
    commands_.placeSticker(commands_.state().library()[hit.group].stickers[hit.sticker].id);
    return;
  }
  // A second click on a header toggles the group again.
  mousePressEvent(event);
}

// Finds the card that takes the keys: the one last focused, else the selected one, else the first
// shown. Stickers that are gone or lie in a collapsed group are passed over, so the result can be
// drawn and scrolled to.
std::optional<LibraryGroupsLayout::Card> LibraryGroupList::focusedCard() {
  const LibraryGroupsLayout& layout = groupsLayout();
  const StickerLibrary& library = commands_.state().library();
  const auto shown =
      [&](const std::optional<Uuid>& id) -> std::optional<LibraryGroupsLayout::Card> {
    if (!id) return std::nullopt;
    const auto card = cardOf(library, *id);
    if (!card || !layout.groups()[card->group].expanded) return std::nullopt;
    return card;
  };
  if (const auto card = shown(focusedSticker_)) return card;
  if (const auto card = shown(commands_.state().selectedLibraryStickerID())) return card;
  return layout.firstCard();
}

// A scroll area's contents are children of its viewport, so the area is two levels up. The result
// is null when the list is placed anywhere else.
QScrollArea* LibraryGroupList::pane() const {
  return qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
}

std::optional<LibraryGroupsLayout::Card> LibraryGroupList::cardForKey(
    LibraryGroupsLayout::Card from, int key) {
  const LibraryGroupsLayout& layout = groupsLayout();
  if (const auto step = stepOf(key)) return layout.cardNextTo(from, *step);
  switch (key) {
    case Qt::Key_Home:
      return layout.firstCard();
    case Qt::Key_End:
      return layout.lastCard();
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const QScrollArea* area = pane();
      // A page is the visible height; outside a scroll area the whole list counts as one page.
      const double page = area != nullptr ? area->viewport()->height() : height();
      return layout.cardAPageFrom(from, key == Qt::Key_PageDown, page);
    }
    default:
      return std::nullopt;
  }
}

// The card must exist in the current library and layout, as its indices are used unchecked.
void LibraryGroupList::focusCard(LibraryGroupsLayout::Card card) {
  focusedSticker_ = commands_.state().library()[card.group].stickers[card.sticker].id;
  focusedGroup_.reset();
  update();
  bringIntoSight(groupsLayout().groups()[card.group].thumbRect(card.sticker));
}

// A remembered group that has since been removed falls through to the cards. If no card is shown,
// the first header takes the keys: with three collapsed groups and nothing remembered the result
// is 0. An empty result means the keys belong to a card.
std::optional<std::size_t> LibraryGroupList::focusedHeader() {
  const LibraryGroupsLayout& layout = groupsLayout();
  if (focusedGroup_) {
    if (const auto index = commands_.state().library().groupIndex(*focusedGroup_)) return index;
  }
  if (!layout.firstCard() && !layout.groups().empty()) return 0;
  return std::nullopt;
}

// focusedSticker_ is left as it was, so the card last focused takes the keys again if this group
// is removed.
void LibraryGroupList::focusHeader(std::size_t group) {
  const LibraryGroupsLayout::Group& slot = groupsLayout().groups()[group];
  focusedGroup_ = slot.id;
  update();
  bringIntoSight(slot.header);
}

void LibraryGroupList::bringIntoSight(const QRectF& rect) {
  // The sidebar scrolls it into sight, with room for its ring.
  QScrollArea* area = pane();
  if (area == nullptr) return;
  const QPointF centre = rect.center();
  // The margins reach from the centre past the edges, so the whole rectangle comes into view: a
  // card of 80 x 100 gives margins of 44 and 54.
  area->ensureVisible(static_cast<int>(centre.x()), static_cast<int>(centre.y()),
                      static_cast<int>(rect.width() / 2) + 4,
                      static_cast<int>(rect.height() / 2) + 4);
}

// Returns true when the key is used up, including where there is nowhere to go, so that it does
// not travel on to the parent and scroll the pane. Only keys with no meaning on a header return
// false.
bool LibraryGroupList::headerKey(std::size_t group, int key) {
  const LibraryGroupsLayout& layout = groupsLayout();
  // A copy, so it stays valid if the layout is rebuilt while the key is handled.
  const LibraryGroupsLayout::Group slot = layout.groups()[group];
  const std::size_t groups = layout.groups().size();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      setExpanded(slot.id, !slot.expanded);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      // Left collapses and Right expands, whatever the present state, unlike the toggle above.
      setExpanded(slot.id, key == Qt::Key_Right);
      return true;
    case Qt::Key_Down:
      // A collapsed or empty group has no card to step into, so Down goes on to the next header,
      // and at the last group it does nothing.
      if (slot.expanded && slot.count > 0) {
        focusCard({group, 0});
      } else if (group + 1 < groups) {
        focusHeader(group + 1);
      }
      return true;
    case Qt::Key_Up:
      if (group == 0) return true;
      if (const LibraryGroupsLayout::Group& above = layout.groups()[group - 1];
          above.expanded && above.count > 0) {
        // Up lands on the last card of the group above: with 5 cards that is index 4. The count
        // test keeps the subtraction from wrapping below zero.
        focusCard({group - 1, above.count - 1});
      } else {
        focusHeader(group - 1);
      }
      return true;
    default:
      break;
  }
  if (!movesFocus(key)) return false;
  // Home, End and the page keys go on from the group's first card, or the first shown.
  const auto from = slot.expanded && slot.count > 0
                        ? std::optional(LibraryGroupsLayout::Card{group, 0})
                        : layout.firstCard();
  // With no card shown there is nothing to move to, but the key still counts as handled.
  if (!from) return true;
  if (const auto to = cardForKey(*from, key)) focusCard(*to);
  return true;
}

// Works like headerKey() for a focused card: moving keys are tried first, then Enter places the
// sticker and Space selects it.
bool LibraryGroupList::cardKey(LibraryGroupsLayout::Card card, int key) {
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    // Between a group's rows and the next group's the keys stop at the next group's header.
    const bool up = key == Qt::Key_Up;
    const auto next = groupsLayout().cardNextTo(
        card, up ? LibraryGroupsLayout::Step::up : LibraryGroupsLayout::Step::down);
    // From the top row Up goes to the card's own header, and from the last row Down goes to the
    // next group's header. Below the last group the focus stays put.
    if (!next || next->group != card.group) {
      if (up) {
        focusHeader(card.group);
      } else if (card.group + 1 < groupsLayout().groups().size()) {
        focusHeader(card.group + 1);
      }
      return true;
    }
  }
  if (movesFocus(key)) {
    // Where no card lies in that direction the focus stays, and the current card is scrolled back
    // into sight.
    focusCard(cardForKey(card, key).value_or(card));
    return true;
  }
  const Uuid id = commands_.state().library()[card.group].stickers[card.sticker].id;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      commands_.placeSticker(id);
      return true;
    case Qt::Key_Space:
      commands_.selectSticker(id);
      return true;
    default:
      return false;
  }
}

void LibraryGroupList::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The keypad flag is ignored so that arrows on the numeric pad work too; with Shift, Ctrl or
  // another modifier the key goes to the base class.
  if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // The keys move the focus: it shows, as after Tab.
    if (movesFocus(key)) window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // Either a header or a card gets the key, never both; one that neither uses reaches the base
    // class and from there the parent.
    if (const auto header = focusedHeader()) {
      if (headerKey(*header, key)) return;
    } else if (const auto card = focusedCard()) {
      if (cardKey(*card, key)) return;
    }
  }
  QWidget::keyPressEvent(event);
}

void LibraryGroupList::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // A click focuses what it lands on; from the keyboard the focused header or card comes into
  // sight.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
      reason != Qt::ShortcutFocusReason) {
    return;
  }
  if (const auto header = focusedHeader()) {
    focusHeader(*header);
  } else if (const auto card = focusedCard()) {
    focusCard(*card);
  }
}

void LibraryGroupList::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Takes away the focus ring.
  update();
}

// The caller owns the menu. Its actions hold the group's id rather than the index, because the
// library may change while the menu is open.
std::unique_ptr<QMenu> LibraryGroupList::groupMenu(std::size_t group) {
  const StickerLibrary& library = commands_.state().library();
  if (group >= library.size()) return nullptr;
  const Uuid id = library[group].id;
  auto menu = std::make_unique<QMenu>(this);
  addItem(*menu, QStringLiteral("Rename\u2026"), QStringLiteral("pencil"),
          [this, id] { commands_.renameGroup(id, this); });
  addItem(*menu, QStringLiteral("Save Group as Library\u2026"),
          QStringLiteral("square.and.arrow.up"), [this, id] { commands_.saveGroup(id); });
  menu->addSeparator();
  addItem(*menu, QStringLiteral("Remove Group"), QStringLiteral("folder.badge.minus"),
          [this, id] { commands_.removeGroup(id); });
  return menu;
}

std::unique_ptr<QMenu> LibraryGroupList::stickerMenu(std::size_t group, std::size_t index) {
  const StickerLibrary& library = commands_.state().library();
  if (group >= library.size() || index >= library[group].stickers.size()) return nullptr;
  const Sticker& sticker = library[group].stickers[index];
  const Uuid id = sticker.id;
  auto menu = std::make_unique<QMenu>(this);
  addItem(*menu, QStringLiteral("Rename\u2026"), QStringLiteral("pencil"),
          [this, id] { commands_.renameSticker(id, this); });
  addItem(*menu, QStringLiteral("Save as .glim\u2026"), QStringLiteral("square.and.arrow.up"),
          [this, id] { commands_.exportSticker(id); });
  addItem(*menu, QStringLiteral("Retrace Cut Path"), QStringLiteral("scissors"), [this, id] {
    commands_.retraceSticker(id);
  })->setEnabled(sticker.fileURL.has_value());
  // These pointers lead into the library and serve only while the menu is built; the actions below
  // copy the ids.
  std::vector<const StickerGroup*> others;
  for (const StickerGroup& candidate : library) {
    // Groups that already hold the sticker are no destination; when no other group is left, the
    // submenu is not added at all.
    const bool holds = std::any_of(candidate.stickers.begin(), candidate.stickers.end(),
                                   [&id](const Sticker& held) { return held.id == id; });
    if (!holds) others.push_back(&candidate);
  }
  if (!others.empty()) {
    menu->addSeparator();
    QMenu* move = menu->addMenu(QStringLiteral("Move to Group"));
    for (const StickerGroup* target : others) {
      const Uuid targetID = target->id;
      // Qt reads an ampersand in a menu title as a shortcut mark, so a group's name goes through
      // literalMenuText() first.
      QAction* item = move->addAction(literalMenuText(QString::fromStdString(target->name)));
      connect(item, &QAction::triggered, item,
              [this, id, targetID] { commands_.moveSticker(id, targetID); });
    }
  }
  menu->addSeparator();
  addItem(*menu, QStringLiteral("Remove from Library"), QStringLiteral("trash"),
          [this, id] { commands_.removeSticker(id); });
  return menu;
}

void LibraryGroupList::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu;
  QPoint at = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // The menu key opens the menu of the header or card the keys are on, below it.
    QRectF under;
    if (const auto header = focusedHeader()) {
      menu = groupMenu(*header);
      under = groupsLayout().groups()[*header].header;
    } else if (const auto card = focusedCard()) {
      menu = stickerMenu(card->group, card->sticker);
      under = groupsLayout().groups()[card->group].thumbRect(card->sticker);
    }
    // Offset 12 points from the left edge of the focused header or card. If nothing has the keys
    // there is no menu, and the method returns before this position is used.
    at = mapToGlobal(under.bottomLeft().toPoint() + QPoint(12, 0));
  } else {
    const auto hit = groupsLayout().hitTest(event->pos());
    if (hit.kind == LibraryGroupsLayout::Hit::Kind::header) menu = groupMenu(hit.group);
    if (hit.kind == LibraryGroupsLayout::Hit::Kind::thumb) {
      menu = stickerMenu(hit.group, hit.sticker);
    }
  }
  if (!menu) return;
  // The open menu may swallow the release, and a press left over would turn the next move or
  // release into a drag or click.
  press_.reset();
  // exec() blocks until the menu closes, after which the unique pointer deletes it.
  menu->exec(at);
}

// Handles the two drop marks together: one group's highlight, or the list as a whole for files.
// The listener is told only when the list-wide state really changes, although drag moves call this
// continually.
void LibraryGroupList::setDropTarget(std::optional<Uuid> groupID, bool fileDragOverList) {
  if (dropTargetGroup_ != groupID) {
    dropTargetGroup_ = groupID;
    update();
  }
  if (fileDragOverList_ != fileDragOverList) {
    fileDragOverList_ = fileDragOverList;
    if (fileDragOverListChanged_) fileDragOverListChanged_(fileDragOverList);
  }
}

void LibraryGroupList::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData& data = *event->mimeData();
  // Only the kind of data is judged here; dragMoveEvent() decides whether the place under the
  // pointer will take it.
  if (!carriesFiles(data) && !carriesSticker(data)) return event->ignore();
  event->acceptProposedAction();
}

void LibraryGroupList::dragMoveEvent(QDragMoveEvent* event) {
  const QMimeData& data = *event->mimeData();
  const bool files = carriesFiles(data);
  const auto group = groupsLayout().groupAt(event->position());
  if (group) {
    // Over a group both files and stickers are welcome, and the list-wide mark goes off.
    setDropTarget(commands_.state().library()[*group].id, false);
    return event->acceptProposedAction();
  }
  // Between groups only files are taken, by the sidebar as a whole.
  setDropTarget(std::nullopt, files);
  if (files) return event->acceptProposedAction();
  event->ignore();
}

void LibraryGroupList::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  setDropTarget(std::nullopt, false);
}

void LibraryGroupList::dropEvent(QDropEvent* event) {
  // No leave event follows a drop, so the marks are cleared here.
  setDropTarget(std::nullopt, false);
  const QMimeData& data = *event->mimeData();
  const QStringList files = droppedFilePaths(data);
  const auto group = groupsLayout().groupAt(event->position());
  std::optional<Uuid> groupID;
  if (group) groupID = commands_.state().library()[*group].id;
  bool accepted = false;
  // Files come first when the data also carries text. Outside a group they are imported with no
  // group id, whereas a sticker needs a group and is accepted only if dropSticker() agrees.
  if (!files.isEmpty()) {
    commands_.importFiles(files, groupID);
    accepted = true;
  } else if (groupID) {
    accepted = commands_.dropSticker(data, *groupID);
  }
  if (!accepted) return event->ignore();
  event->acceptProposedAction();
}

}  // namespace glimra
