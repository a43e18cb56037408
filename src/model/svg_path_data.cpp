/*
 * Turns SVG path data and the attributes of basic shapes into subpaths of cut nodes, keeping
 * curves as cubic handles and cutting arcs into short straight segments. Path text is split into
 * tokens, ArgumentReader hands these out as commands, numbers, flags and points, and
 * PathInterpreter moves a pen along them while it gathers nodes and emits outlines. The tokens are
 * views into the caller's text, which must stay alive until the interpreter has run. Basic shapes
 * skip this route and build their nodes straight from attributes, giving nothing when a needed
 * value is missing, unreadable or out of range.
 */
#include "model/svg_path_data.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "model/svg_length.h"
#include "platform/ascii_text.h"
#include "platform/number_text.h"

namespace glimra {
namespace {

constexpr std::string_view kCommandLetters = "MmZzLlHhVvCcSsQqTtAa";
constexpr double kArcStep = 0.06981317007977318;  // 4 degrees
constexpr double kTwoPi = 6.283185307179586;

bool isCommandLetter(char c) {
  return kCommandLetters.find(c) != std::string_view::npos;
}
bool isPathSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}
bool isListSeparator(char c) {
  return isAsciiSpace(c) || c == ',';
}

// Splits number tokens the way path data and number lists share: a sign starts a new
// number unless it follows an exponent, a second point starts a new number.
template <class IsSeparator, class IsCommand, class Sink>
void splitNumbers(std::string_view text, IsSeparator isSeparator, IsCommand isCommand, Sink sink) {
  // A token is the slice of `length` characters from `begin`; zero length means none is open. For
  // example, "1.5.5-2e-3" gives "1.5", ".5" and "-2e-3": the second point and the first minus each
  // start a number, while the minus after the e stays inside.
  std::size_t begin = 0;
  std::size_t length = 0;
  bool hasPoint = false;
  const auto end = [&] {
    if (length > 0) sink(text.substr(begin, length));
    length = 0;
    hasPoint = false;
  };
  const auto extend = [&](std::size_t i) {
    if (length == 0) begin = i;
    ++length;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isCommand(c)) {
      end();
      sink(text.substr(i, 1));
    } else if (isSeparator(c)) {
      end();
    } else if (c == '-' || c == '+') {
      if (length > 0 && text[begin + length - 1] != 'e' && text[begin + length - 1] != 'E') end();
      extend(i);
    } else if (c == '.') {
      if (hasPoint) end();
      extend(i);
      hasPoint = true;
    } else {
      extend(i);
    }
  }
  end();
}

std::optional<std::string_view> attribute(const SVGAttributes& attributes, std::string_view name) {
  const auto it = attributes.find(name);
  if (it == attributes.end()) return std::nullopt;
  return std::string_view(it->second);
}

// A number that may be missing (then `fallback`) but must be readable when present.
std::optional<double> numberOr(const SVGAttributes& attributes, std::string_view name,
                               double fallback) {
  const auto text = attribute(attributes, name);
  if (!text) return fallback;
  return parseSVGNumber(text);
}

// The signed angle from u to v, from -pi to pi, positive when the turn goes from the x axis
// towards the y axis. The clamp matters because rounding can push the cosine just past 1, where
// acos gives NaN. A zero vector has no direction and yields a quarter turn.
double vectorAngle(Point u, Point v) {
  const double lengths = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
  const double cosine = lengths == 0 ? 0 : std::clamp((u.x * v.x + u.y * v.y) / lengths, -1.0, 1.0);
  const double angle = std::acos(cosine);
  return u.x * v.y - u.y * v.x < 0 ? -angle : angle;
}

// Reads the arguments of path commands. A position may sit inside a token: arc flags are
// one character each, and minified files write them without separators ("0110").
class ArgumentReader {
 public:
  struct Position {
    std::size_t index = 0;
    std::size_t offset = 0;
  };

  explicit ArgumentReader(const std::vector<std::string_view>& tokens) : tokens_(tokens) {}

  bool atEnd() const { return position_.index >= tokens_.size(); }
  Position position() const { return position_; }
  void rewind(Position position) { position_ = position; }

