#pragma once

#include <QRect>
#include <QSize>

namespace glimra {

// The widths of the main window's three panes and the rules that keep them in range. The
// sidebar's width is the user's and outlives the process; the inspector's starts afresh in
// every window; the canvas takes what is left.
namespace panes {
inline constexpr double libraryMinWidth = 180;
inline constexpr double libraryMaxWidth = 800;
inline constexpr double libraryDefaultWidth = 320;
inline constexpr double inspectorMinWidth = 300;
inline constexpr double inspectorMaxWidth = 480;
inline constexpr double inspectorStartWidth = 350;
inline constexpr double canvasMinWidth = 390;
inline constexpr int windowMinWidth = 980;
inline constexpr int windowMinHeight = 528;
// The inspector grip's strip, centred on the boundary between the canvas and the inspector. The
// sidebar's grip takes only the canvas's half of it and one point of the sidebar: the sidebar's
// scroll bar stands at its edge, under what would be the other half.
inline constexpr int gripWidth = 24;
// A press must move this far before it becomes a drag of the grip.
inline constexpr double gripDragThreshold = 10;
}  // namespace panes

inline constexpr const char* librarySidebarWidthKey = "librarySidebarWidth";

double limitedLibraryWidth(double width);
double limitedInspectorWidth(double width);

// Which edge of its pane a grip sits on: the sidebar's right (trailing) edge, the
// inspector's left (leading) edge.
enum class GripEdge { leading, trailing };

// The pane width a drag asks for: the width when the drag began, moved by the pointer's
// horizontal travel since then; a leading grip grows as the pointer moves left.
double gripDragWidth(GripEdge edge, double startValue, double translation);

// Where the panes and their grips lie in a window content of `size`.
struct PaneGeometry {
  QRect library;
  QRect canvas;
  QRect inspector;
  QRect libraryGrip;
  QRect inspectorGrip;
  friend bool operator==(const PaneGeometry&, const PaneGeometry&) = default;
};

// The sidebar and the inspector at their (limited) widths and the canvas in between, never
// narrower than its minimum: when the window is too narrow for all three, the inspector and
// then the sidebar give way, down to their minimums.
PaneGeometry layoutPanes(QSize size, double libraryWidth, double inspectorWidth);

}  // namespace glimra
