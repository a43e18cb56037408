/*
 * Paints the frames, resize handles and rotate knobs of the selected placements, and supplies the
 * square handle that the cut-path editor shares. Frame geometry arrives in sheet points and passes
 * through one mapping to canvas points, while handle sizes and pen widths are canvas points from
 * the start.
 */
#include "ui/canvas/viewport_selection_chrome.h"

#include <QPainterPath>
#include <QPen>
#include <cmath>

#include "ui/kit/color.h"

namespace glimra {
namespace {

QPointF toQ(Point p) {
  return {p.x, p.y};
}

QPen orangePen(double width, double opacity = 1) {
  QPen pen(Color::signalOrange().withOpacity(opacity).resolved(Appearance::light), width,
           Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

// Turns about the origin, so a corner must be turned before the centre is added to it.
Point turned(Point p, double rotation) {
  const double c = std::cos(rotation), s = std::sin(rotation);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

QPolygonF rotatedSquare(Point centre, double size, double rotation) {
  const double a = size / 2;
  return QPolygonF({toQ(centre + turned({-a, -a}, rotation)),
                    toQ(centre + turned({a, -a}, rotation)), toQ(centre + turned({a, a}, rotation)),
                    toQ(centre + turned({-a, a}, rotation))});
}

}  // namespace

void drawRotatedSquareHandle(QPainter& painter, Point centre, double size, double rotation) {
  // The pen and brush are put back: what is drawn next (the path editor's node marquee) would
  // be filled white.
  painter.save();
  painter.setPen(orangePen(1.5));
  painter.setBrush(Qt::white);
  painter.drawPolygon(rotatedSquare(centre, size, rotation));
  painter.restore();
}

void ViewportSelectionChrome::draw(QPainter& painter) const {
  if (placements.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The knob's diameter is two points more than a handle's side: a side of 9 gives a radius of
  // 5.5.
  const double radius = (metrics.handleSize + 2) / 2;
  for (const Placement& placement : placements) {
    const SelectionFrame frame = frames(placement);
    const double w = frame.width, h = frame.height;
    const auto map = [&](double x, double y) {
      return sheetOrigin + frame.sheetPoint(placement, {x, y}) * zoomScale;
    };
    painter.setPen(orangePen(1));
    // Needed on each pass, since the handles of the placement before leave a white brush that
    // would fill this frame.
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({toQ(map(-w / 2, -h / 2)), toQ(map(w / 2, -h / 2)),
                                   toQ(map(w / 2, h / 2)), toQ(map(-w / 2, h / 2))}));
    if (!showsHandles) continue;
    painter.setPen(orangePen(1.5));
    painter.setBrush(Qt::white);
    for (const auto handle : allResizeHandles()) {
      const Point unit = handleUnitOffset(handle);
      painter.drawPolygon(
          rotatedSquare(map(unit.x * w, unit.y * h), metrics.handleSize, placement.rotation));
    }
    const Point top = map(0, -h / 2);
    // The mapping multiplies by the zoom, so the offset is divided by it first: 26 at a zoom of 2
    // becomes 13 sheet points and 26 on the canvas again.
    const Point knob = map(0, -h / 2 - metrics.rotateOffset / zoomScale);
    painter.setPen(orangePen(1, 0.6));
    painter.drawLine(QLineF(toQ(top), toQ(knob)));
    painter.setPen(orangePen(1.5));
    // Still filled white by the handles' brush, so the knob hides the end of its stem.
    painter.drawEllipse(toQ(knob), radius, radius);
  }
  painter.restore();
}

}  // namespace glimra
