#pragma once

#include <QPainter>
#include <vector>

#include "geometry/resolved_placement_cut.h"
#include "model/placement.h"

namespace glimra {

struct SheetScene;

// Line widths and the perforation dash of the cut overlays, in the units of the painter
// they are drawn with.
struct CutStrokeStyle {
  double kissWidth = 1.2;
  double kissHighlightedWidth = 2.88;
  double perfWidth = 1.0;
  double perfHighlightedWidth = 2.4;
  double dashLength = 4;
  double dashGap = 2;

  // Every length divided by `factor`.
  CutStrokeStyle dividedBy(double factor) const;

  friend bool operator==(const CutStrokeStyle&, const CutStrokeStyle&) = default;
};

// Strokes the resolved cuts of `placement` placed through `drawnThrough` (the placement
// itself, or its copy in another frame). Hidden placements, placements whose sticker is
// missing and placements of the sticker in path editing draw nothing; a cut of fewer than two
// nodes is skipped. On a selected placement, the cuts of the selected cut layer (all of them
// when no layer is selected) and cuts of no layer are drawn wide. `cuts` are the placement's
// resolved cuts when the caller already has them; otherwise they are resolved here.
void strokePlacementCuts(QPainter& painter, const SheetScene& scene, const Placement& placement,
                         const Placement& drawnThrough, const CutStrokeStyle& style,
                         const std::vector<ResolvedPlacementCut>* cuts = nullptr);

}  // namespace glimra
