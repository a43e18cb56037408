/*
 * Reads SVG path data into polylines, replacing curves with short straight steps. PathDataReader
 * moves one index through the text: read() takes a command letter, and runCommand consumes the
 * numbers after it through pair() and scanNumber. Points gather in pending_ until a move, a close
 * or the end of reading hands them to finished_. Each point goes through place(), which makes it
 * absolute and checks its range before flattening sees it.
 */
#include "render/plt_path_data.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/number_text.h"
#include "render/plt_error.h"

namespace glimra::PLTEncoder {
namespace {

constexpr double kFlatness = 0.08;
// Halving 16 times brings any finite curve within tolerance long before; the bound only
// stops a curve with non-finite points from splitting for ever.
constexpr int kMaxSplitDepth = 16;
// Far beyond any sheet in points or millimetres, far below where sums overflow.
constexpr double kMaxCoordinate = 1e15;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ',';
}

void skipSeparators(std::string_view data, std::size_t& index) {
  while (index < data.size() && isSeparator(data[index])) ++index;
}

// Drops a perpendicular from q onto the line through a and b: for q (3, 4), a (0, 0) and b (10,
// 0), t is 0.3, the foot is (3, 0) and the distance 4. When a curve ends where it began there is
// no line to divide by, so the distance to a is used.
double distanceFromLine(Point q, Point a, Point b) {
  const Point d = b - a;
  const double lengthSquared = d.x * d.x + d.y * d.y;
  if (std::sqrt(lengthSquared) > 1e-10) {
    const double t = ((q.x - a.x) * d.x + (q.y - a.y) * d.y) / lengthSquared;
    const Point foot = a + d * t;
    return std::hypot(q.x - foot.x, q.y - foot.y);
  }
  return std::hypot(q.x - a.x, q.y - a.y);
}

Point midpoint(Point a, Point b) {
  return (a + b) * 0.5;
}

// Splits the curve at its middle by repeated midpoints (de Casteljau). The first half recurses and
// the second continues in the loop, so points come out in order along the curve. Only end points
// are appended, never p0, so neighbouring pieces do not repeat their shared point. The depth limit
// bounds one curve to 2^16 points and the recursion to 16 levels.
void flatten(Point p0, Point c1, Point c2, Point p3, Polyline& out, int depth) {
  for (;;) {
    const bool flat =
        distanceFromLine(c1, p0, p3) < kFlatness && distanceFromLine(c2, p0, p3) < kFlatness;
    if (flat || depth >= kMaxSplitDepth) {
      out.push_back(p3);
      return;
    }
    const Point p01 = midpoint(p0, c1);
    const Point p12 = midpoint(c1, c2);
    const Point p23 = midpoint(c2, p3);
    const Point p012 = midpoint(p01, p12);
    const Point p123 = midpoint(p12, p23);
    const Point m = midpoint(p012, p123);
    ++depth;
    flatten(p0, p01, p012, m, out, depth);
    p0 = m;
    c1 = p123;
    c2 = p23;
  }
}

class PathDataReader {
 public:
  explicit PathDataReader(std::string_view data) : data_(data) {}

  std::vector<Polyline> read() {
    for (;;) {
      skipSeparators(data_, index_);
      // A number where a command should stand ends the reading, and the polyline gathered so far
      // is still kept.
      if (index_ >= data_.size() || !isLetter(data_[index_])) break;
      const char command = data_[index_++];
      runCommand(command);
    }
    finishPending();
    return std::move(finished_);
  }

 private:
  std::optional<Point> pair() {
    const auto x = scanNumber(data_, index_);
    if (!x) return std::nullopt;
    const auto y = scanNumber(data_, index_);
    if (!y) return std::nullopt;
    return Point{*x, *y};
  }

