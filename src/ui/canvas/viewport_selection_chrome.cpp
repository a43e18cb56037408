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

Point turned(Point p, double rotation) {
  const double c = std::cos(rotation), s = std::sin(rotation);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace

void drawRotatedSquareHandle(QPainter& painter, Point centre, double size, double rotation) {
  const double a = size / 2;
  QPainterPath square;
  square.moveTo(toQ(centre + turned({-a, -a}, rotation)));
  square.lineTo(toQ(centre + turned({a, -a}, rotation)));
  square.lineTo(toQ(centre + turned({a, a}, rotation)));
  square.lineTo(toQ(centre + turned({-a, a}, rotation)));
  square.closeSubpath();
  painter.fillPath(square, Qt::white);
  painter.strokePath(square, orangePen(1.5));
}

void ViewportSelectionChrome::draw(QPainter& painter) const {
  if (placements.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Placement& placement : placements) {
    const SelectionFrame frame = frames(placement);
    const double w = frame.width, h = frame.height;
    const auto map = [&](double x, double y) {
      return sheetOrigin + frame.sheetPoint(placement, {x, y}) * zoomScale;
    };
    QPainterPath box;
    box.moveTo(toQ(map(-w / 2, -h / 2)));
    box.lineTo(toQ(map(w / 2, -h / 2)));
    box.lineTo(toQ(map(w / 2, h / 2)));
    box.lineTo(toQ(map(-w / 2, h / 2)));
    box.closeSubpath();
    painter.strokePath(box, orangePen(1));
    if (!showsHandles) continue;
    for (const auto handle : allResizeHandles()) {
      const Point unit = handleUnitOffset(handle);
      drawRotatedSquareHandle(painter, map(unit.x * w, unit.y * h), metrics.handleSize,
                              placement.rotation);
    }
    const Point top = map(0, -h / 2);
    const Point knob = map(0, -h / 2 - metrics.rotateOffset / zoomScale);
    painter.setPen(orangePen(1, 0.6));
    painter.drawLine(QLineF(toQ(top), toQ(knob)));
    const double radius = (metrics.handleSize + 2) / 2;
    QPainterPath circle;
    circle.addEllipse(toQ(knob), radius, radius);
    painter.fillPath(circle, Qt::white);
    painter.strokePath(circle, orangePen(1.5));
  }
  painter.restore();
}

}  // namespace glimra