  std::optional<char> command() {
    // A non-zero offset means that a token has been read in part, so what is left of it is an
    // argument and cannot be a command.
    if (atEnd() || position_.offset != 0) return std::nullopt;
    const std::string_view token = tokens_[position_.index];
    if (token.size() != 1 || !isCommandLetter(token[0])) return std::nullopt;
    ++position_.index;
    return token[0];
  }

  std::optional<double> number() {
    if (atEnd()) return std::nullopt;
    const std::string_view token = tokens_[position_.index].substr(position_.offset);
    // The position moves on even when the token turns out not to be a number, so a caller that
    // wants to try the token as something else must rewind.
    position_ = {position_.index + 1, 0};
    return parseNumber(token);
  }

  std::optional<bool> flag() {
    if (atEnd()) return std::nullopt;
    const std::string_view token = tokens_[position_.index].substr(position_.offset);
    // Only a token with more characters behind the flag is split here. With "0110", two flag reads
    // take 0 and 1, and the next number read gets the remaining "10". A flag that stands alone, or
    // is the last character left, goes through number(), which also steps to the next token.
    if (token.size() > 1 && (token[0] == '0' || token[0] == '1')) {
      ++position_.offset;
      return token[0] == '1';
    }
    const auto value = number();
    if (!value) return std::nullopt;
    return *value != 0;
  }

  std::optional<Point> point() {
    const auto x = number();
    if (!x) return std::nullopt;
    const auto y = number();
    if (!y) return std::nullopt;
    return Point{*x, *y};
  }

 private:
  const std::vector<std::string_view>& tokens_;
  Position position_;
};

// Holds the pen, the nodes of the outline in progress and the finished outlines. One object serves
// one run, since run() moves the result out.
class PathInterpreter {
 public:
  explicit PathInterpreter(std::string_view data)
      : tokens_(tokenizeSVGPathData(data)), reader_(tokens_) {}

  std::vector<Subpath> run() {
    while (!reader_.atEnd()) {
      const auto command = reader_.command();
      // Reading stops at the first thing that is not a command with a readable first argument set;
      // outlines drawn up to there are kept, including the one in progress.
      if (!command || !runCommand(*command)) break;
    }
    finishSubpath();
    return std::move(output_);
  }

 private:
  enum class CmdKind { cubic, quad, other };

