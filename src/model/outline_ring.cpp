/*
 * Measures a closed outline by arc length, so that a position along it can be turned into a point,
 * a run of vertices or a whole stretch. The constructor fills the tables once, with segment i
 * running from point i to the next and the last one closing the ring, and the other methods only
 * read them. Arc positions passed to the public methods are wrapped first, so callers may go below
 * zero or past the perimeter.
 */
#include "model/outline_ring.h"

#include <algorithm>
#include <cmath>

namespace glimra {

OutlineRing::OutlineRing(std::vector<Point> points) : grid_(points) {
  const std::size_t n = points.size();
  lengths_.reserve(n);
  starts_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    starts_.push_back(perimeter_);
    lengths_.push_back(distance(points[i], points[(i + 1) % n]));
    perimeter_ += lengths_.back();
  }
  bounds_ = Rect::enclosing(points);
}

double OutlineRing::wrapped(double s) const {
  // fmod keeps the sign of s: on a perimeter of 40, -3 stays -3 and needs one perimeter added to
  // become 37.
  double r = std::fmod(s, perimeter_);
  if (r < 0) r += perimeter_;
  return r;
}

// Bisects starts_, which never decreases. A segment includes both its ends, so a position on a
// vertex may give the segment that ends there: with starts 0, 10, 20, 30, position 20 gives
// segment 1.
std::optional<std::size_t> OutlineRing::segmentAt(double s) const {
  if (starts_.empty()) return std::nullopt;
  long low = 0;
  long high = static_cast<long>(starts_.size()) - 1;
  while (low <= high) {
    const long mid = (low + high) / 2;
    const auto i = static_cast<std::size_t>(mid);
    if (s < starts_[i]) {
      high = mid - 1;
    } else if (s > starts_[i] + lengths_[i]) {
      low = mid + 1;
    } else {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<Point> OutlineRing::pointAt(double s) const {
  if (points().empty()) return std::nullopt;
  const double position = wrapped(s);
  const auto i = segmentAt(position);
  if (!i) return points()[0];
  if (!(lengths_[*i] > 1e-4)) return std::nullopt;
  const Point a = points()[*i];
  const Point b = points()[(*i + 1) % size()];
  return a + (b - a) * ((position - starts_[*i]) / lengths_[*i]);
}

bool OutlineRing::contains(Point p) const {
  if (bounds_.isNull()) return false;
  if (!(p.x >= bounds_.minX() && p.x < bounds_.maxX() && p.y >= bounds_.minY() &&
        p.y < bounds_.maxY())) {
    return false;
  }
  return grid_.containsEvenOdd(p);
}

std::vector<Point> OutlineRing::verticesBetween(double a, double b) const {
  const std::size_t n = size();
  if (n == 0 || !(perimeter_ > 0)) return {};
  const double from = wrapped(a);
  const double to = wrapped(b);
  // A span over the first point wraps: on a perimeter of 40, from 35 to 5 is 40 - 35 + 5 = 10.
  const double spanLength = from <= to ? to - from : perimeter_ - from + to;
  if (!(spanLength > 0.001)) return {};
  // Without a segment the position sits on the first point, so the walk starts there.
  const std::size_t segment = segmentAt(from).value_or(n - 1);
  std::vector<Point> vertices;
  for (std::size_t step = 1; step <= n; ++step) {
    const std::size_t k = (segment + step) % n;
    // Past the last index the walk has gone round, so vertex 0 seen from 35 lies 0 - 35 + 40 = 5
    // ahead.
    const double ahead = starts_[k] - from + (segment + step >= n ? perimeter_ : 0);
    if (ahead >= spanLength) break;
    // The clearance keeps span from repeating an end point that sits on a vertex.
    if (ahead > 0.001 && ahead < spanLength - 0.001) vertices.push_back(points()[k]);
  }
  return vertices;
}

std::vector<Point> OutlineRing::span(double a, double b) const {
  if (size() < 2 || !(perimeter_ > 0)) return {};
  const auto start = pointAt(a);
  const auto end = pointAt(b);
  if (!start || !end) return {};
  std::vector<Point> result{*start};
  const std::vector<Point> inside = verticesBetween(a, b);
  result.insert(result.end(), inside.begin(), inside.end());
  result.push_back(*end);
  return result;
}

}  // namespace glimra
