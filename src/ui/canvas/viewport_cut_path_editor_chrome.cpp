#include "ui/canvas/viewport_cut_path_editor_chrome.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/canvas/screen_placement.h"
#include "ui/canvas/viewport_selection_chrome.h"
#include "ui/kit/color.h"

namespace glimra {
namespace {

constexpr double kMMPerSheetPoint = 25.4 / 96;
constexpr double kNegligible = 1e-9;

QPointF toQ(Point p) {
  return {p.x, p.y};
}

QPen strokePen(const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

QPen dashedPen(const QColor& color, double width, double dash, double gap) {
  QPen pen = strokePen(color, width);
  pen.setDashPattern({dash / width, gap / width});
  return pen;
}

QColor cutColor(bool perfCut, double opacity) {
  const Color& color = perfCut ? Color::perfCutStroke() : Color::kissCutStroke();
  return color.withOpacity(opacity).resolved(Appearance::light);
}

QColor orange(double opacity = 1) {
  return Color::signalOrange().withOpacity(opacity).resolved(Appearance::light);
}

Size sizeInMM(const Placement& placement) {
  return {placement.size.width * kMMPerSheetPoint, placement.size.height * kMMPerSheetPoint};
}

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
  const auto& editedSticker = state.pathEditStickerID();
  if (!editedSticker) return std::nullopt;
  std::vector<const Placement*> candidates;
  if (const auto& named = state.pathEditPlacementID()) {
    if (const Placement* placement = findPlacement(state, *named)) candidates.push_back(placement);
  }
  if (candidates.empty()) {
    for (const Placement& placement : state.placements()) candidates.push_back(&placement);
  }
  for (const Placement* placement : candidates) {
    const Sticker* sticker = state.sticker(placement->stickerID);
    if (!sticker || sticker->id != *editedSticker) continue;
    const std::optional<CutPath> active = state.activeCutPath(*sticker);
    if (!active) continue;
    const Size mm = sizeInMM(*placement);
    const auto layerID = activeLayerID(state, *sticker);
    const auto layer = std::find_if(sticker->cutLayers.begin(), sticker->cutLayers.end(),
                                    [&](const StickerCutLayer& l) { return l.id == layerID; });
    return EditContext{*placement,
                       screenPlacement(*placement, sheetOrigin, zoomScale),
                       *sticker,
                       *active,
                       state.ghostCutPath(*sticker, mm.width, mm.height),
                       layer != sticker->cutLayers.end() && layer->perfCut};
  }
  return std::nullopt;
}

std::optional<ViewportCutPathEditorChrome::BBoxGeometry> ViewportCutPathEditorChrome::bboxGeometry(
    const EditContext& context, const Metrics& metrics) {
  const std::vector<CutNode> nodes = context.displayPath.allNodes();
  if (nodes.size() < 2) return std::nullopt;
  std::vector<Point> points;
  for (const CutNode& node : nodes) {
    points.push_back(node.point);
    if (node.inHandle) points.push_back(*node.inHandle);
    if (node.outHandle) points.push_back(*node.outHandle);
  }
  const Rect extent = Rect::enclosing(points);
  if (!(extent.width > 0) || !(extent.height > 0)) return std::nullopt;
  const Placement& screen = context.screenPlacement;
  const double w = screen.size.width, h = screen.size.height;
  const double left = w * (extent.x - 0.5) - metrics.bboxOutset;
  const double right = w * (extent.x + extent.width - 0.5) + metrics.bboxOutset;
  const double top = h * (extent.y - 0.5) - metrics.bboxOutset;
  const double bottom = h * (extent.y + extent.height - 0.5) + metrics.bboxOutset;
  const double c = std::cos(screen.rotation), s = std::sin(screen.rotation);
  const auto map = [&](double x, double y) {
    return screen.position + Point{x * c - y * s, x * s + y * c};
  };
  return BBoxGeometry{{map(left, top), map(right, top), map(right, bottom), map(left, bottom)},
                      map((left + right) / 2, (top + bottom) / 2),
                      map((left + right) / 2, top),
                      map((left + right) / 2, top - metrics.bboxRotateOffset)};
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
  painter.drawLine(QLineF(toQ(box->topMid), toQ(box->rotateKnob)));
  for (const Point& corner : box->corners) {
    drawRotatedSquareHandle(painter, corner, metrics.bboxHandleSize,
                            context.screenPlacement.rotation);
  }
  drawCircle(painter, box->center, metrics.bboxHandleSize + 3, Qt::white, strokePen(orange(), 1.5));
  drawCircle(painter, box->rotateKnob, metrics.bboxHandleSize + 2, Qt::white,
             strokePen(orange(), 1.5));
}

void ViewportCutPathEditorChrome::draw(QPainter& painter) const {
  const auto context = editContext();
  if (!context) return;
  const Placement& screen = context->screenPlacement;
  const QPen main = context->perfCut ? dashedPen(cutColor(true, 0.9), 1.5, 4, 2)
                                     : strokePen(cutColor(false, 0.9), 1.5);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);