  // Runs one command with its implicit repetitions; false when its first set is unreadable.
  bool runCommand(char command) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    const bool relative = command != upper;
    if (upper == 'Z') {
      closePath();
      return true;
    }
    for (bool first = true;; first = false) {
      // A command letter may be followed by several argument sets. The set that fails to read
      // marks the end of the repetition, so the reader goes back to its start and run() can take
      // the token there as the next command.
      const auto setStart = reader_.position();
      if (!runSegment(upper, relative, first)) {
        if (first) return false;
        reader_.rewind(setStart);
        return true;
      }
    }
  }

  bool runSegment(char command, bool relative, bool first) {
    // Absolute commands add a zero origin, so both forms share the code below.
    const Point origin = relative ? cur_ : Point{};
    switch (command) {
      case 'M': {
        const auto p = reader_.point();
        if (!p) return false;
        // Further pairs after a move are lines: "M 0 0 10 0 10 10" moves once and then draws two
        // segments.
        first ? moveTo(*p + origin) : lineTo(*p + origin);
        break;
      }
      case 'L': {
        const auto p = reader_.point();
        if (!p) return false;
        lineTo(*p + origin);
        break;
      }
      case 'H': {
        const auto x = reader_.number();
        if (!x) return false;
        lineTo({*x + origin.x, cur_.y});
        break;
      }
      case 'V': {
        const auto y = reader_.number();
        if (!y) return false;
        lineTo({cur_.x, *y + origin.y});
        break;
      }
      case 'C':
      case 'S': {
        std::optional<Point> c1;
        if (command == 'C') {
          c1 = reader_.point();
          if (!c1) return false;
          *c1 = *c1 + origin;
        }
        const auto c2 = reader_.point();
        if (!c2) return false;
        const auto p = reader_.point();
        if (!p) return false;
        // S leaves out its first control point. After a cubic it is the last one mirrored through
        // the pen: with the pen at (10, 0) and the last control at (8, 4) it becomes (12, -4).
        // After anything else it is the pen position itself.
        if (!c1) c1 = kind_ == CmdKind::cubic && lastCubicC2_ ? cur_ * 2 - *lastCubicC2_ : cur_;
        cubicTo(*c1, *c2 + origin, *p + origin);
        // Returns before forgetCurves(), which would wipe the control point that the next S has to
        // mirror. The quadratic case does the same for T.
        return true;
      }
      case 'Q':
      case 'T': {
        std::optional<Point> q;
        if (command == 'Q') {
          q = reader_.point();
          if (!q) return false;
          *q = *q + origin;
        }
        const auto p = reader_.point();
        if (!p) return false;
        if (!q) q = kind_ == CmdKind::quad && lastQuadCtrl_ ? cur_ * 2 - *lastQuadCtrl_ : cur_;
        quadTo(*q, *p + origin);
        return true;
      }
      case 'A': {
        const auto rx = reader_.number();
        // Each argument is read only if the one before it was readable, so a present `p` proves
        // that the other six can be dereferenced.
        const auto ry = rx ? reader_.number() : std::nullopt;
        const auto rotation = ry ? reader_.number() : std::nullopt;
        const auto large = rotation ? reader_.flag() : std::nullopt;
        const auto sweep = large ? reader_.flag() : std::nullopt;
        const auto p = sweep ? reader_.point() : std::nullopt;
        if (!p) return false;
        arcTo(*rx, *ry, *rotation, *large, *sweep, *p + origin);
        break;
      }
      default:
        return false;
    }
    forgetCurves();
    return true;
  }

  void forgetCurves() {
    lastCubicC2_.reset();
    lastQuadCtrl_.reset();
    kind_ = CmdKind::other;
  }

  void appendNode(Point p, std::optional<Point> inHandle) {
    // A segment that ends where the last node already sits adds no second node there while that
    // node has no incoming handle; it passes on its own handle instead.
    if (!nodes_.empty() && nodes_.back().point == p && !nodes_.back().inHandle) {
      nodes_.back().inHandle = inHandle;
      return;
    }
    nodes_.push_back(CutNode{p, inHandle, std::nullopt});
  }

  void moveTo(Point p) {
    // The outline gathered so far is emitted before the new one begins, and its closed flag is
    // cleared so that it does not carry over. A move that follows a move leaves a single node,
    // which finishSubpath() drops.
    if (!nodes_.empty()) {
      finishSubpath();
      nodes_.clear();
      start_ = {};
      isClosed_ = false;
    }
    nodes_.push_back(CutNode{p, std::nullopt, std::nullopt});
    cur_ = start_ = p;
    hasStart_ = true;
  }

  void lineTo(Point p) {
    appendNode(p, std::nullopt);
    cur_ = p;
  }

  void cubicTo(Point c1, Point c2, Point p) {
    // The first control point belongs to the node the curve leaves, so it must be set before
    // appendNode() makes the end point the last node.
    if (!nodes_.empty()) nodes_.back().outHandle = c1;
    appendNode(p, c2);
    cur_ = p;
    lastCubicC2_ = c2;
    lastQuadCtrl_.reset();
    kind_ = CmdKind::cubic;
  }

  void quadTo(Point q, Point p) {
    // A quadratic equals a cubic whose handles lie two thirds of the way from each end to the
    // control point. From (0, 0) by (3, 3) to (6, 0) they are (2, 2) and (4, 2). The original
    // control point is what gets remembered, because T mirrors that and not the handles.
    if (!nodes_.empty()) nodes_.back().outHandle = cur_ + (q - cur_) * (2.0 / 3.0);
    appendNode(p, p + (q - p) * (2.0 / 3.0));
    cur_ = p;
    lastQuadCtrl_ = q;
    lastCubicC2_.reset();
    kind_ = CmdKind::quad;
  }

  // Finds the ellipse's centre and angles from the two end points, then walks along it in straight
  // steps. The pen moves to the end point first, so the early returns leave it in the right place
  // too.
  void arcTo(double rx, double ry, double degrees, bool large, bool sweep, Point p2) {
    const Point p1 = cur_;
    cur_ = p2;
    if (p1 == p2) return;
    if (rx == 0 || ry == 0) {
      appendNode(p2, std::nullopt);
      return;
    }
    rx = std::abs(rx);
    ry = std::abs(ry);
    const double phi = degrees * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    // Half the chord, turned into the ellipse's own axes; the centre is worked out there and
    // rotated back afterwards.
    const double x1 = cosPhi * (p1.x - p2.x) / 2 + sinPhi * (p1.y - p2.y) / 2;
    const double y1 = -sinPhi * (p1.x - p2.x) / 2 + cosPhi * (p1.y - p2.y) / 2;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Above 1 the radii are too short to span the chord, and both grow by the same factor until
    // they just reach. Radii of 5 over a chord of 20 give lambda = 100 / 25 = 4, so both become
    // 10.
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double d = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k =
        d != 0 ? std::sqrt(
                     std::max(0.0, rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1) / d)
               : 0;
    // Two ellipses of this size pass through both points, and the sign picks the centre that suits
    // the two flags.
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry;
    const double cy1 = -k * ry * x1 / rx;
    const Point centre{cosPhi * cx1 - sinPhi * cy1 + (p1.x + p2.x) / 2,
                       sinPhi * cx1 + cosPhi * cy1 + (p1.y + p2.y) / 2};
    // Start and end as seen from the centre, with the ellipse scaled to a unit circle, so that
    // plain angles apply.
    const Point u{(x1 - cx1) / rx, (y1 - cy1) / ry};
    const Point v{(-x1 - cx1) / rx, (-y1 - cy1) / ry};
    const double theta1 = vectorAngle({1, 0}, u);
    double dtheta = vectorAngle(u, v);
    // vectorAngle() gives the short way round; a full turn is added or taken off when the sweep
    // flag asks for the other direction. With sweep set, -90 degrees becomes 270.
    if (sweep && dtheta < 0) dtheta += kTwoPi;
    if (!sweep && dtheta > 0) dtheta -= kTwoPi;
    // Extreme numbers can overflow the arithmetic; such an arc degrades to a straight
    // segment instead of producing an unbounded or non-finite number of steps.
    if (!std::isfinite(dtheta) || !std::isfinite(theta1) || !isFinite(centre) ||
        !std::isfinite(rx * ry)) {
      appendNode(p2, std::nullopt);
      return;
    }
    // Rounding up keeps each step at 4 degrees or less: a quarter turn needs 22.5 and gets 23. The
    // finite check has to come first, as converting a NaN or infinity to int is undefined.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(dtheta) / kArcStep)));
    for (int i = 1; i <= steps; ++i) {
      const double theta = theta1 + i * dtheta / steps;
      appendNode({cosPhi * rx * std::cos(theta) - sinPhi * ry * std::sin(theta) + centre.x,
                  sinPhi * rx * std::cos(theta) + cosPhi * ry * std::sin(theta) + centre.y},
                 std::nullopt);
    }
    // Replaces the computed end by the exact one. The comparison of first and last point in
    // finishSubpath() is exact, so a rounding error here would leave a duplicate node in a closed
    // outline.
    nodes_.back().point = p2;
  }

  void closePath() {
    isClosed_ = true;
    // A relative command after the close counts from the start of the outline.
    if (hasStart_) cur_ = start_;
    forgetCurves();
  }

  void finishSubpath() {
    std::vector<CutNode> nodes = nodes_;
    // When the drawing returns to its start before the close, the last node repeats the first. It
    // is removed, and its incoming handle moves to the first node so that the closing curve keeps
    // its shape. For example, M0 0 L10 0 L10 10 L0 0 Z leaves three nodes.
    if (isClosed_ && nodes.size() >= 2 && nodes.front().point == nodes.back().point) {
      const std::optional<Point> closingHandle = nodes.back().inHandle;
      nodes.pop_back();
      if (!nodes.front().inHandle) nodes.front().inHandle = closingHandle;
    }
    if (nodes.size() >= 2) output_.push_back(Subpath{std::move(nodes), isClosed_});
  }

  // Must be declared before `reader_`, which keeps a reference to this vector; members are
  // initialised in order of declaration.
  std::vector<std::string_view> tokens_;
  ArgumentReader reader_;
  std::vector<Subpath> output_;
  std::vector<CutNode> nodes_;
  Point cur_;
  Point start_;
  bool hasStart_ = false;
  bool isClosed_ = false;
  // Absolute control point of the last cubic, and below it that of the last quadratic; setting one
  // clears the other, so a T after a cubic has nothing to mirror.
  std::optional<Point> lastCubicC2_;
  std::optional<Point> lastQuadCtrl_;
  CmdKind kind_ = CmdKind::other;
};

