#pragma once

#include "model/cut_path.h"
#include "model/geometry_types.h"

namespace glimra {

// The geometry of a peel tab on one perforated outline, in the sticker's unit box: never
// stored, recomputed whenever a placement's cuts are resolved.
struct ResolvedPeelTab {
  CutPath perfPath;               // one closed subpath: the outline with the tab bulging out of it
  CutPath kissChord;              // one open subpath: the stretch of outline across the tab's base
  Point contentCenterNormalized;  // where the peel glyph is drawn
  Size contentBoxSizeMM;
  double tangentAngle = 0;          // radians, direction of the chord from its start to its end
  double outwardAngle = 0;          // radians, the tab's outward normal
  bool attachesOnLeftSide = false;  // the tab's base lies in the left half of the box

  friend bool operator==(const ResolvedPeelTab&, const ResolvedPeelTab&) = default;
};

}  // namespace glimra
