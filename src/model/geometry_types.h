#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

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
  friend Point operator/(Point a, double s) { return {a.x / s, a.y / s}; }
};

inline double dot(Point a, Point b) {
  return a.x * b.x + a.y * b.y;
}
// The z component of the 3-D cross product: positive when b turns anticlockwise from a
// in a y-up frame.
inline double cross(Point a, Point b) {
  return a.x * b.y - a.y * b.x;
}
inline double length(Point a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
inline double distance(Point a, Point b) {
  return length(b - a);
}
// How far p lies from the nearest point of the segment from a to b.
inline double pointSegmentDistance(Point p, Point a, Point b) {
  const Point ab = b - a;
  const double lengthSquared = dot(ab, ab);
  if (!(lengthSquared > 0)) return distance(p, a);
  const double t = std::clamp(dot(p - a, ab) / lengthSquared, 0.0, 1.0);
  return distance(p, a + ab * t);
}
// The square of pointSegmentDistance(), found without a root, for comparing with a squared
// radius where many points are asked against many edges.
inline double pointSegmentDistanceSquared(Point p, Point a, Point b) {
  const Point ab = b - a;
  const Point ap = p - a;
  const double along = dot(ap, ab);
  if (along <= 0) return dot(ap, ap);
  const double lengthSquared = dot(ab, ab);
  if (along >= lengthSquared) {
    const Point bp = ap - ab;
    return dot(bp, bp);
  }
  const double across = cross(ab, ap);
  return across * across / lengthSquared;
}
inline bool isFinite(Point a) {
  return std::isfinite(a.x) && std::isfinite(a.y);
}

// Neighbours in a closed ring of n points, without a division (hot loops walk rings of
// thousands of points many times).
inline std::size_t ringNext(std::size_t i, std::size_t n) {
  return i + 1 == n ? 0 : i + 1;
}
inline std::size_t ringPrevious(std::size_t i, std::size_t n) {
  return i == 0 ? n - 1 : i - 1;
}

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
  // The smallest rectangle holding every point; the null rectangle for none.
  static Rect enclosing(const std::vector<Point>& points) {
    if (points.empty()) return null();
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
  }
  bool isNull() const { return std::isinf(x) || std::isinf(y); }
  // The smallest rectangle holding both; a null side gives the other.
  Rect united(const Rect& other) const {
    if (isNull()) return other;
    if (other.isNull()) return *this;
    const double left = std::min(x, other.x), top = std::min(y, other.y);
    const double right = std::max(maxX(), other.maxX()), bottom = std::max(maxY(), other.maxY());
    return {left, top, right - left, bottom - top};
  }
  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  // Whether the two share a point, edges included.
  bool meets(const Rect& other) const {
    return minX() <= other.maxX() && other.minX() <= maxX() && minY() <= other.maxY() &&
           other.minY() <= maxY();
  }
  bool contains(Point p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
  // Moved out by `by` on every side.
  Rect grownBy(double by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::Point> {
  std::size_t operator()(const glimra::Point& p) const noexcept {
    return glimra::hashValues(p.x, p.y);
  }
};
template <>
struct std::hash<glimra::Size> {
  std::size_t operator()(const glimra::Size& s) const noexcept {
    return glimra::hashValues(s.width, s.height);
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