// The four quarter-ellipse nodes: top, right, bottom, left (clockwise with y down).
Subpath ellipseSubpath(Point c, double rx, double ry) {
  const double kx = kSVGKappa * rx;
  const double ky = kSVGKappa * ry;
  return Subpath{{
                     {{c.x, c.y - ry}, Point{c.x - kx, c.y - ry}, Point{c.x + kx, c.y - ry}},
                     {{c.x + rx, c.y}, Point{c.x + rx, c.y - ky}, Point{c.x + rx, c.y + ky}},
                     {{c.x, c.y + ry}, Point{c.x + kx, c.y + ry}, Point{c.x - kx, c.y + ry}},
                     {{c.x - rx, c.y}, Point{c.x - rx, c.y + ky}, Point{c.x - rx, c.y - ky}},
                 },
                 true};
}

}  // namespace

std::vector<std::string_view> tokenizeSVGPathData(std::string_view text) {
  std::vector<std::string_view> tokens;
  splitNumbers(text, isPathSeparator, isCommandLetter,
               [&](std::string_view t) { tokens.push_back(t); });
  return tokens;
}

std::vector<double> parseSVGNumberList(std::string_view text) {
  std::vector<double> numbers;
  splitNumbers(
      text, isListSeparator, [](char) { return false; },
      [&](std::string_view t) {
        if (const auto value = parseNumber(t)) numbers.push_back(*value);
      });
  return numbers;
}

