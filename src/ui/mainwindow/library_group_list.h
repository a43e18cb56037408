#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/uuid.h"
#include "ui/kit/appearance.h"
#include "ui/kit/work_badge.h"
#include "ui/mainwindow/library_groups_layout.h"
#include "ui/mainwindow/library_sidebar_rules.h"
#include "ui/mainwindow/sidebar_thumbnails.h"
#include "ui/mainwindow/sticker_thumb.h"

class QDrag;
class QMenu;
class QScrollArea;

namespace glimra {

class LibrarySidebarCommands;
class RefreshOnce;

// The library's groups with their thumbnail grids, drawn as one widget inside the sidebar's
// scroll area: only the headers and cards that meet the exposed area are drawn, so a large
// library scrolls as fast as a small one. It handles the clicks, header drags (reordering),
// thumbnail drags, context menus and drops of the groups and their cards.
class LibraryGroupList : public QWidget {
  Q_OBJECT

 public:
  // Runs a drag that has been set up; the default executes it with the platform. Tests and
  // the end-to-end harness put their own in to see and deliver the drag's data.
  using DragRunner = std::function<void(QDrag& drag)>;

  explicit LibraryGroupList(LibrarySidebarCommands& commands, QWidget* parent = nullptr);
  ~LibraryGroupList() override;

  void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }
  // Called with true while a file drag is over the list but over no group, where the whole
  // sidebar is the target.
  void setFileDragOverListChanged(std::function<void(bool)> changed) {
    fileDragOverListChanged_ = std::move(changed);
  }

  const LibraryGroupsLayout& groupsLayout();
  const std::set<Uuid>& collapsed() const { return collapsed_; }
  void setExpanded(const Uuid& groupID, bool expanded);
  const GroupReorderDrag& reorderDrag() const { return reorderDrag_; }
  std::optional<double> insertionLine();

  // The context menus of a group header and of a sticker card (by position in the library).
  std::unique_ptr<QMenu> groupMenu(std::size_t group);
  std::unique_ptr<QMenu> stickerMenu(std::size_t group, std::size_t sticker);

  // The sticker whose card holds the keyboard focus while the list has it: the arrow keys
  // move it from card to card, Home and End to the first and last card, Page Up and Down by
  // about the pane's height; Return places the sticker (as a double click does) and Space
  // selects it (as a click does).
  std::optional<Uuid> focusedSticker() const { return focusedSticker_; }
  // The group whose header holds the keyboard focus instead of a card: Up from a group's top
  // row and Down from the row above reach it (a collapsed group shows only its header);
  // Space and Return fold or unfold it, Left folds and Right unfolds it, and the menu key
  // opens its menu.
  std::optional<Uuid> focusedGroup() const { return focusedGroup_; }

  // Every thumbnail asked for has arrived (or failed).
  bool areThumbnailsSettled() const { return thumbnails_.isSettled(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Press {
    QPoint position;
    LibraryGroupsLayout::Hit hit;
    Uuid id;  // the pressed group's or sticker's ID
  };

  void markStale();
  void relayout();
  // The badges of the Remove Background runs over their stickers' cards.
  void placeRemovalBadges();
  void startStickerDrag(const Uuid& stickerID);
  void setHovered(std::optional<Uuid> stickerID);
  // The focused card, after the focused sticker went or its group closed: the selected
  // sticker's card if it shows, else the first card.
  std::optional<LibraryGroupsLayout::Card> focusedCard();
  void focusCard(LibraryGroupsLayout::Card card);
  // The header that holds the focus, by group index; nothing while a card holds it. With no
  // card shown, the first header.
  std::optional<std::size_t> focusedHeader();
  void focusHeader(std::size_t group);
  // Take a key the focused header or card answers; false for one they leave.
  bool headerKey(std::size_t group, int key);
  bool cardKey(LibraryGroupsLayout::Card card, int key);
  // Brings `rect` of the list into the pane's sight, with room for its ring.
  void bringIntoSight(const QRectF& rect);
  // Where a key that moves the focus takes it from `from`; nothing past either end.
  std::optional<LibraryGroupsLayout::Card> cardForKey(LibraryGroupsLayout::Card from, int key);
  // The scrolled pane the list lies in, if any.
  QScrollArea* pane() const;
  void setDropTarget(std::optional<Uuid> groupID, bool fileDragOverList);
  QImage symbol(const QString& name, qreal size, const QColor& color);
  const QImage& cardChrome(const StickerThumb& thumb, QSizeF size, Appearance appearance);

  LibrarySidebarCommands& commands_;
  SidebarThumbnails thumbnails_;
  LibraryGroupsLayout layout_;
  RefreshOnce* relayout_;
  std::set<Uuid> collapsed_;
  GroupReorderDrag reorderDrag_;
  double dragTranslation_ = 0;
  std::optional<Press> press_;
  std::optional<Uuid> hoveredSticker_;
  std::optional<Uuid> focusedSticker_;
  std::optional<Uuid> focusedGroup_;
  std::optional<Uuid> dropTargetGroup_;
  bool fileDragOverList_ = false;
  DragRunner dragRunner_;
  std::function<void(bool)> fileDragOverListChanged_;
  std::map<QString, QImage> symbols_;  // drawn symbols by name, size and colour
  std::map<int, QImage> chromes_;      // card chrome by look, for cards of chromeSize_
  QSizeF chromeSize_;
  qreal chromeRatio_ = 1;
  WorkBadges removalBadges_{*this};
};

}  // namespace glimra
