#pragma once

#include <cmath>
#include <limits>

#include "platform/hashing.h"
#include "platform/json.h"

namespace glimra {

// Plain planar values. Equality is exact (unlike Qt's fuzzy QPointF), because documents
// compare paths to detect edits and to recognise the unit rectangle.

struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
};

struct Size {
  double width = 0;
  double height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // The rectangle of nothing: what bounds give for a path with no drawable segment.
  static Rect null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
  }
  bool isNull() const { return std::isinf(x) || std::isinf(y); }
  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::Point> {
  std::size_t operator()(const glimra::Point& p) const noexcept {
    return glimra::hashValues(p.x, p.y);
  }
};

namespace glimra::json {

// A point is a two-number array [x, y].
template <>
struct Codec<Point> {
  static Point decode(const Value& value) {
    if (!value.is_array() || value.size() != 2) throw DecodeError({}, "expected a point [x, y]");
    return {Codec<double>::decode(value[0]), Codec<double>::decode(value[1])};
  }
  static Ordered encode(const Point& p) { return Ordered::array({p.x, p.y}); }
};

}  // namespace glimra::json