  // Relative moves add up; a sum that leaves the finite numbers, or grows so large that
  // halving a curve would, is refused before it reaches the flattening.
  Point place(Point read, bool relative) const {
    const Point placed = relative ? current_ + read : read;
    if (!isFinite(placed) || std::fabs(placed.x) > kMaxCoordinate ||
        std::fabs(placed.y) > kMaxCoordinate) {
      throw PLTError::badInput("cut path coordinate out of range");
    }
    return placed;
  }

  void finishPending() {
    if (pending_.empty()) return;
    finished_.push_back(std::move(pending_));
    // A moved-from vector has no guaranteed content, so it is cleared before the next polyline
    // uses it.
    pending_.clear();
  }

  void lineTos(bool relative) {
    while (const auto read = pair()) {
      current_ = place(*read, relative);
      pending_.push_back(current_);
    }
  }

  void runCommand(char command) {
    // In ASCII the lower-case letters come after the upper-case ones, so this holds for the
    // relative commands.
    const bool relative = command >= 'a';
    switch (command) {
      case 'M':
      case 'm': {
        const auto read = pair();
        if (!read) return;
        // The old polyline is closed off only once the move has its point; a move without one
        // changes nothing. Further pairs after the first are read as lines.
        finishPending();
        current_ = place(*read, relative);
        start_ = current_;
        pending_.push_back(current_);
        lineTos(relative);
        return;
      }
      case 'L':
      case 'l':
        lineTos(relative);
        return;
      case 'C':
      case 'c':
        for (;;) {
          const auto c1 = pair();
          if (!c1) return;
          const auto c2 = pair();
          if (!c2) return;
          const auto end = pair();
          if (!end) return;
          // All three points of a relative cubic count from the same current_, so it moves only
          // after the curve is flattened. From (10, 10), "c 1 0 2 1 3 1" gives (11, 10), (12, 11)
          // and (13, 11).
          const Point p3 = place(*end, relative);
          flattenCubic(current_, place(*c1, relative), place(*c2, relative), p3, pending_);
          current_ = p3;
        }
      case 'Z':
      case 'z':
        if (!pending_.empty()) {
          // The start is repeated to close the shape, unless the path already returned to it: "M0
          // 0 L10 0 L10 10 Z" becomes four points.
          if (!(current_ == start_)) pending_.push_back(start_);
          finishPending();
        }
        current_ = start_;
        return;
      default:
        return;
    }
  }

  std::string_view data_;
  std::size_t index_ = 0;
  Point current_;
  Point start_;
  Polyline pending_;
  std::vector<Polyline> finished_;
};

}  // namespace

std::optional<double> scanNumber(std::string_view data, std::size_t& index) {
  skipSeparators(data, index);
  if (index >= data.size()) return std::nullopt;
  const char first = data[index];
  // The index stays on a character that cannot begin a number, so the next command letter ends a
  // run of pairs and is left for read().
  if (!isDigit(first) && first != '-' && first != '.') return std::nullopt;
  const std::size_t begin = index;
  if (first == '-') ++index;
  // A minus sign is taken only at the start or right after an exponent letter, so "10-5" reads as
  // 10 and then -5, while "-1.5e-3" is one number.
  while (index < data.size() && (isDigit(data[index]) || data[index] == '.')) {
    ++index;
    if (index < data.size() && (data[index] == 'e' || data[index] == 'E')) {
      ++index;
      if (index < data.size() && (data[index] == '+' || data[index] == '-')) ++index;
    }
  }
  const std::string_view token = data.substr(begin, index - begin);
  // Numbers of a cut SVG are plain decimals, which from_chars reads as strtod would, only
  // faster; whatever it cannot read whole (such as an underflow to zero) goes the long way.
  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error == std::errc{} && end == token.data() + token.size()) return value;
  return parseNumber(token);
}

void flattenCubic(Point p0, Point c1, Point c2, Point p3, Polyline& out) {
  flatten(p0, c1, c2, p3, out, 0);
}

std::vector<Polyline> parsePathData(std::string_view data) {
  return PathDataReader(data).read();
}

}  // namespace glimra::PLTEncoder
