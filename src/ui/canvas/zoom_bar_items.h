#pragma once

#include <QString>
#include <vector>

namespace glimra {

// What the zoom bar shows of the state.
struct ZoomBarInputs {
  double zoom = 1;
  bool hasSelection = false;
  bool panArmed = false;  // pan mode on, or Space held
  bool showCutPreview = true;
  bool showBackground = true;
  bool layoutLocked = false;
  bool sheetCuts = true;

  friend bool operator==(const ZoomBarInputs&, const ZoomBarInputs&) = default;
};

// The room the zoom bar has on the canvas. In its own look (the full spacing and slider, with
// or without captions) it floats centred and may take the canvas's whole width; a tightened
// look, which stands in only where that one would be cut by the canvas's edges, keeps clear
// of them.
struct ZoomBarRoom {
  int whole = 704;  // the canvas's width
  int clear = 680;  // the widest a tightened look may be
};

// One item of the zoom bar, left to right.
struct ZoomBarItem {
  enum class Kind { button, divider, slider, zoomValue, toggle };
  enum class Action {
    none,
    fitSheet,
    zoomToFitSelection,
    actualSize,
    zoomOut,
    zoomIn,
    panMode,
    cutPreview,
    background,
    layoutLock
  };

  Kind kind = Kind::divider;
  Action action = Action::none;
  QString symbol;
  QString caption;
  QString help;
  QString text;  // the zoom value
  bool enabled = true;
  bool active = false;  // a toggle that is on
  bool shown = true;

  friend bool operator==(const ZoomBarItem&, const ZoomBarItem&) = default;
};

// Always the same fifteen items in the same order; what changes is their state.
std::vector<ZoomBarItem> zoomBarItems(const ZoomBarInputs& inputs);

// The factor of one zoom-bar step.
inline constexpr double kZoomStep = 1.25;
// One zoom-bar step out or in: by 1.25, kept within 0.1...4.0.
double zoomedOut(double zoom);
double zoomedIn(double zoom);
// The zoom as a whole percentage: "125%".
QString zoomValueText(double zoom);

}  // namespace glimra