std::optional<double> parseSVGNumber(const std::optional<std::string_view>& attribute) {
  if (!attribute) return std::nullopt;
  std::string_view text = trimAsciiSpace(*attribute);
  std::string suffix;
  // Letters are taken off from the back, so each goes in at the front of the suffix to keep its
  // order.
  while (!text.empty() &&
         (std::isalpha(static_cast<unsigned char>(text.back())) || text.back() == '%')) {
    suffix.insert(suffix.begin(), static_cast<char>(std::tolower(text.back())));
    text.remove_suffix(1);
  }
  const auto number = parseNumber(text);
  // An absolute unit counts as a length does (96 user units an inch), as every renderer draws
  // it; any other suffix (a percentage, em) is dropped.
  const SVGLengthUnit* unit = svgLengthUnitEnding(suffix);
  // The lookup matches only the ending, so the whole suffix must be compared as well. For example,
  // "12PT" gives 12 * (96 / 72) = 16, while "50%" gives 50.
  if (!number || !unit || unit->suffix != suffix) return number;
  return *number * (svgLengthUnit("px").perInch / unit->perInch);
}

std::vector<Point> parseSVGPoints(std::string_view text) {
  const std::vector<double> numbers = parseSVGNumberList(text);
  std::vector<Point> points;
  points.reserve(numbers.size() / 2);
  // A number without a partner at the end is ignored: five numbers make two points. Adding to i,
  // not subtracting from the size, keeps the test right for an empty list.
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
    points.push_back({numbers[i], numbers[i + 1]});
  return points;
}

std::vector<Subpath> parseSVGPathData(std::string_view data) {
  return PathInterpreter(data).run();
}

