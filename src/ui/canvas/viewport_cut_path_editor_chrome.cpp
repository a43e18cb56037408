/*
 * Draws the cut-path editor on the canvas and reports the area that its gestures can alter. An
 * EditContext gathered from the application state feeds both jobs, so drawing and area are worked
 * out from the same paths. Path points are normalized to the placement, and a screen placement
 * built from sheet origin and zoom turns them into canvas points; pen widths and handle sizes are
 * canvas points already and do not scale. Painting runs from back to front, with the ghost lowest
 * and the node marquee on top.
 */
#include "ui/canvas/viewport_cut_path_editor_chrome.h"

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/deferred_cut_resolver.h"
#include "state/app_state.h"
#include "ui/canvas/cut_path_anchor_sprites.h"
#include "ui/canvas/cut_path_editor_hits.h"
#include "ui/canvas/ring_stroke.h"
#include "ui/canvas/screen_placement.h"
#include "ui/canvas/viewport_selection_chrome.h"
#include "ui/kit/color.h"

namespace glimra {
namespace {

// Beyond the outlines' points: the widest anchor, half the widest pen with its mitred
// corners, and the smoothed edge.
constexpr double kChangingAreaRoom = 16;

QPointF toQ(Point p) {
  return {p.x, p.y};
}

// Flat caps keep dashes at their stated length: Qt's default square cap would lengthen each one by
// the pen's width and eat into the gaps.
QPen strokePen(const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

// Qt counts dash patterns in pen widths, hence the division: a dash of 4 with a pen of 1.5 becomes
// about 2.67 widths, which is 4 points again. The width must not be zero.
QPen dashedPen(const QColor& color, double width, double dash, double gap) {
  QPen pen = strokePen(color, width);
  pen.setDashPattern({dash / width, gap / width});
  return pen;
}

// Resolved for the light appearance whatever the interface uses, as is the orange below.
QColor cutColor(bool perfCut, double opacity) {
  const Color& color = perfCut ? Color::perfCutStroke() : Color::kissCutStroke();
  return color.withOpacity(opacity).resolved(Appearance::light);
}

QColor orange(double opacity = 1) {
  return Color::signalOrange().withOpacity(opacity).resolved(Appearance::light);
}

// The layer's outline at the placement's size from `cuts`, or what stands in for it.
std::optional<CutPath> outlineOf(DeferredCutResolver& cuts, const Placement& placement,
                                 const Sticker& sticker, const Uuid& layerID) {
  // Kept in a local because the loop walks data reached through the answer; a temporary in the
  // loop's range could be gone before the first pass.
  const DeferredCutResolver::Answer answer =
      cuts.layerOutlines(CutAsker::pathEditor, placement, sticker);
  for (const ResolvedPlacementCut& cut : answer.resolution->cuts) {
    if (cut.sourceLayerID == layerID) return cut.path;
  }
  // No cut came from this layer: editContext() then has no ghost, and draw() puts an empty path in
  // its place.
  return std::nullopt;
}

// The selected layer may belong to another sticker, so it counts only when this sticker owns it.
// Otherwise the first layer is active, and the result is empty only for a sticker without layers.
std::optional<Uuid> activeLayerID(const AppState& state, const Sticker& sticker) {
  const auto& selected = state.selectedCutLayerID();
  const bool owned =
      selected && std::any_of(sticker.cutLayers.begin(), sticker.cutLayers.end(),
                              [&](const StickerCutLayer& l) { return l.id == *selected; });
  if (owned) return selected;
  if (sticker.cutLayers.empty()) return std::nullopt;
  return sticker.cutLayers.front().id;
}

// A node's point placed through a placement.
Point placed(const Placement& placement, Point normalized) {
  return placement.sheetPoint(normalized);
}

// Fills and strokes a path with the given brush and pen, so the painter's own pen and brush stay
// as they were. addEllipse takes radii, hence the halves.
void drawCircle(QPainter& painter, Point centre, double diameter, const QBrush& fill,
                const QPen& pen) {
  QPainterPath circle;
  circle.addEllipse(toQ(centre), diameter / 2, diameter / 2);
  painter.fillPath(circle, fill);
  painter.strokePath(circle, pen);
}

}  // namespace

std::optional<ViewportCutPathEditorChrome::EditContext> ViewportCutPathEditorChrome::editContext()
    const {
  auto target = CutPathEditTarget::of(state);
  if (!target) return std::nullopt;
  const Placement& placement = target->placement;
  const Sticker& sticker = *target->sticker;
  const auto layerID = activeLayerID(state, sticker);
  // An empty layerID equals no layer's id, so the search then ends at end(), which below means no
  // ghost and perfCut false.
  const auto layer = std::find_if(sticker.cutLayers.begin(), sticker.cutLayers.end(),
                                  [&](const StickerCutLayer& l) { return l.id == layerID; });
  std::optional<CutPath> ghost;
  // The ghost is asked for with the sheet placement, not the screen one, so it belongs to the real
  // size and does not depend on the zoom.
  if (layer != sticker.cutLayers.end()) ghost = outlineOf(cuts, placement, sticker, layer->id);
  return EditContext{placement,        screenPlacement(placement, sheetOrigin, zoomScale),
                     sticker,          std::move(target->path),
                     std::move(ghost), layer != sticker.cutLayers.end() && layer->perfCut};
}

std::optional<ViewportCutPathEditorChrome::BBoxGeometry> ViewportCutPathEditorChrome::bboxGeometry(
    const EditContext& context, const Metrics& metrics) {
  return bboxGeometry(context.screenPlacement, context.displayPath, metrics.bboxOutset,
                      metrics.bboxRotateOffset);
}

std::optional<ViewportCutPathEditorChrome::BBoxGeometry> ViewportCutPathEditorChrome::bboxGeometry(
    const Placement& placement, const CutPath& path, double outset, double rotateOffset) {
  if (path.nodeCount() < 2) return std::nullopt;
  // Reversed infinities let the first point set all four extremes.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  const auto extend = [&](Point p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  };
  for (const Subpath& subpath : path.subpaths) {
    for (const CutNode& node : subpath.nodes) {
      extend(node.point);
      if (node.inHandle) extend(*node.inHandle);
      if (node.outHandle) extend(*node.outHandle);
    }
  }
  // Without extent in either direction there is no box. The extent includes the handles, so two
  // nodes level with each other still get one if a handle leaves their line.
  if (!(maxX > minX) || !(maxY > minY)) return std::nullopt;
  const double w = placement.size.width, h = placement.size.height;
  const double left = w * (minX - 0.5) - outset;
  const double right = w * (maxX - 0.5) + outset;
  const double top = h * (minY - 0.5) - outset;
  const double bottom = h * (maxY - 0.5) + outset;
  const double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
  // Turns a point about the placement's centre and then moves it there; the 0.5 subtracted above
  // made the centre the origin.
  const auto map = [&](double x, double y) {
    return placement.position + Point{x * c - y * s, x * s + y * c};
  };
  // The knob is offset before the turn, so it stays straight out from the box's own top edge at
  // any rotation. With the default metrics it sits 26 points beyond that edge, 32 beyond the
  // topmost point.
  return BBoxGeometry{{map(left, top), map(right, top), map(right, bottom), map(left, bottom)},
                      map((left + right) / 2, (top + bottom) / 2),
                      map((left + right) / 2, top),
                      map((left + right) / 2, top - rotateOffset)};
}

void ViewportCutPathEditorChrome::drawBoundingBox(QPainter& painter,
                                                  const EditContext& context) const {
  const auto box = bboxGeometry(context, metrics);
  if (!box) return;
  QPainterPath outline;
  outline.moveTo(toQ(box->corners[0]));
  for (std::size_t i = 1; i < box->corners.size(); ++i) outline.lineTo(toQ(box->corners[i]));
  outline.closeSubpath();
  painter.strokePath(outline, dashedPen(orange(0.7), 1, 4, 3));
  painter.setPen(strokePen(orange(0.6), 1));
  // The stem goes first so that the knob, painted last, covers its end.
  painter.drawLine(QLineF(toQ(box->topMid), toQ(box->rotateKnob)));
  for (const Point& corner : box->corners) {
    drawRotatedSquareHandle(painter, corner, metrics.bboxHandleSize,
                            context.screenPlacement.rotation);
  }
  drawCircle(painter, box->center, metrics.bboxHandleSize + 3, Qt::white, strokePen(orange(), 1.5));
  drawCircle(painter, box->rotateKnob, metrics.bboxHandleSize + 2, Qt::white,
             strokePen(orange(), 1.5));
}

// Without path editing it returns before touching the painter. Otherwise the painter's state is
// saved and restored around everything that is drawn.
std::optional<QRectF> ViewportCutPathEditorChrome::draw(QPainter& painter) const {
  const auto context = editContext();
  if (!context) return std::nullopt;
  const Placement& screen = context->screenPlacement;
  const QPen main = context->perfCut ? dashedPen(cutColor(true, 0.9), 1.5, 4, 2)
                                     : strokePen(cutColor(false, 0.9), 1.5);
  const std::optional<QRectF> changing = changingArea(*context);
  const auto active = activeLayerID(state, context->sticker);
  std::vector<std::pair<CutPath, QPen>> otherLayers;
  // Starts from the changing area and grows by the other layers' outlines. It serves only as the
  // clip; the returned area leaves those layers out.
  QRectF drawn = changing.value_or(QRectF());
  for (const StickerCutLayer& layer : context->sticker.cutLayers) {
    if (!layer.visible || layer.id == active) continue;
    CutPath outline =
        outlineOf(cuts, context->placement, context->sticker, layer.id).value_or(CutPath());
    // The control points' box is cheaper than the exact bounds and still holds the curves, since a
    // Bezier curve never leaves the hull of its control points.
    drawn |= outline.painterPath(screen).controlPointRect().adjusted(
        -kChangingAreaRoom, -kChangingAreaRoom, kChangingAreaRoom, kChangingAreaRoom);
    otherLayers.emplace_back(std::move(outline), layer.perfCut
                                                     ? dashedPen(cutColor(true, 0.28), 1.5, 4, 2)
                                                     : strokePen(cutColor(false, 0.28), 1.5));
  }
  painter.save();
  // Everything below lies inside `drawn`. Saying so spares the rasterizer the canvas's damage
  // region, which during a drag may be many small pieces (the peel-tab icons of the sticker's
  // placements): filling the strokes through such a region costs far more than through a box.
  if (!drawn.isEmpty()) painter.setClipRect(drawn.toAlignedRect(), Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing);
  // The marquee's drawRect at the end fills with the current brush, so the brush has to be empty
  // by then; otherwise the nodes inside would be covered.
  painter.setBrush(Qt::NoBrush);

  // Ring by ring: an outline of clip art has a ring for each of its hundreds of shapes.
  if (context->ghostPath && *context->ghostPath != context->displayPath) {
    strokeRings(painter, *context->ghostPath, screen,
                dashedPen(cutColor(context->perfCut, 0.3), 2.5, 7, 4));
  }
  for (const auto& [outline, pen] : otherLayers) strokeRings(painter, outline, screen, pen);
  // Stroked after the other layers so that the edited path lies on top where outlines coincide.
  strokeRings(painter, context->displayPath, screen, main);
  drawBoundingBox(painter, *context);

  const QColor c = cutColor(context->perfCut, 1);
  const auto& selected = state.editSession().selectedCutPathNodeIndices();
  if (selected.size() == 1) {
    // A selected id that the path no longer has yields no node, and no handles are drawn.
    if (const auto node = context->displayPath.node(*selected.begin())) {
      const Point anchor = placed(screen, node->point);
      QPainterPath lines;
      for (const auto& handle : {node->inHandle, node->outHandle}) {
        if (!handle) continue;
        const Point at = placed(screen, *handle);
        lines.moveTo(toQ(anchor));
        lines.lineTo(toQ(at));
        drawCircle(painter, at, metrics.handleDotSize, Qt::white, strokePen(c, 1.5));
      }
      painter.strokePath(lines, strokePen(cutColor(context->perfCut, 0.45), 1));
    }
  }

  // Null both when nothing is dragged and when the drag has hold of something other than a node,
  // because get_if answers null for another alternative.
  const auto dragged =
      interaction.pathDragTarget
          ? std::get_if<CanvasInteraction::NodeTarget>(&*interaction.pathDragTarget)
          : nullptr;
  for (const auto& [id, node] : context->displayPath.enumeratedNodes()) {
    const bool isSelected = selected.contains(id);
    // An empty hoveredNode equals no id. Selection, drag and hover do not add up: an anchor of 10
    // becomes 12.5 for one or for all of them.
    const bool enlarged = isSelected || (dragged && dragged->node == id) || hoveredNode == id;
    const CutPathAnchor anchor{metrics.anchorSize * (enlarged ? 1.25 : 1),
                               node.inHandle || node.outHandle, isSelected ? c : QColor(Qt::white),
                               c, isSelected ? 2.0 : 1.5};
    const Point at = placed(screen, node.point);
    if (anchorSprites) {
      anchorSprites->draw(painter, at, anchor);
    } else {
      anchor.paint(painter, at);
    }
  }

  if (const auto marquee = marqueeRect()) {
    painter.fillRect(*marquee, cutColor(context->perfCut, 0.07));
    painter.setPen(dashedPen(cutColor(context->perfCut, 0.6), 1, 4, 3));
    painter.drawRect(*marquee);
  }
  painter.restore();
  return changing;
}

// Finds the context anew, which asks the resolver for the ghost as well; draw() passes its own
// context to the overload instead.
std::optional<QRectF> ViewportCutPathEditorChrome::changingArea() const {
  const auto context = editContext();
  if (!context) return std::nullopt;
  return changingArea(*context);
}

std::optional<QRectF> ViewportCutPathEditorChrome::changingArea(const EditContext& context) const {
  const Placement& screen = context.screenPlacement;
  // Every anchor and handle: they hold the outlines, whose curves keep within their points.
  QPolygonF points;
  const auto addPath = [&](const CutPath& path) {
    for (const Subpath& subpath : path.subpaths) {
      for (const CutNode& node : subpath.nodes) {
        points << toQ(placed(screen, node.point));
        if (node.inHandle) points << toQ(placed(screen, *node.inHandle));
        if (node.outHandle) points << toQ(placed(screen, *node.outHandle));
      }
    }
  };
  addPath(context.displayPath);
  if (context.ghostPath) addPath(*context.ghostPath);
  // The knob needs its own point because it lies outside the corners.
  if (const auto box = bboxGeometry(context, metrics)) {
    for (const Point& p : box->corners) points << toQ(p);
    points << toQ(box->rotateKnob);
  }
  if (const auto marquee = marqueeRect()) points << marquee->topLeft() << marquee->bottomRight();
  // Checked before the margin is added, which would turn an empty rectangle into one of 32 by 32
  // at the canvas origin.
  if (points.isEmpty()) return std::nullopt;
  return points.boundingRect().adjusted(-kChangingAreaRoom, -kChangingAreaRoom, kChangingAreaRoom,
                                        kChangingAreaRoom);
}

// Scales from the sheet's origin: with the origin at x = 100 and a zoom of 2, a marquee at x = 30
// starts at 160.
std::optional<QRectF> ViewportCutPathEditorChrome::marqueeRect() const {
  if (!pathMarquee) return std::nullopt;
  return QRectF(sheetOrigin.x + pathMarquee->x * zoomScale,
                sheetOrigin.y + pathMarquee->y * zoomScale, pathMarquee->width * zoomScale,
                pathMarquee->height * zoomScale);
}

}  // namespace glimra
