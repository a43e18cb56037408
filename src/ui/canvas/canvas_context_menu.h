#pragma once

#include <QString>
#include <vector>

namespace glimra {

// What the canvas's context menu depends on.
struct CanvasMenuInputs {
  bool clipboardHasPlacements = false;
  bool layoutLocked = false;
  bool hasUnpackedStickersRemaining = false;
  bool libraryHasStickers = false;
  bool showCutPreview = true;
  bool showBackground = true;
  bool showRulers = true;
};

struct CanvasMenuItem {
  enum class Action {
    separator,
    paste,
    pack,
    shufflePack,
    fitSheet,
    actualSize,
    toggleCutPreview,
    toggleBackground,
    toggleRulers
  };

  Action action = Action::separator;
  QString label;
  bool enabled = true;

  friend bool operator==(const CanvasMenuItem&, const CanvasMenuItem&) = default;
};

// The menu of the empty canvas, top to bottom. A locked layout has no pack items at all;
// an empty library shows them disabled.
std::vector<CanvasMenuItem> canvasMenuItems(const CanvasMenuInputs& inputs);

}  // namespace glimra