std::optional<Subpath> svgRectSubpath(const SVGAttributes& attributes) {
  const auto x = numberOr(attributes, "x", 0);
  const auto y = numberOr(attributes, "y", 0);
  const auto w = parseSVGNumber(attribute(attributes, "width"));
  const auto h = parseSVGNumber(attribute(attributes, "height"));
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;

  auto rx = parseSVGNumber(attribute(attributes, "rx"));
  auto ry = parseSVGNumber(attribute(attributes, "ry"));
  // One radius stands in for the other. From here on both are set or neither is, which is why
  // testing `rx` alone is enough below.
  if (!rx) rx = ry;
  if (!ry) ry = rx;
  const auto square = [&] {
    return Subpath::fromPoints({{*x, *y}, {*x + *w, *y}, {*x + *w, *y + *h}, {*x, *y + *h}}, true);
  };
  if (!rx || *rx < 0 || *ry < 0) return square();
  // A radius reaches at most half the side, so opposite corners cannot overlap: a width of 10 with
  // rx 8 uses 5.
  const double rX = std::min(*w / 2, *rx);
  const double rY = std::min(*h / 2, *ry);
  if (rX <= 0 || rY <= 0) return square();

  const double kx = kSVGKappa * rX;
  const double ky = kSVGKappa * rY;
  const double left = *x, top = *y, right = *x + *w, bottom = *y + *h;
  const auto none = std::optional<Point>();
  // Two nodes a corner, clockwise with y down. Handles sit only on the corner side of each node,
  // so the edges between corners stay straight; the closing segment from the last node to the
  // first is the top left corner.
  return Subpath{{
                     {{left + rX, top}, Point{left + rX - kx, top}, none},
                     {{right - rX, top}, none, Point{right - rX + kx, top}},
                     {{right, top + rY}, Point{right, top + rY - ky}, none},
                     {{right, bottom - rY}, none, Point{right, bottom - rY + ky}},
                     {{right - rX, bottom}, Point{right - rX + kx, bottom}, none},
                     {{left + rX, bottom}, none, Point{left + rX - kx, bottom}},
                     {{left, bottom - rY}, Point{left, bottom - rY + ky}, none},
                     {{left, top + rY}, none, Point{left, top + rY - ky}},
                 },
                 true};
}

std::optional<Subpath> svgCircleSubpath(const SVGAttributes& attributes) {
  const auto cx = numberOr(attributes, "cx", 0);
  const auto cy = numberOr(attributes, "cy", 0);
  const auto r = parseSVGNumber(attribute(attributes, "r"));
  if (!cx || !cy || !r || *r <= 0) return std::nullopt;
  return ellipseSubpath({*cx, *cy}, *r, *r);
}

std::optional<Subpath> svgEllipseSubpath(const SVGAttributes& attributes) {
  const auto cx = numberOr(attributes, "cx", 0);
  const auto cy = numberOr(attributes, "cy", 0);
  const auto rx = parseSVGNumber(attribute(attributes, "rx"));
  const auto ry = parseSVGNumber(attribute(attributes, "ry"));
  // Both radii are required here; unlike in a rectangle, one does not stand in for the other.
  if (!cx || !cy || !rx || !ry || *rx <= 0 || *ry <= 0) return std::nullopt;
  return ellipseSubpath({*cx, *cy}, *rx, *ry);
}

std::optional<Subpath> svgLineSubpath(const SVGAttributes& attributes) {
  const auto x1 = numberOr(attributes, "x1", 0);
  const auto y1 = numberOr(attributes, "y1", 0);
  const auto x2 = numberOr(attributes, "x2", 0);
  const auto y2 = numberOr(attributes, "y2", 0);
  if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
  const Point a{*x1, *y1}, b{*x2, *y2};
  // A line without length would be two nodes on one spot.
  if (a == b) return std::nullopt;
  return Subpath::fromPoints({a, b}, false);
}

std::optional<Subpath> svgPolySubpath(const SVGAttributes& attributes, bool closed) {
  const auto text = attribute(attributes, "points");
  if (!text) return std::nullopt;
  const std::vector<Point> points = parseSVGPoints(*text);
  // A closed shape needs three points to enclose an area, an open one two to draw anything.
  if (points.size() < (closed ? 3u : 2u)) return std::nullopt;
  return Subpath::fromPoints(points, closed);
}

}  // namespace glimra
