#pragma once

#include <vector>

class QWidget;

namespace glimra {

// The widgets under `root` as a reader meets them, each followed by the widgets inside it. A
// widget's children come in the order its box or grid layout lays them out (a grid row by row),
// which is how the screen shows them however late a child was made; children no such layout
// places (hand-placed panes, overlays) follow by their middles, top to bottom, then left to
// right. Windows under `root` (menus, dialogs) are not part of it.
std::vector<QWidget*> widgetsInReadingOrder(QWidget& root);

// Whether Tab stops at `widget` in `window`: it takes the focus from Tab, is shown and enabled,
// and passes its focus to no other widget.
bool takesTab(const QWidget& widget, const QWidget& window);

// Where Tab (`forward`) or Shift+Tab takes the keys from `from`, a widget under `root`: the next
// widget that takes Tab in reading order, round from the last to the first. Null when `from` is
// not under `root` or nothing else there takes Tab.
QWidget* nextTabStop(QWidget& root, const QWidget& from, bool forward);

}  // namespace glimra
