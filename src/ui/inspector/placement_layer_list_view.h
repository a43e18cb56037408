#pragma once

#include <QWidget>
#include <optional>
#include <set>
#include <vector>

#include "ui/inspector/placement_list_rows.h"
#include "ui/inspector/symbol_cache.h"
#include "ui/kit/window_context.h"

class QScrollArea;

namespace glimra {

class AppState;
class LibraryManager;
class UndoManager;

// The sheet's placements as rows, topmost first: a click selects, the row's buttons duplicate,
// hide or delete, its menu copies, exports and removes the background, and dragging a row
// changes the stacking order. The rows are drawn by this one widget and updated in place.
// From the keyboard the list is one Tab stop: the arrow keys select the row above or below,
// and the menu key opens the selected row's menu, which holds what its buttons do.
class PlacementLayerListView : public QWidget {
  Q_OBJECT

 public:
  enum class Button { duplicate, visibility, remove };

  explicit PlacementLayerListView(const WindowContext& edit, QWidget* parent = nullptr);

  // Takes the state's placements again; repaints only when a row changed.
  void refresh();

  const std::vector<PlacementListRow>& rows() const { return rows_; }
  std::optional<Uuid> draggingID() const { return draggingID_; }
  std::optional<std::size_t> dragInsertIndex() const { return dragInsertIndex_; }
  // The insertion marker's top, while a drop would change the order.
  std::optional<int> markerTop() const;
  // Where a row's button sits, in this widget's coordinates.
  QRect buttonRect(std::size_t row, Button button) const;
  QRect rowRect(std::size_t row) const;

  void selectRow(std::size_t row);
  // The row the keys act on while the list has the focus; none when the list is empty.
  std::optional<std::size_t> keyRow() const;
  void press(std::size_t row, Button button);
  // The row's context menu, with its actions wired; the caller owns it.
  class QMenu* contextMenu(std::size_t row, QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::optional<Button> buttonAt(std::size_t row, QPoint point) const;
  void endDrag();
  // The row of the placement being dragged, if it is still listed.
  std::optional<std::size_t> draggedRow() const;
  std::optional<std::size_t> rowOf(const Uuid& placementID) const;
  std::optional<std::size_t> firstSelectedRow() const;

  AppState& state_;
  LibraryManager& library_;
  UndoManager& undoManager_;
  std::vector<PlacementListRow> rows_;
  std::optional<Uuid> pressedID_;
  QPoint pressPoint_;
  std::optional<Uuid> draggingID_;
  int dragTranslation_ = 0;
  std::optional<std::size_t> dragInsertIndex_;
  std::optional<Uuid> hoveredID_;
  std::optional<Button> hoveredButton_;
  // The placement the keys are on: by ID, as the rows are rebuilt when the sheet changes.
  std::optional<Uuid> keyID_;
  SymbolCache symbols_;
};

// The list in a short scrolling box that keeps the first selected row in view.
class PlacementLayerScrollView : public QWidget {
  Q_OBJECT

 public:
  explicit PlacementLayerScrollView(const WindowContext& edit, QWidget* parent = nullptr);

  void refresh();
  PlacementLayerListView* list() const { return list_; }
  QScrollArea* scrollArea() const { return scroll_; }

  static constexpr int maximumHeight = 158;

 private:
  void scrollToSelection(bool animated);

  AppState& state_;
  QScrollArea* scroll_;
  PlacementLayerListView* list_;
  std::vector<Uuid> shownIDs_;
  std::set<Uuid> shownSelection_;
  bool shown_ = false;
};

}  // namespace glimra
