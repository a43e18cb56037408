/*
 * Computes where the window's three panes and their two drag grips lie. Widths are first limited
 * to their ranges, then reduced if the canvas would get too little, and last rounded to whole
 * pixels.
 */
#include "ui/mainwindow/pane_layout.h"

#include <algorithm>
#include <cmath>

namespace glimra {

double limitedLibraryWidth(double width) {
  return std::clamp(width, panes::libraryMinWidth, panes::libraryMaxWidth);
}

double limitedInspectorWidth(double width) {
  return std::clamp(width, panes::inspectorMinWidth, panes::inspectorMaxWidth);
}

double gripDragWidth(GripEdge edge, double startValue, double translation) {
  return edge == GripEdge::trailing ? startValue + translation : startValue - translation;
}

PaneGeometry layoutPanes(QSize size, double libraryWidth, double inspectorWidth) {
  double library = limitedLibraryWidth(libraryWidth);
  double inspector = limitedInspectorWidth(inspectorWidth);
  // Positive when the canvas falls short. At 980 wide with 320 and 350 the canvas has 310, so 80
  // are missing: the inspector gives 50 and reaches 300, the sidebar gives 30 and reaches 290.
  double deficit = panes::canvasMinWidth - (size.width() - library - inspector);
  if (deficit > 0) {
    const double fromInspector = std::min(deficit, inspector - panes::inspectorMinWidth);
    inspector -= fromInspector;
    deficit -= fromInspector;
    library -= std::min(deficit, library - panes::libraryMinWidth);
  }
  const int libraryPx = static_cast<int>(std::lround(library));
  const int inspectorPx = static_cast<int>(std::lround(inspector));
  const int height = size.height();
  // Once both side panes are at their minimums the canvas still keeps its own, so below 870 the
  // inspector runs past the window's right edge.
  const int canvasPx =
      std::max(static_cast<int>(panes::canvasMinWidth), size.width() - libraryPx - inspectorPx);
  PaneGeometry geometry;
  geometry.library = QRect(0, 0, libraryPx, height);
  geometry.canvas = QRect(libraryPx, 0, canvasPx, height);
  geometry.inspector = QRect(libraryPx + canvasPx, 0, inspectorPx, height);
  constexpr int half = panes::gripWidth / 2;
  geometry.libraryGrip = QRect(libraryPx - 1, 0, half + 1, height);
  geometry.inspectorGrip = QRect(geometry.inspector.left() - half, 0, panes::gripWidth, height);
  return geometry;
}

}  // namespace glimra
