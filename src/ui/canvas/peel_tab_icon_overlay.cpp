/*
 * Places the peel glyph on a tab. PeelTabIconGeometry::of turns the tab's millimetre content box
 * into a rectangle about the origin, a centre and an angle; drawPeelTabIcon moves and turns the
 * painter by these and draws the glyph there. PeelTabIconOverlay::draw passes its whole scene on
 * to the viewport overlay.
 */
#include "ui/canvas/peel_tab_icon_overlay.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/sheet_units.h"
#include "ui/canvas/peel_glyph.h"
#include "ui/canvas/viewport_peel_tab_icon_overlay.h"

namespace glimra {
namespace {

constexpr double kMinimumIconHeight = 8;
constexpr double kMinimumBoxSide = 4;
constexpr double kBoxEnlargement = 1.5;
// The glyph's width to its height.
constexpr double kIconAspect = 0.7775;

}  // namespace

PeelTabIconGeometry PeelTabIconGeometry::of(const ResolvedPeelTab& tab, const Placement& placement,
                                            double zoom) {
  const double w = tab.contentBoxSizeMM.width * kSheetPointsPerMM * zoom;
  const double h = tab.contentBoxSizeMM.height * kSheetPointsPerMM * zoom;
  // A box 10 by 20 units gives 1.5 * 10 = 15 high and 0.7775 * 15 = 11.66 wide; one 4 by 20 would
  // give 6, so the minimum of 8 holds.
  const double height = std::max(
      kMinimumIconHeight,
      kBoxEnlargement * std::min(std::max(w, kMinimumBoxSide), std::max(h, kMinimumBoxSide)));
  const double width = kIconAspect * height;
  const Point centre = placement.sheetPoint(tab.contentCenterNormalized);
  // On an unturned placement an outward angle of pi/2 (down, with y growing downwards) comes out
  // as 0.
  return {QRectF(-width / 2, -height / 2, width, height), QPointF(centre.x, centre.y),
          placement.rotation + tab.outwardAngle - std::numbers::pi / 2};
}

bool PeelTabIconGeometry::isDrawable() const {
  return std::isfinite(angle) && std::isfinite(centre.x()) && std::isfinite(centre.y()) &&
         rect.isValid();
}

QRectF PeelTabIconGeometry::bounds() const {
  QTransform turn;
  // Qt applies the last operation first: the rectangle turns about the origin, then moves to the
  // centre.
  turn.translate(centre.x(), centre.y());
  turn.rotateRadians(angle);
  return turn.mapRect(rect).adjusted(-1, -1, 1, 1);
}

void drawPeelTabIcon(QPainter& painter, const ResolvedPeelTab& tab, const Placement& placement,
                     double zoom) {
  const PeelTabIconGeometry icon = PeelTabIconGeometry::of(tab, placement, zoom);
  if (!icon.isDrawable()) return;
  painter.save();
  painter.translate(icon.centre);
  painter.rotate(icon.angle * 180 / std::numbers::pi);
  PeelGlyph::paint(painter, icon.rect);
  painter.restore();
}

void PeelTabIconOverlay::draw(QPainter& painter) const {
  // In sheet points the sheet is its own viewport: origin at the corner, no zoom.
  ViewportPeelTabIconOverlay{scene, placements, Point{0, 0}, 1}.draw(painter);
}

}  // namespace glimra
