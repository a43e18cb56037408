/*
 * Flattens a widget tree into one reading-order list and walks that list to find where Tab goes
 * next. For each parent, laid-out children are gathered first through nested layouts, then the
 * remaining children are appended by position, and each child is followed at once by its own
 * subtree. The Tab search rebuilds the list on every call, so it keeps no state that could go
 * stale when widgets are added, moved or hidden.
 */
#include "ui/kit/reading_order.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QWidget>
#include <algorithm>
#include <tuple>

namespace glimra {

namespace {

// The items of a box layout in its order, a grid's row by row and each row from the left.
std::vector<QLayoutItem*> itemsInOrder(QLayout& layout) {
  struct Cell {
    int row = 0;
    int column = 0;
    QLayoutItem* item = nullptr;
  };
  std::vector<Cell> cells;
  auto* grid = qobject_cast<QGridLayout*>(&layout);
  for (int index = 0; index < layout.count(); ++index) {
    // In a box layout every item has row 0 and its index as column, so the sort below leaves the
    // order as it is.
    Cell cell{0, index, layout.itemAt(index)};
    if (grid != nullptr) {
      int rowSpan = 0;
      int columnSpan = 0;
      // A grid's index follows insertion, not position: an item added first at row 1 must still
      // come after one added later at row 0.
      grid->getItemPosition(index, &cell.row, &cell.column, &rowSpan, &columnSpan);
    }
    cells.push_back(cell);
  }
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
    return std::tie(a.row, a.column) < std::tie(b.row, b.column);
  });
  std::vector<QLayoutItem*> items;
  for (const Cell& cell : cells) items.push_back(cell.item);
  return items;
}

// Only box and grid layouts keep their items in the order they show them.
bool ordersItsItems(const QLayout* layout) {
  return qobject_cast<const QBoxLayout*>(layout) != nullptr ||
         qobject_cast<const QGridLayout*>(layout) != nullptr;
}

void appendLaidOut(QLayout& layout, std::vector<QWidget*>& widgets) {
  for (QLayoutItem* item : itemsInOrder(layout)) {
    if (QWidget* widget = item->widget()) {
      // A spacer has neither widget nor layout; the null `inner` fails the cast in ordersItsItems
      // and is skipped.
      widgets.push_back(widget);
    } else if (QLayout* inner = item->layout(); ordersItsItems(inner)) {
      appendLaidOut(*inner, widgets);
    }
  }
}

// The children of `parent` that are part of its window, in reading order.
std::vector<QWidget*> childrenInReadingOrder(const QWidget& parent) {
  std::vector<QWidget*> ordered;
  if (ordersItsItems(parent.layout())) appendLaidOut(*parent.layout(), ordered);
  std::vector<QWidget*> unplaced;
  for (QObject* object : parent.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // A child that is a window would otherwise be listed, since menus and dialogs are also QObject
    // children of their parent.
    if (child == nullptr || child->isWindow()) continue;
    if (std::find(ordered.begin(), ordered.end(), child) == ordered.end()) {
      unplaced.push_back(child);
    }
  }
  // Height decides before the left edge does: middles at (300, 10) and (20, 11) come in that
  // order, though the second is further left.
  std::stable_sort(unplaced.begin(), unplaced.end(), [](const QWidget* a, const QWidget* b) {
    const QPoint first = a->geometry().center();
    const QPoint second = b->geometry().center();
    return std::tuple(first.y(), first.x()) < std::tuple(second.y(), second.x());
  });
  ordered.insert(ordered.end(), unplaced.begin(), unplaced.end());
  return ordered;
}

void appendInReadingOrder(const QWidget& parent, std::vector<QWidget*>& widgets) {
  for (QWidget* child : childrenInReadingOrder(parent)) {
    widgets.push_back(child);
    appendInReadingOrder(*child, widgets);
  }
}

}  // namespace

std::vector<QWidget*> widgetsInReadingOrder(QWidget& root) {
  std::vector<QWidget*> widgets;
  appendInReadingOrder(root, widgets);
  return widgets;
}

bool takesTab(const QWidget& widget, const QWidget& window) {
  // The mask is compared whole because StrongFocus and WheelFocus include the TabFocus bit.
  // isVisibleTo ignores whether the window itself is shown, so the answer holds before it opens.
  return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.focusProxy() == nullptr &&
         widget.isVisibleTo(&window) && widget.isEnabled();
}

QWidget* nextTabStop(QWidget& root, const QWidget& from, bool forward) {
  std::vector<QWidget*> widgets = widgetsInReadingOrder(root);
  if (!forward) std::reverse(widgets.begin(), widgets.end());
  const auto at = std::find(widgets.begin(), widgets.end(), &from);
  if (at == widgets.end()) return nullptr;
  const QWidget& window = *root.window();
  const auto takes = [&](const QWidget* widget) { return takesTab(*widget, window); };
  // The widgets after `from`, then round from the first up to it.
  if (const auto next = std::find_if(at + 1, widgets.end(), takes); next != widgets.end()) {
    return *next;
  }
  // From C in A, B, C nothing follows, so A and then B are tried. The range stops before `from`,
  // so reaching `at` means no other stop exists.
  const auto next = std::find_if(widgets.begin(), at, takes);
  return next != at ? *next : nullptr;
}

}  // namespace glimra
