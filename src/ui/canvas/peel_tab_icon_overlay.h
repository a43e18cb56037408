#pragma once

#include <QPainter>
#include <QRectF>
#include <vector>

#include "model/placement.h"
#include "model/resolved_peel_tab.h"

namespace glimra {

struct SheetScene;

// Marks each visible placement that has a peel tab with the peel glyph inside the tab's
// content box, in sheet points; the icons grow and shrink with the sheet.
struct PeelTabIconOverlay {
  const SheetScene& scene;
  const std::vector<Placement>& placements;  // in document order

  void draw(QPainter& painter) const;
};

// The icon of one placement's tab, for a placement given in the painter's units at `zoom`
// painter units per sheet point: never under 8 units high, else 1.5 times the content box's
// shorter side, turned so that a tab pointing down the sheet gets an upright icon.
void drawPeelTabIcon(QPainter& painter, const ResolvedPeelTab& tab, const Placement& placement,
                     double zoom);

// Where drawPeelTabIcon puts the icon: its rectangle about the origin, centre and angle.
struct PeelTabIconGeometry {
  QRectF rect;  // centred on the origin, before turning
  QPointF centre;
  double angle = 0;  // radians, clockwise on the y-down sheet

  static PeelTabIconGeometry of(const ResolvedPeelTab& tab, const Placement& placement,
                                double zoom);

  // Whether its numbers give an icon to draw.
  bool isDrawable() const;
  // The box of the turned icon, with a unit to spare for its smoothed edge.
  QRectF bounds() const;
};

}  // namespace glimra
