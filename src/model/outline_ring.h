#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/geometry_types.h"
#include "model/segment_grid.h"

namespace glimra {

// A closed outline in millimetres, measured along its length: the frame in which a peel
// tab is placed. Arc positions are distances from the first point in node order, taken
// modulo the perimeter.
class OutlineRing {
 public:
  // The points must be finite; the last connects back to the first.
  explicit OutlineRing(std::vector<Point> points);

  const std::vector<Point>& points() const { return grid_.ring(); }
  std::size_t size() const { return points().size(); }
  double perimeter() const { return perimeter_; }
  // The smallest and largest x and y of the points; the null rectangle for none.
  const Rect& bounds() const { return bounds_; }

  // `s` brought into 0...perimeter.
  double wrapped(double s) const;

  // The point at arc position `s`; nothing when it falls on a segment too short to have a
  // direction (1e-4 or less).
  std::optional<Point> pointAt(double s) const;

  // Inside the bounds (including their low edges only) and inside by the even-odd rule.
  bool contains(Point p) const;

  // The vertices strictly between positions a and b going forward, kept 0.001 clear of both.
  std::vector<Point> verticesBetween(double a, double b) const;

  // The point at a, the vertices strictly between, the point at b; empty when a point fails
  // or the ring is too small to measure.
  std::vector<Point> span(double a, double b) const;

 private:
  std::optional<std::size_t> segmentAt(double s) const;

  SegmentGrid grid_;
  std::vector<double> lengths_;
  std::vector<double> starts_;
  double perimeter_ = 0;
  Rect bounds_ = Rect::null();
};

}  // namespace glimra
