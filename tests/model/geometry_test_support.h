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
