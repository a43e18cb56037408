/*
 * Turns a snapshot of the canvas state into the zoom bar's list of items, and works out the zoom
 * of one step out or in. The list is built afresh from its inputs on each call and keeps nothing
 * between calls, so two results can be compared to see what changed.
 */
#include "ui/canvas/zoom_bar_items.h"

#include <algorithm>

#include "platform/number_text.h"
#include "state/canvas_view.h"

namespace glimra {
namespace {

using Kind = ZoomBarItem::Kind;
using Action = ZoomBarItem::Action;

// The initializers follow the order of ZoomBarItem's fields, so a field added in the middle shifts
// them. The empty braces are the text, which a button does not use.
ZoomBarItem button(Action action, const char* symbol, const char* caption, const char* help,
                   bool enabled = true) {
  return {Kind::button,
          action,
          QString::fromLatin1(symbol),
          QString::fromLatin1(caption),
          QString::fromLatin1(help),
          {},
          enabled};
}

// The literal true is `enabled`: a toggle is never greyed out here, only hidden through `shown`.
ZoomBarItem toggle(Action action, const char* symbol, const char* caption, const char* help,
                   bool active, bool shown = true) {
  return {Kind::toggle,
          action,
          QString::fromLatin1(symbol),
          QString::fromLatin1(caption),
          QString::fromLatin1(help),
          {},
          true,
          active,
          shown};
}

// A default ZoomBarItem is a divider already.
ZoomBarItem divider() {
  return {};
}

}  // namespace

std::vector<ZoomBarItem> zoomBarItems(const ZoomBarInputs& in) {
  ZoomBarItem slider{Kind::slider, Action::none, {}, {}, QStringLiteral("Sheet zoom")};
  ZoomBarItem value{Kind::zoomValue,       Action::none, {}, {}, QStringLiteral("Current zoom"),
                    zoomValueText(in.zoom)};
  // Without sheet cuts the cut toggle stays in the list with `shown` false, so the positions of
  // the items after it do not move.
  return {
      button(Action::fitSheet, "arrow.up.left.and.arrow.down.right", "Fit", "Fit Sheet"),
      button(Action::zoomToFitSelection, "viewfinder", "Selection", "Zoom to Fit Selection",
             in.hasSelection),
      button(Action::actualSize, "1.square", "Actual", "Actual Size"),
      divider(),
      button(Action::zoomOut, "minus.magnifyingglass", "Out", "Zoom Out"),
      slider,
      button(Action::zoomIn, "plus.magnifyingglass", "In", "Zoom In"),
      value,
      divider(),
      toggle(Action::panMode, "arrow.up.and.down.and.arrow.left.and.right", "Pan", "Pan sheet",
             in.panArmed),
      divider(),
      toggle(Action::cutPreview, "scissors", "Cut", "Toggle cut preview", in.showCutPreview,
             in.sheetCuts),
      toggle(Action::background, "photo", "BG", "Toggle background", in.showBackground),
      divider(),
      toggle(Action::layoutLock, in.layoutLocked ? "lock.fill" : "lock.open", "Lock",
             "Lock layout and cuts", in.layoutLocked),
  };
}

// At the limit a step is cut short, so the next step in does not lead back: 0.11 goes to 0.1, and
// from there to 0.125.
double zoomedOut(double zoom) {
  return std::max(zoom / kZoomStep, CanvasView::kMinimumZoom);
}

// Cut short in the same way at the top: 3.5 would become 4.375 and stops at 4.0.
double zoomedIn(double zoom) {
  return std::min(zoom * kZoomStep, CanvasView::kMaximumZoom);
}

QString zoomValueText(double zoom) {
  return QString::fromStdString(formatFixed(zoom * 100, 0)) + QLatin1Char('%');
}

}  // namespace glimra
