#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "model/geometry_types.h"

namespace glimra::testing {

// `count` points on a circle, anticlockwise on the y-down page (clockwise when y is up).
inline std::vector<Point> circlePoints(Point centre, double radius, int count) {
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return points;
}

// A star of `tips` points whose tips make the angle `tipDegrees`.
inline std::vector<Point> starPoints(Point centre, double outerRadius, int tips,
                                     double tipDegrees) {
  // With tip half-angle a and the inner vertex at angle pi / tips from the tip, the inner
  // radius follows from the sine rule in the triangle (centre, tip, inner vertex).
  const double half = tipDegrees / 2 * std::numbers::pi / 180;
  const double step = std::numbers::pi / tips;
  const double innerRadius =
      outerRadius * std::sin(half) / std::sin(std::numbers::pi - half - step);
  std::vector<Point> points;
  for (int i = 0; i < 2 * tips; ++i) {
    const double r = i % 2 == 0 ? outerRadius : innerRadius;
    const double angle = -std::numbers::pi / 2 + i * step;
    points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
  }
  return points;
}

}  // namespace glimra::testing

#include "model/cut_path.h"
#include "model/sticker_cut_layer.h"

namespace glimra::testing {

// Outlines in the unit box, as layers hold them.
inline CutPath polygonPath(const std::vector<Point>& points) {
  return CutPath{{Subpath::fromPoints(points, true)}};
}

// A cut layer along `path`: a perforation or a kiss cut.
inline StickerCutLayer cutLayer(CutPath path, bool perfCut = false) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = perfCut ? "Perf" : "Kiss";
  layer.path = std::move(path);
  layer.perfCut = perfCut;
  return layer;
}

// A circle of four cubic arcs filling the unit box.
inline CutPath circlePath() {
  const double k = 0.5522847498 * 0.5;
  const auto node = [](Point p, Point in, Point out) { return CutNode{p, in, out}; };
  return CutPath{{Subpath{
      {node({1, 0.5}, {1, 0.5 - k}, {1, 0.5 + k}), node({0.5, 1}, {0.5 + k, 1}, {0.5 - k, 1}),
       node({0, 0.5}, {0, 0.5 + k}, {0, 0.5 - k}), node({0.5, 0}, {0.5 - k, 0}, {0.5 + k, 0})},
      true}}};
}

// A five-point star with 36-degree tips filling the unit box.
inline CutPath starPath() {
  std::vector<Point> points = starPoints({0.5, 0.5}, 0.5, 5, 36);
  return polygonPath(points);
}

// A heart: two lobes on top, a point at the bottom.
inline CutPath heartPath() {
  std::vector<Point> points;
  for (int i = 0; i < 200; ++i) {
    const double t = 2 * std::numbers::pi * i / 200;
    const double x = 16 * std::pow(std::sin(t), 3);
    const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    points.push_back({0.5 + x / 34, 0.5 - y / 34});
  }
  return polygonPath(points);
}

// Two round ends joined by a narrow bar.
inline CutPath dumbbellPath() {
  std::vector<Point> points;
  const int count = 80;
  for (int i = 0; i <= count; ++i) {  // right disc, from the bar's bottom round to its top
    const double a = 2.6 - 5.2 * i / count;
    points.push_back({0.78 + 0.22 * std::cos(a), 0.5 - 0.22 * std::sin(a)});
  }
  for (int i = 0; i <= count; ++i) {  // left disc
    const double a = std::numbers::pi - 2.6 + 5.2 * i / count;
    points.push_back({0.22 + 0.22 * std::cos(a), 0.5 - 0.22 * std::sin(a)});
  }
  return polygonPath(points);
}

// A blob with a little noise on its edge, as contour tracing gives.
inline CutPath tracedPath(int count) {
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    const double r = 0.4 + 0.06 * std::sin(3 * a) + 0.002 * std::sin(97 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return polygonPath(points);
}

}  // namespace glimra::testing
