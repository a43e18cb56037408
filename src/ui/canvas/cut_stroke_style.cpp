/*
 * Draws a placement's cut lines as stroked rings. strokePlacementCuts decides whether the
 * placement draws at all and takes or resolves its cuts; for each one isHighlighted and cutPen
 * turn selection and cut kind into a pen. Widths and dashes come from the style, which the caller
 * scales beforehand with dividedBy.
 */
#include "ui/canvas/cut_stroke_style.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <optional>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_scene.h"
#include "ui/canvas/ring_stroke.h"
#include "ui/kit/color.h"

namespace glimra {
namespace {

constexpr double kPerfOpacity = 0.9;
constexpr double kKissOpacity = 0.85;
constexpr double kMiterLimit = 10;

bool isHighlighted(const SheetScene& scene, const Placement& placement,
                   const ResolvedPlacementCut& cut) {
  if (!scene.selection.contains(placement.id)) return false;
  const auto& selectedLayer = scene.selectedCutLayerID;
  return !cut.sourceLayerID || !selectedLayer || *cut.sourceLayerID == *selectedLayer;
}

QPen cutPen(const ResolvedPlacementCut& cut, bool highlighted, const CutStrokeStyle& style) {
  // The cut colours are fixed: the same in either look.
  const Color& color = cut.perfCut ? Color::perfCutStroke() : Color::kissCutStroke();
  const double opacity = cut.perfCut ? kPerfOpacity : kKissOpacity;
  const double width = cut.perfCut ? (highlighted ? style.perfHighlightedWidth : style.perfWidth)
                                   : (highlighted ? style.kissHighlightedWidth : style.kissWidth);
  // Flat caps keep the dashes at their set length. Square ones would add half the width at each
  // end, 2.4 in all on a highlighted perforation, and close the gap of 2.
  QPen pen(color.withOpacity(opacity).resolved(Appearance::light), width, Qt::SolidLine,
           Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(kMiterLimit);
  if (cut.perfCut && width > 0) {
    // Qt measures dashes in line widths.
    pen.setDashPattern({style.dashLength / width, style.dashGap / width});
    pen.setDashOffset(0);
  }
  return pen;
}

}  // namespace

CutStrokeStyle CutStrokeStyle::dividedBy(double factor) const {
  // The values are matched to the fields by position, so they must follow the order of
  // declaration. The factor must not be zero; 0.5 doubles a kiss width of 1.2 to 2.4.
  return {kissWidth / factor,  kissHighlightedWidth / factor,
          perfWidth / factor,  perfHighlightedWidth / factor,
          dashLength / factor, dashGap / factor};
}

void strokePlacementCuts(QPainter& painter, const SheetScene& scene, const Placement& placement,
                         const Placement& drawnThrough, const CutStrokeStyle& style,
                         const std::vector<ResolvedPlacementCut>* cuts) {
  if (!placement.visible) return;
  const Sticker* sticker = scene.sticker(placement.stickerID);
  if (!sticker) return;
  // The path editor draws the edited sticker's outline itself.
  if (scene.pathEditStickerID == sticker->id) return;
  const std::vector<ResolvedPlacementCut> resolved =
      cuts ? std::vector<ResolvedPlacementCut>()
           : PlacementCutResolver::resolvedCuts(placement, *sticker);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Given cuts are used even when the list is empty; only a null pointer has them resolved.
  for (const ResolvedPlacementCut& cut : cuts ? *cuts : resolved) {
    if (cut.path.nodeCount() < 2) continue;
    strokeRings(painter, cut.path, drawnThrough,
                cutPen(cut, isHighlighted(scene, placement, cut), style));
  }
  painter.restore();
}

}  // namespace glimra
