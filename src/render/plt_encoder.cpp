/*
 * Turns the polylines of a parsed cut SVG into one string of space-separated cutter tokens. encode
 * drops polylines with fewer than two points, sorts the rest with subPathOrder, and passes each to
 * kissPathCommands or perfPathCommands. A pressure token goes ahead of the first cut and is
 * repeated only where the pressure changes. The cuts' coordinates go through formatPoint, which
 * throws on values too large to round.
 */
#include "render/plt_encoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/output_units.h"
#include "render/plt_error.h"
#include "render/plt_svg_reader.h"

namespace glimra::PLTEncoder {
namespace {

// In millimetres, like the points; a target nearer than this counts as already reached.
constexpr double kMinStep = 1e-6;
// Far beyond any sheet (25 km), yet safe to round into a 64-bit integer.
constexpr double kMaxUnits = 1e9;
// A sheet's cuts take a few thousand tokens; a stream this long is a broken pattern.
constexpr std::size_t kMaxTokens = 4'000'000;

// The range is checked before rounding, since llround has no defined result for NaN or values
// beyond 64 bits.
std::string unit(double value) {
  if (!std::isfinite(value) || std::fabs(value) > kMaxUnits) {
    throw PLTError::badInput("cut path coordinate out of range");
  }
  return std::to_string(std::llround(value));
}

double smallestY(const Polyline& points) {
  double y = std::numeric_limits<double>::infinity();
  for (const auto& point : points) y = std::min(y, point.y);
  return y;
}

void checkLength(const std::vector<std::string>& tokens) {
  if (tokens.size() > kMaxTokens) throw PLTError::badInput("cut path too long for the cutter");
}

}  // namespace

// The axes swap and y is flipped: on a sheet 177.8 mm high, the point (10, 20) gives (177.8 - 20)
// * 40 and 10 * 40, so "6312,400".
std::string formatPoint(Point point, double sheetHeightMM) {
  return unit((sheetHeightMM - point.y) * kPLTUnitsPerMM) + "," + unit(point.x * kPLTUnitsPerMM);
}

// std::sort does not keep equal items in order, so the tie on sourceOrder is what makes the stream
// the same on each run.
bool subPathOrder(const SubPathItem& a, const SubPathItem& b) {
  const double ya = smallestY(a.points);
  const double yb = smallestY(b.points);
  if (ya != yb) return ya < yb;
  return a.sourceOrder < b.sourceOrder;
}

std::vector<std::string> kissPathCommands(const Polyline& points, double sheetHeightMM) {
  std::vector<std::string> tokens;
  if (points.empty()) return tokens;
  tokens.reserve(points.size());
  tokens.push_back("U" + formatPoint(points.front(), sheetHeightMM));
  for (std::size_t i = 1; i < points.size(); ++i) {
    tokens.push_back("D" + formatPoint(points[i], sheetHeightMM));
  }
  return tokens;
}

// Walks the polyline carrying the knife state and the rest of the current dash or gap round its
// corners, so the pattern does not restart at each point. With a dash of 2, a gap of 1 and one
// segment 5 long from x = 0, the moves are down to 2, up to 3, down to 5.
std::vector<std::string> perfPathCommands(const Polyline& points, double dashMM, double gapMM,
                                          double sheetHeightMM) {
  std::vector<std::string> tokens;
  if (points.size() < 2) return tokens;
  // A dash of no length cuts nothing and, with no gap, never moves on; a negative gap walks
  // backwards.
  if (!(dashMM > 0) || !(gapMM >= 0)) {
    throw PLTError::badInput("perforation dash must be longer than 0 mm and its gap not negative");
  }
  tokens.push_back("U" + formatPoint(points.front(), sheetHeightMM));
  Point current = points.front();
  bool knifeDown = true;
  double remaining = dashMM;
  std::size_t i = 1;
  while (i < points.size()) {
    const Point target = points[i];
    const Point step = target - current;
    const double length = std::hypot(step.x, step.y);
    const char move = knifeDown ? 'D' : 'U';
    // current stays put here, so a run of tiny steps still adds up until it is long enough to
    // count.
    if (length < kMinStep) {
      ++i;
    } else if (length <= remaining) {
      current = target;
      tokens.push_back(move + formatPoint(current, sheetHeightMM));
      remaining -= length;
      ++i;
    } else {
      // The dash or gap ends inside this segment, so i stays and the next pass goes on towards the
      // same target. A zero gap leaves remaining at 0, which gives a knife-up move on the spot and
      // then the next dash.
      current = current + step * (remaining / length);
      tokens.push_back(move + formatPoint(current, sheetHeightMM));
      remaining = knifeDown ? gapMM : dashMM;
      knifeDown = !knifeDown;
      // Checked inside the loop because a tiny dash could fill memory from a single polyline
      // before encode gets to check.
      checkLength(tokens);
    }
  }
  return tokens;
}

QByteArray encode(const QByteArray& svg, std::int64_t kissPressure, std::int64_t perfPressure,
                  double dashMM, double gapMM) {
  const ParsedSVG parsed = parseSVG(svg);
  const double height = parsed.sheetHeightMM;

  std::vector<SubPathItem> items;
  for (const auto& path : parsed.paths) {
    for (const auto& polyline : path.subPaths) {
      if (polyline.size() < 2) continue;
      items.push_back({polyline, path.isPerf, static_cast<std::int64_t>(items.size())});
    }
  }
  std::sort(items.begin(), items.end(), subPathOrder);

  std::vector<std::string> tokens{"IN VER0.1.0"};
  std::optional<std::int64_t> previousPressure;
  for (const auto& item : items) {
    // With equal kiss and perforation pressures, neither the wiggle nor a second KP is written.
    const std::int64_t pressure = item.isPerf ? perfPressure : kissPressure;
    if (previousPressure && *previousPressure != pressure) {
      // A short knife-up wiggle lets the cutter take the new pressure before it cuts.
      const Point start = item.points.front();
      tokens.push_back("U" + formatPoint(start, height));
      tokens.push_back("U" + formatPoint({start.x + 0.1, start.y}, height));
      tokens.push_back("U" + formatPoint(start, height));
    }
    if (!previousPressure || *previousPressure != pressure) {
      tokens.push_back("KP" + std::to_string(pressure));
    }
    previousPressure = pressure;
    auto moves = item.isPerf ? perfPathCommands(item.points, dashMM, gapMM, height)
                             : kissPathCommands(item.points, height);
    tokens.insert(tokens.end(), std::make_move_iterator(moves.begin()),
                  std::make_move_iterator(moves.end()));
    checkLength(tokens);
  }
  // These closing tokens are written even without cuts, when the whole stream is "IN VER0.1.0
  // U6476,0 @".
  tokens.push_back("U6476,0");
  tokens.push_back("@");

  QByteArray stream;
  qsizetype length = 0;
  for (const auto& token : tokens) length += static_cast<qsizetype>(token.size()) + 1;
  stream.reserve(length);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) stream.append(' ');
    stream.append(tokens[i].data(), static_cast<qsizetype>(tokens[i].size()));
  }
  return stream;
}

}  // namespace glimra::PLTEncoder