  if (context->ghostPath && *context->ghostPath != context->displayPath) {
    painter.strokePath(context->ghostPath->painterPath(screen),
                       dashedPen(cutColor(context->perfCut, 0.3), 2.5, 7, 4));
  }
  const Size mm = sizeInMM(context->placement);
  const auto active = activeLayerID(state, context->sticker);
  for (const StickerCutLayer& layer : context->sticker.cutLayers) {
    if (!layer.visible || layer.id == active) continue;
    CutPath outline =
        layer.mergeSingleOutline && layer.mergedOutlinePath ? *layer.mergedOutlinePath : layer.path;
    if (std::abs(layer.cornerRadiusMM) > kNegligible) {
      outline = outline.roundingCorners(layer.cornerRadiusMM, mm);
    }
    if (std::abs(layer.cutMarginMM) > kNegligible) {
      if (auto grown = outline.offset(layer.cutMarginMM, mm)) outline = std::move(*grown);
    }
    painter.strokePath(outline.painterPath(screen), layer.perfCut
                                                        ? dashedPen(cutColor(true, 0.28), 1.5, 4, 2)
                                                        : strokePen(cutColor(false, 0.28), 1.5));
  }
  painter.strokePath(context->displayPath.painterPath(screen), main);
  drawBoundingBox(painter, *context);

  const QColor c = cutColor(context->perfCut, 1);
  const auto& selected = state.selectedCutPathNodeIndices();
  if (selected.size() == 1) {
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

  const auto dragged =
      interaction.pathDragTarget
          ? std::get_if<CanvasInteraction::NodeTarget>(&*interaction.pathDragTarget)
          : nullptr;
  for (const auto& [id, node] : context->displayPath.enumeratedNodes()) {
    const bool isSelected = selected.contains(id);
    const bool enlarged = isSelected || (dragged && dragged->node == id);
    const double d = metrics.anchorSize * (enlarged ? 1.25 : 1);
    const Point at = placed(screen, node.point);
    const QRectF square(at.x - d / 2, at.y - d / 2, d, d);
    QPainterPath shape;
    if (node.inHandle || node.outHandle) {
      shape.addEllipse(square);
    } else {
      shape.addRect(square);
    }
    painter.fillPath(shape, isSelected ? QBrush(c) : QBrush(Qt::white));
    painter.strokePath(shape, strokePen(c, isSelected ? 2 : 1.5));
  }

  if (pathMarquee) {
    const QRectF rect(sheetOrigin.x + pathMarquee->x * zoomScale,
                      sheetOrigin.y + pathMarquee->y * zoomScale, pathMarquee->width * zoomScale,
                      pathMarquee->height * zoomScale);
    painter.fillRect(rect, cutColor(context->perfCut, 0.07));
    painter.setPen(dashedPen(cutColor(context->perfCut, 0.6), 1, 4, 3));
    painter.drawRect(rect);
  }
  painter.restore();
}

}  // namespace glimra
